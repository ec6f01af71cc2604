// pcxtops: the CUPS filter from image/x-pcx to application/postscript.
//
//   pcxtops job-id user title copies options [file]
//
// Reads the PCX file (or, without one, standard input as it comes), sizes and places the image
// on the queue's page (turned for landscape) as the job's options ask, and writes the same job
// monops writes, with LF line ends and no end-of-job byte (the backend ends the job). Messages go
// to standard error as CUPS log lines. Status 0 after a complete job, 1 otherwise.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cups/orientation.hpp"
#include "cups/page_layout.hpp"
#include "cups/print_settings.hpp"
#include "io/byte_source.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "io/text_writer.hpp"
#include "postscript/convert.hpp"

namespace {

using namespace monops;

// A PostScript number with six decimals: enough for a scale accurate to far better than 0.5 %
// (the interpreter keeps reals to about seven digits anyway).
std::string number(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return {text, result.ptr};
}

// The whole points that enclose `area`.
postscript::BoundingBox enclosing_box(const cups::Rect& area) {
  return {static_cast<std::int64_t>(std::floor(area.left)),
          static_cast<std::int64_t>(std::floor(area.bottom)),
          static_cast<std::int64_t>(std::ceil(area.right)),
          static_cast<std::int64_t>(std::ceil(area.top))};
}

// The image drawn over `area` (in points), as the job's definitions say it: at 72 dpi a pixel
// is a point, so the scales are the points per pixel, in percent.
postscript::Layout layout_over(const cups::Rect& area, const postscript::ImageInfo& image) {
  postscript::Layout layout;
  layout.res = "72";
  layout.x = number(area.left);
  layout.y = number(area.bottom);
  layout.scx = number(image.width == 0 ? 100 : area.width() / image.width * 100);
  layout.scy = number(image.height == 0 ? 100 : area.height() / image.height * 100);
  layout.scg = "100";
  layout.box = enclosing_box(area);
  return layout;
}

// Who turns the page of a landscape or upside-down job: the filters after this one, which
// cupsd names by the end of their chain in FINAL_CONTENT_TYPE. pstops, which alone makes
// application/postscript into a PostScript printer's application/vnd.cups-postscript, and
// pdftopdf, which every other printer's format is reached through (after gstopdf), both turn
// the page for such a job, taking it as laid out on the turned page; pdftopdf also takes the
// turned page's size from the PDF page. With no chain after it (run by hand, or to plain
// PostScript), the job turns its page itself.
enum class Turner { kJob, kPstops, kPdftopdf };

Turner page_turner(const char* final_type) {
  const std::string_view type = final_type != nullptr ? final_type : "";
  if (type.empty() || type == "application/postscript") return Turner::kJob;
  return type == "application/vnd.cups-postscript" ? Turner::kPstops : Turner::kPdftopdf;
}

void log_line(io::TextWriter& err, std::string_view level, std::string_view text) {
  err.put(level);
  err.put(": pcxtops: ");
  err.put(text);
  err.put("\n");
  err.flush();
}

}  // namespace

int main(int argc, char** argv) {
  const io::StandardDescriptors standard = io::reserve_standard_descriptors();
  io::FdSink out_sink(standard.stdout_open ? 1 : -1, false);
  io::FdSink err_sink(standard.stderr_open ? 2 : -1, false);
  io::TextWriter out(out_sink, io::LineEnds::kLf);
  io::TextWriter err(err_sink, io::LineEnds::kLf);
  io::Console console{out, err, "ERROR: "};

  if (argc < 6 || argc > 7) {
    err.put("Usage: pcxtops job-id user title copies options [file]\n");
    err.flush();
    return 1;
  }
  const cups::PrintSettings settings = cups::read_settings(argv[5], std::getenv("PPD"));
  for (const std::string& note : settings.notes) log_line(err, "WARNING", note);

  const bool from_stdin = argc == 6;
  const std::string input_name = from_stdin ? "-" : argv[6];
  const int fd = from_stdin ? 0 : io::open_for_reading(input_name);
  if (fd < 0) {
    console.error({"Unable to open '", input_name, "'\n"});
    return 1;
  }
  io::ByteSource input(fd);

  std::string placed;
  postscript::JobRequest request;
  request.invert = settings.invert;
  request.end_of_job_byte = false;
  request.layout = [&](const postscript::ImageInfo& image) {
    // The file's dpi, or the one the job names, or the printer's when the file gives none.
    const auto dpi = [&](std::uint16_t own) {
      return settings.ppi > 0 ? settings.ppi : own != 0 ? own : settings.printer_dpi;
    };
    const double natural_w = std::max<double>(image.width, 1) * 72 / dpi(image.hdpi);
    const double natural_h = std::max<double>(image.height, 1) * 72 / dpi(image.vdpi);
    // Laid out on the page as the picture sees it, turned for landscape or upside down.
    const cups::Page turned = cups::turned_page(settings.page, settings.orientation);
    const cups::Rect area = cups::place_image(turned, natural_w, natural_h, settings.sizing);
    postscript::Layout layout = layout_over(area, image);
    std::string turned_by;
    if (settings.orientation != cups::Orientation::kPortrait) {
      const cups::Turn turn = cups::page_turn(settings.page, settings.orientation);
      turned_by = ", turned " + std::to_string(turn.degrees) + " degrees by ";
      switch (page_turner(std::getenv("FINAL_CONTENT_TYPE"))) {
        case Turner::kPstops:
          turned_by += "pstops";
          break;
        case Turner::kPdftopdf:
          // Level 2, read only by gstopdf's Ghostscript: the PDF page takes the turned size.
          layout.setup = "<< /PageSize [" + number(turned.width) + " " + number(turned.length) +
                         "] >> setpagedevice";
          turned_by += "pdftopdf";
          break;
        case Turner::kJob:
          // Turned as pstops would; the box is then on the page's own axes.
          layout.setup = number(turn.tx) + " " + number(turn.ty) + " translate " +
                         std::to_string(turn.degrees) + " rotate";
          layout.box = enclosing_box(cups::to_page(area, settings.page, settings.orientation));
          turned_by += "the job";
          break;
      }
    }
    placed = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels at " +
             number(dpi(image.hdpi)) + " x " + number(dpi(image.vdpi)) + " dpi on " +
             settings.page_name + turned_by + ", drawn over " + number(area.left) + " " +
             number(area.bottom) + " " + number(area.right) + " " + number(area.top);
    return layout;
  };

  // The prolog compiled into the filter: it needs no file beside it, wherever it is copied.
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  int status = postscript::convert(input, input_name, request, prolog, out, console);
  if (!out.close()) {
    console.error({"Error writing standard output\n"});
    status = 1;
  }
  if (status == 0) {
    log_line(err, "DEBUG", placed);
    log_line(err, "INFO", "converted " + input_name);
  }
  return status;
}
