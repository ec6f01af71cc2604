// The CUPS filter's reading of a job and its placement, over arbitrary jobs: the image's
// facts, who turns a landscape page, the job's option text and the queue's PPD, as
//
//   width height hdpi vdpi (four 16-bit little-endian values) | turner (a byte: 0 the job,
//   1 pstops, 2 pdftopdf, modulo 3) | options | NUL | PPD text
//
// (no NUL: no PPD). Whatever they say, the settings are within their documented ranges, an
// image with pixels is placed unless it is too thin to print, every number written is finite
// with six decimals, and the job's head (the box line, the definitions, any setup and turn) says
// exactly what the placement does.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "check.hpp"
#include "io/console.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcxtops/placement.hpp"
#include "pcxtops/print_settings.hpp"

namespace {

using monops::fuzz::le16_at;
using monops::fuzz::require;
namespace cups = monops::cups;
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

void check_settings(const cups::PrintSettings& s) {
  const cups::Page& page = s.page;
  require(in_range(page.width, cups::kMinSide, cups::kMaxSide) &&
              in_range(page.length, cups::kMinSide, cups::kMaxSide),
          "the page's sides are within their range");
  const cups::Rect& area = page.printable;
  require(in_range(area.left, 0, page.width) && in_range(area.right, 0, page.width) &&
              in_range(area.bottom, 0, page.length) && in_range(area.top, 0, page.length),
          "the printable area lies on the page");
  require(area.width() >= cups::kMinPrintable && area.height() >= cups::kMinPrintable,
          "the printable area is large enough to print on");
  require(in_range(s.sizing.percent, cups::kMinPercent, cups::kMaxPercent),
          "the percentage is within its range");
  require(s.ppi == 0 || in_range(s.ppi, cups::kMinDpi, cups::kMaxDpi), "ppi is within its range");
  require(in_range(s.printer_dpi, cups::kMinDpi, cups::kMaxDpi),
          "the printer's dpi are within their range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const monops::pcx::Image image{le16_at({data, size}, 0), le16_at({data, size}, 2),
                                 le16_at({data, size}, 4), le16_at({data, size}, 6)};
  constexpr cups::Turner kTurners[] = {cups::Turner::kJob, cups::Turner::kPstops,
                                       cups::Turner::kPdftopdf};
  const cups::Turner turner = kTurners[data[8] % 3];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
  const std::size_t nul = rest.find('\0');
  const std::string options(rest.substr(0, nul));
  const bool has_ppd = nul != std::string_view::npos;
  if (has_ppd) write_ppd(rest.substr(nul + 1));

  const cups::PrintSettings settings =
      cups::read_settings(options.c_str(), has_ppd ? ppd_path().c_str() : nullptr);
  check_settings(settings);

  const cups::Placement placed = cups::place(settings, image, turner);
  if (image.width == 0 || image.height == 0) {
    require(!placed.layout, "an image without pixels is refused");
    return 0;
  }
  // Within the ranges every number can be written; only an image that would print at no
  // visible size (65535 pixels at 1 dpi by 1 at 9600) is refused.
  if (!placed.layout) {
    require(placed.error.starts_with("it would not be drawn at a size that prints ("),
            "an image with pixels is placed unless it is too thin to print");
    return 0;
  }
  const ps::Placement& layout = *placed.layout;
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
  const bool turned = settings.orientation != cups::Orientation::kPortrait;
  const bool own_turn = turned && turner == cups::Turner::kJob;
  require(own_turn || (starts_at(box.left, std::stod(layout.x)) &&
                       starts_at(box.bottom, std::stod(layout.y))),
          "the box starts where the image does, rounded down");

  // Only a turned page has a setup or a turn: the page size for gstopdf's Ghostscript when
  // pdftopdf turns the page, the turn itself when the job does, nothing when pstops does; each
  // one line of numbers and names.
  require(layout.setup.empty() == (!turned || turner != cups::Turner::kPdftopdf),
          "a setup exactly for a turned page that pdftopdf turns");
  require(layout.turn.empty() == (!turned || turner != cups::Turner::kJob),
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
  const auto seen_placed = cups::place(settings, seen, turner).layout;
  require(seen_placed.has_value(), "the header's facts are placed alike");
  const io::Status status = ps::write_job(input, seen, *seen_placed, {false, false}, prolog, job);
  if (!status.ok()) console.error(status, {"fuzz", "monops.ps", {}});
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
