#include "pcxtops/placement.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "monops/pcx/resolution.hpp"
#include "pcxtops/orientation.hpp"
#include "pcxtops/page_layout.hpp"

namespace monops::cups {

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

// The same for the log, where a value that cannot be written is shown as such.
std::string shown(double value) { return number(value).value_or("(out of range)"); }

// The whole points that enclose `area`, when every one can be written.
std::optional<postscript::BoundingBox> enclosing_box(const Rect& area) {
  const double left = std::floor(area.left), bottom = std::floor(area.bottom);
  const double right = std::ceil(area.right), top = std::ceil(area.top);
  if (!writable(left) || !writable(bottom) || !writable(right) || !writable(top)) {
    return std::nullopt;
  }
  return postscript::BoundingBox{static_cast<std::int64_t>(left), static_cast<std::int64_t>(bottom),
                                 static_cast<std::int64_t>(right), static_cast<std::int64_t>(top)};
}

std::string pixels(const pcx::Image& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
}

}  // namespace

Turner page_turner(const char* final_type) {
  const std::string_view type = final_type != nullptr ? final_type : "";
  if (type.empty() || type == "application/postscript") return Turner::kJob;
  return type == "application/vnd.cups-postscript" ? Turner::kPstops : Turner::kPdftopdf;
}

Placement place(const PrintSettings& settings, const pcx::Image& image, Turner turner,
                std::optional<double> unstated_dpi) {
  Placement placed;
  if (image.width == 0 || image.height == 0) {
    placed.error = "the image has no pixels to draw (" + pixels(image) + ")";
    return placed;
  }

  // The file's own dpi, where they are a resolution (pcx::stated_dpi). netpbm writes the
  // image's size in pixels there; some writers leave other junk. The log says which field was
  // passed over, and why.
  std::uint16_t hdpi = image.hdpi, vdpi = image.vdpi;
  if (settings.ppi <= 0) {
    const pcx::StatedDpi stated = pcx::stated_dpi(image);
    if (stated.x == 0 && stated.y == 0 && hdpi == image.width && vdpi == image.height) {
      placed.debug.push_back("the file's " + std::to_string(hdpi) + " x " + std::to_string(vdpi) +
                             " dpi are its size in pixels: taken as no resolution");
    } else {
      const auto junk = [&](std::uint16_t value, std::uint16_t taken, const char* axis) {
        if (value == taken) return;
        placed.debug.push_back(std::string("the file's ") + axis + " dpi of " +
                               std::to_string(value) + " is above " +
                               std::to_string(pcx::kMaxStatedDpi) + ": taken as no resolution");
      };
      junk(hdpi, stated.x, "horizontal");
      junk(vdpi, stated.y, "vertical");
    }
    hdpi = stated.x;
    vdpi = stated.y;
  }
  // The dpi the job names, else the file's, else (when the file gives none) the one given for
  // that, else the printer's.
  const double unstated = unstated_dpi.value_or(settings.printer_dpi);
  const auto dpi = [&](std::uint16_t own) -> double {
    return settings.ppi > 0 ? settings.ppi : own != 0 ? own : unstated;
  };
  const double x_dpi = dpi(hdpi), y_dpi = dpi(vdpi);
  const double natural_w = image.width * 72 / x_dpi;
  const double natural_h = image.height * 72 / y_dpi;
  // Laid out on the page as the picture sees it, turned for landscape or upside down.
  const Page turned = turned_page(settings.page, settings.orientation);
  const Rect area = place_image(turned, natural_w, natural_h, settings.sizing);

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
  const double x_scale = area.width() / image.width * 100;
  const double y_scale = area.height() / image.height * 100;
  layout.scx = write(x_scale);
  layout.scy = write(y_scale);
  layout.scg = "100";
  auto box = enclosing_box(area);
  std::string turned_by;
  if (settings.orientation != Orientation::kPortrait) {
    const Turn turn = page_turn(settings.page, settings.orientation);
    turned_by = ", turned " + std::to_string(turn.degrees) + " degrees by ";
    switch (turner) {
      case Turner::kPstops:
        turned_by += "pstops";
        break;
      case Turner::kPdftopdf:
        // Level 2, read only by gstopdf's Ghostscript: the PDF page takes the turned size.
        layout.setup = "<< /PageSize [" + write(turned.width) + " " + write(turned.length) +
                       "] >> setpagedevice";
        turned_by += "pdftopdf";
        break;
      case Turner::kJob:
        // Turned as pstops would; the box is then on the page's own axes.
        layout.turn = write(turn.tx) + " " + write(turn.ty) + " translate " +
                      std::to_string(turn.degrees) + " rotate";
        box = enclosing_box(to_page(area, settings.page, settings.orientation));
        turned_by += "the job";
        break;
    }
  }
  const std::string where = pixels(image) + " at " + shown(x_dpi) + " x " + shown(y_dpi) +
                            " dpi on " + settings.page_name + turned_by + ", drawn over " +
                            shown(area.left) + " " + shown(area.bottom) + " " + shown(area.right) +
                            " " + shown(area.top);
  if (!writable_all || !box) {
    placed.error = "no number can say where it goes (" + where + ")";
    return placed;
  }
  // A line a millionth of a point thin (65535 pixels at 1 dpi across, 1 at 9600 dpi up), or a
  // mirrored one, prints nothing: a failure like an image without pixels.
  if (!(x_scale >= kSmallestScale) || !(y_scale >= kSmallestScale)) {
    placed.error = "it would not be drawn at a size that prints (" + where + ")";
    return placed;
  }
  placed.debug.push_back(where);
  layout.box = *box;
  placed.layout = std::move(layout);
  placed.page = turned;
  placed.area = area;
  return placed;
}

}  // namespace monops::cups
