#include "pcxtops/job_layout.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace monops::pcxtops {

namespace {

// Beyond this no coordinate or scale is written: far past any page, and exact as an integer
// in a double, so that the box's corners are whole numbers an int64_t holds.
constexpr double kLargest = 1e15;

// Below this a scale (in percent) loses more than 0.5 % to its six decimals, and a pixel is
// less than a millionth of a point: nothing that small prints.
constexpr double kSmallestScale = 1e-4;

bool writable(double value) { return std::isfinite(value) && std::abs(value) <= kLargest; }

// A PostScript number with six decimals: enough for a scale accurate to far better than 0.5 %
// (the interpreter keeps reals to about seven digits anyway). At most 1 + 16 + 1 + 6
// characters for a writable value; none when the value is not writable or does not fit.
std::optional<std::string> number(double value) {
  if (!writable(value)) return std::nullopt;
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return std::nullopt;
  return std::string(text, result.ptr);
}

// The whole points that enclose `area`, when every one can be written.
std::optional<postscript::BoundingBox> enclosing_box(const filter::Rect& area) {
  const double left = std::floor(area.left), bottom = std::floor(area.bottom);
  const double right = std::ceil(area.right), top = std::ceil(area.top);
  if (!writable(left) || !writable(bottom) || !writable(right) || !writable(top)) {
    return std::nullopt;
  }
  return postscript::BoundingBox{static_cast<std::int64_t>(left), static_cast<std::int64_t>(bottom),
                                 static_cast<std::int64_t>(right), static_cast<std::int64_t>(top)};
}

}  // namespace

JobLayout job_layout(const filter::PlacedImage& placed) {
  JobLayout job;
  const filter::Rect& area = placed.area;
  // Each number as it is written, or a note that one cannot be.
  bool writable_all = true;
  const auto write = [&](double value) {
    const auto text = number(value);
    if (!text) writable_all = false;
    return text.value_or("");
  };
  postscript::Placement layout;
  layout.res = "72";
  layout.x = write(area.left);
  layout.y = write(area.bottom);
  // At 72 dpi a pixel is a point, so the scales are the points per pixel, in percent.
  const double x_scale = area.width() / placed.width * 100;
  const double y_scale = area.height() / placed.height * 100;
  layout.scx = write(x_scale);
  layout.scy = write(y_scale);
  layout.scg = "100";
  auto box = enclosing_box(area);
  if (placed.turned()) {
    const filter::Turn& turn = placed.turn;
    switch (placed.turner) {
      case filter::Turner::kPstops:
        break;
      case filter::Turner::kPdftopdf:
        // Level 2, read only by gstopdf's Ghostscript: the PDF page takes the turned size.
        layout.setup = "<< /PageSize [" + write(placed.page.width) + " " +
                       write(placed.page.length) + "] >> setpagedevice";
        break;
      case filter::Turner::kJob:
        // Turned as pstops would; the box is then on the page's own axes.
        layout.turn = write(turn.tx) + " " + write(turn.ty) + " translate " +
                      std::to_string(turn.degrees) + " rotate";
        box = enclosing_box(filter::to_page(area, placed.sheet, placed.orientation));
        break;
    }
  }
  if (!writable_all || !box) {
    job.refusal = "no number can say where it goes (" + placed.where + ")";
    return job;
  }
  // A line a millionth of a point thin (65535 pixels at 1 dpi across, 1 at 9600 dpi up), or a
  // mirrored one, prints nothing: a failure like an image without pixels.
  if (!(x_scale >= kSmallestScale) || !(y_scale >= kSmallestScale)) {
    job.refusal = "it would not be drawn at a size that prints (" + placed.where + ")";
    return job;
  }
  layout.box = *box;
  job.layout = std::move(layout);
  return job;
}

}  // namespace monops::pcxtops
