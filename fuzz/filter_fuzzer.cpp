// The CUPS filter's reading of a job and its placement, over arbitrary jobs: the image's
// facts, who turns a landscape page, the job's option text and the queue's PPD, as
//
//   width height hdpi vdpi (four 16-bit little-endian values) | turner (a byte: 0 the job,
//   1 pstops, 2 pdftopdf, modulo 3) | options | NUL | PPD text
//
// (no NUL: no PPD). Whatever they say, the settings are within their documented ranges, an
// image with pixels is placed unless it is too thin to print, every number written is finite
// with six decimals, the job's head (the box line, the definitions, any setup and turn) says
// exactly what the placement does, and pcxtopdf's page puts the image on the same area.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "check.hpp"
#include "filter/orientation.hpp"
#include "filter/placement.hpp"
#include "filter/print_settings.hpp"
#include "io/console.hpp"
#include "monops/driver/message.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcxtopdf/pdf_page.hpp"
#include "pcxtops/job_layout.hpp"

namespace {

using monops::fuzz::le16_at;
using monops::fuzz::require;
namespace filter = monops::filter;
namespace pcxtopdf = monops::pcxtopdf;
namespace driver = monops::driver;
namespace io = monops::io;
namespace ps = monops::postscript;

constexpr std::string_view kProlog = "%!PS\n%%BoundingBox: 0 0 0 0\n%%EndComments\n";

// The PPD as a file that libcups can open by name: one in memory, rewritten for every input.
const std::string& ppd_path() {
  static const std::string path = [] {
    const int fd = ::memfd_create("fuzz.ppd", 0);
    require(fd >= 0, "a memory file for the PPD");
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void write_ppd(std::string_view text) {
  const int fd = std::stoi(ppd_path().substr(ppd_path().rfind('/') + 1));
  require(::ftruncate(fd, 0) == 0, "the PPD file can be emptied");
  require(::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()),
          "the PPD file takes the text");
}

bool in_range(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

// pcxtopdf's page of the same placement, for the turners that can follow it (pdftopdf, or
// none): there is none only where a number comes near its largest or a side near its
// smallest, and otherwise the image's unit square lands on the placed area, on the turned page
// when pdftopdf turns it and turned onto the printer's page when the document turns itself,
// within the rounding of its numbers.
void check_pdf_page(const filter::PlacedImage& placed) {
  if (placed.turner == filter::Turner::kPstops) return;
  const pcxtopdf::PdfPage pdf = pcxtopdf::pdf_page(placed);
  const auto& page = pdf.geometry;
  require(page.has_value() == pdf.refusal.empty(), "a PDF page, or why there is none");
  const filter::Rect& a = placed.area;
  // The matrix's numbers are the area's corner and sides, moved by a turn by at most the
  // page's longer side.
  double entries = 0;
  for (const double v : {a.left, a.bottom, a.width(), a.height()}) {
    entries = std::max(entries, std::abs(v));
  }
  const double side = std::min(a.width(), a.height());
  if (entries + filter::kMaxSide < pcxtopdf::kLargestPdfPoints &&
      side >= 2 * pcxtopdf::kSmallestPdfSide) {
    require(page.has_value(), "a PDF page for every place within its numbers");
  } else if (entries > pcxtopdf::kLargestPdfPoints + filter::kMaxSide) {
    require(!page.has_value(), "no PDF page beyond its numbers");
  }
  if (side < pcxtopdf::kSmallestPdfSide / 2) require(!page.has_value(), "no PDF page too small");
  const double largest = std::max({entries, std::abs(a.right), std::abs(a.top)});
  if (!page) return;
  const bool own_turn = placed.turner == filter::Turner::kJob && placed.turned();
  const filter::Page& sheet = own_turn ? placed.sheet : placed.page;
  const filter::Rect want = own_turn ? filter::to_page(a, placed.sheet, placed.orientation) : a;
  const auto points = [](monops::pdf::MicroPoints v) {
    return static_cast<double>(v) / static_cast<double>(monops::pdf::kPoint);
  };
  const double slack = 1e-6 + largest * 1e-12;
  const auto near = [&](double got, double expected) { return std::abs(got - expected) <= slack; };
  require(near(points(page->width), sheet.width) && near(points(page->height), sheet.length),
          "the PDF page is the page the image is placed on");
  const monops::pdf::Matrix& m = page->image;
  // The unit square's corners (0, 0) and (1, 1), and the rectangle they span.
  const double x0 = points(m.e), y0 = points(m.f);
  const double x1 = points(m.a) + points(m.c) + x0, y1 = points(m.b) + points(m.d) + y0;
  require(near(std::min(x0, x1), want.left) && near(std::max(x0, x1), want.right) &&
              near(std::min(y0, y1), want.bottom) && near(std::max(y0, y1), want.top),
          "the PDF page's image covers the placed area");
}

// A number as the placement writes it: an optional "-", digits, a point and six digits.
bool six_decimals(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos || text.size() - point != 7) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == point || (i == 0 && c == '-')) continue;
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void check_settings(const filter::PrintSettings& s) {
  const filter::Page& page = s.page;
  require(in_range(page.width, filter::kMinSide, filter::kMaxSide) &&
              in_range(page.length, filter::kMinSide, filter::kMaxSide),
          "the page's sides are within their range");
  const filter::Rect& area = page.printable;
  require(in_range(area.left, 0, page.width) && in_range(area.right, 0, page.width) &&
              in_range(area.bottom, 0, page.length) && in_range(area.top, 0, page.length),
          "the printable area lies on the page");
  require(area.width() >= filter::kMinPrintable && area.height() >= filter::kMinPrintable,
          "the printable area is large enough to print on");
  require(in_range(s.sizing.percent, filter::kMinPercent, filter::kMaxPercent),
          "the percentage is within its range");
  require(s.ppi == 0 || in_range(s.ppi, filter::kMinDpi, filter::kMaxDpi),
          "ppi is within its range");
  require(in_range(s.printer_dpi, filter::kMinDpi, filter::kMaxDpi),
          "the printer's dpi are within their range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const monops::pcx::Image image{le16_at({data, size}, 0), le16_at({data, size}, 2),
                                 le16_at({data, size}, 4), le16_at({data, size}, 6)};
  constexpr filter::Turner kTurners[] = {filter::Turner::kJob, filter::Turner::kPstops,
                                         filter::Turner::kPdftopdf};
  const filter::Turner turner = kTurners[data[8] % 3];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
  const std::size_t nul = rest.find('\0');
  const std::string options(rest.substr(0, nul));
  const bool has_ppd = nul != std::string_view::npos;
  if (has_ppd) write_ppd(rest.substr(nul + 1));

  const filter::PrintSettings settings =
      filter::read_settings(options.c_str(), has_ppd ? ppd_path().c_str() : nullptr);
  check_settings(settings);

  const filter::PlacedImage placed = filter::place(settings, image, turner);
  if (image.width == 0 || image.height == 0) {
    require(!placed.placed(), "an image without pixels is refused");
    return 0;
  }
  require(placed.placed(), "an image with pixels is placed");
  check_pdf_page(placed);
  // Within the ranges every number of the job can be written; only an image that would print
  // at no visible size (65535 pixels at 1 dpi by 1 at 9600) is refused.
  const monops::pcxtops::JobLayout job_layout = monops::pcxtops::job_layout(placed);
  if (!job_layout.layout) {
    require(job_layout.refusal.starts_with("it would not be drawn at a size that prints ("),
            "an image with pixels is placed unless it is too thin to print");
    return 0;
  }
  const ps::Placement& layout = *job_layout.layout;
  for (const std::string* n : {&layout.x, &layout.y, &layout.scx, &layout.scy}) {
    require(six_decimals(*n), "every number has six decimals");
    require(std::isfinite(std::stod(*n)), "every number is finite");
  }
  require(std::stod(layout.scx) > 0 && std::stod(layout.scy) > 0, "the scales are positive");
  const ps::BoundingBox& box = layout.box;
  require(box.left < box.right && box.bottom < box.top, "the box encloses something");
  // The corner is written to six decimals, the box from the exact value: 5e-7 apart at most.
  const auto starts_at = [](std::int64_t corner, double written) {
    return static_cast<double>(corner) <= written + 5e-7 &&
           written - 5e-7 < static_cast<double>(corner) + 1;
  };
  // A job that turns its own page has its box on the page's axes, not the picture's.
  const bool turned = settings.orientation != filter::Orientation::kPortrait;
  const bool own_turn = turned && turner == filter::Turner::kJob;
  require(own_turn || (starts_at(box.left, std::stod(layout.x)) &&
                       starts_at(box.bottom, std::stod(layout.y))),
          "the box starts where the image does, rounded down");

  // Only a turned page has a setup or a turn: the page size for gstopdf's Ghostscript when
  // pdftopdf turns the page, the turn itself when the job does, nothing when pstops does; each
  // one line of numbers and names.
  require(layout.setup.empty() == (!turned || turner != filter::Turner::kPdftopdf),
          "a setup exactly for a turned page that pdftopdf turns");
  require(layout.turn.empty() == (!turned || turner != filter::Turner::kJob),
          "a turn exactly for a turned page that the job turns");
  require(layout.setup.find_first_of("\n\r") == std::string::npos, "the setup is one line");
  require(layout.turn.find_first_of("\n\r") == std::string::npos, "the turn is one line");

  // The job's head, as the filter writes it: a header with these facts and no rows.
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1, pcx[65] = 1;
  const auto put16 = [&](std::size_t at, std::uint32_t v) {
    pcx[at] = static_cast<char>(v & 0xFF);
    pcx[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put16(8, image.width - 1u);
  put16(10, image.height - 1u);
  put16(12, image.hdpi);
  put16(14, image.vdpi);
  put16(66, (image.width + 7u) / 8);
  io::ByteSource input({reinterpret_cast<const std::uint8_t*>(pcx.data()), pcx.size()});
  io::StringSink job_sink, out_sink, err_sink;
  io::TextWriter job(job_sink, io::LineEnds::kLf), out(out_sink), err(err_sink, io::LineEnds::kLf);
  io::Console console{out, err, "ERROR: pcxtops: "};
  ps::PrologCopier prolog(ps::Prolog{"monops.ps", "builtin"}, [](const std::string&) {
    return std::make_unique<io::ByteSource>(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(kProlog.data()), kProlog.size()));
  });
  monops::pcx::Image seen;
  require(monops::pcx::open_image(input, seen).ok(), "the header is accepted");
  require(seen.width == image.width && seen.height == image.height && seen.hdpi == image.hdpi &&
              seen.vdpi == image.vdpi,
          "the placement sees the header's facts");
  const auto seen_placed =
      monops::pcxtops::job_layout(filter::place(settings, seen, turner)).layout;
  require(seen_placed.has_value(), "the header's facts are placed alike");
  const io::Status status = ps::write_job(input, seen, *seen_placed, {false, false}, prolog, job);
  if (!status.ok()) console.error({driver::message_text(status, {"fuzz", "monops.ps", {}}), "\n"});
  require(job.flush() && err.flush(), "memory sinks take every byte");
  require(status.code == io::StatusCode::kShortRow, "a header without rows fails");
  require(err_sink.text == "ERROR: pcxtops: Unable to read row 1 of " +
                               std::to_string(image.height) + " from 'fuzz'.\n",
          "the run stops at the first row");
  const auto decimal = [](std::int64_t v) { return std::to_string(v); };
  const auto signed16 = [](std::uint16_t v) {
    return std::to_string(v < 32768 ? int{v} : int{v} - 65536);
  };
  const std::string head =
      "%!PS\n%%BoundingBox: " + decimal(box.left) + " " + decimal(box.bottom) + " " +
      decimal(box.right) + " " + decimal(box.top) + "\n%%EndComments\n/bmap_wid " +
      signed16(image.width) + " def\n/bmap_hgt " + signed16(image.height) +
      " def\n/bpp 1 def\n/res 72 def\n\n/x " + layout.x + " def\n/y " + layout.y + " def\n\n/scy " +
      layout.scy + " 100 div def\n/scx " + layout.scx + " 100 div def\n/scg 100 100 div def\n\n" +
      (layout.setup.empty() ? "" : layout.setup + "\n") +
      (layout.turn.empty() ? "" : "/mo_page save def " + layout.turn + "\n") +
      "scaleit\nimagedata\n\n";
  require(job_sink.text == head, "the job's head is the placement's");
  return 0;
}
