#include "filter/placement.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "monops/pcx/resolution.hpp"

namespace monops::filter {

namespace {

// A number for the log line that says where the image went: six decimals, as the job writes
// its numbers; beyond 1e15 (or not finite) "(out of range)", so that the line stays short.
std::string logged(double value) {
  constexpr double kLargest = 1e15;
  if (!std::isfinite(value) || std::abs(value) > kLargest) return "(out of range)";
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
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

PlacedImage place(const PrintSettings& settings, const pcx::Image& image, Turner turner,
                  std::optional<double> unstated_dpi) {
  PlacedImage placed;
  placed.width = image.width;
  placed.height = image.height;
  placed.sheet = settings.page;
  placed.orientation = settings.orientation;
  placed.turner = turner;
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
      placed.dpi_notes.push_back("the file's " + std::to_string(hdpi) + " x " +
                                 std::to_string(vdpi) +
                                 " dpi are its size in pixels: taken as no resolution");
    } else {
      const auto junk = [&](std::uint16_t value, std::uint16_t taken, const char* axis) {
        if (value == taken) return;
        placed.dpi_notes.push_back(std::string("the file's ") + axis + " dpi of " +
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
  const Rect area = image_area(turned, natural_w, natural_h, settings.sizing);

  placed.x_dpi = x_dpi;
  placed.y_dpi = y_dpi;
  placed.page = turned;
  placed.area = area;
  placed.turn = page_turn(settings.page, settings.orientation);

  std::string turned_by;
  if (placed.turned()) {
    turned_by = ", turned " + std::to_string(placed.turn.degrees) + " degrees by ";
    switch (turner) {
      case Turner::kPstops:
        turned_by += "pstops";
        break;
      case Turner::kPdftopdf:
        turned_by += "pdftopdf";
        break;
      case Turner::kJob:
        turned_by += "the job";
        break;
    }
  }
  placed.where = pixels(image) + " at " + logged(x_dpi) + " x " + logged(y_dpi) + " dpi on " +
                 settings.page_name + turned_by + ", drawn over " + logged(area.left) + " " +
                 logged(area.bottom) + " " + logged(area.right) + " " + logged(area.top);
  return placed;
}

}  // namespace monops::filter
