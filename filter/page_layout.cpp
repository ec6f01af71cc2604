/*
 * Scales an image by a single factor for both sides, which keeps its aspect, then places it
 * against the printable area; the result is not clipped and may overhang that area.
 */
#include "filter/page_layout.hpp"

#include <algorithm>

namespace monops::filter {

// Both natural sizes must be above zero, being divisors below; place() returns early for an image
// without pixels.
Rect image_area(const Page& page, double natural_width, double natural_height,
                const Sizing& sizing) {
  const Rect& area = page.printable;
  // The factors that make the image exactly as wide, or as high, as the printable area.
  const double across = area.width() / natural_width;
  const double up = area.height() / natural_height;
  // The tighter side decides: a 306 x 792 image on a 612 x 792 area gives across 2 and up 1, so
  // fit is 1 and kFill takes 2.
  const double fit = std::min(across, up);
  double factor = 1;
  switch (sizing.scaling) {
    case Scaling::kAutoFit:
      factor = std::min(1.0, fit);
      break;
    case Scaling::kNone:
      factor = 1;
      break;
    case Scaling::kFit:
      factor = fit;
      break;
    case Scaling::kFill:
      factor = std::max(across, up);
      break;
    case Scaling::kAreaPercent:
      factor = fit * sizing.percent / 100;
      break;
    case Scaling::kNaturalPercent:
      factor = sizing.percent / 100;
      break;
  }
  const double w = natural_width * factor;
  const double h = natural_height * factor;

  // Centred on both axes first, so kTop or kLeft need replace only one coordinate. An image 1584
  // high on a 792 area starts at -396, overhanging both ends equally.
  double x = area.left + (area.width() - w) / 2;
  double y = area.bottom + (area.height() - h) / 2;
  switch (sizing.position) {
    case Position::kCenter:
      break;
    case Position::kTop:
      y = area.top - h;
      break;
    case Position::kBottom:
      y = area.bottom;
      break;
    case Position::kLeft:
      x = area.left;
      break;
    case Position::kRight:
      x = area.right - w;
      break;
    case Position::kTopLeft:
      x = area.left, y = area.top - h;
      break;
    case Position::kTopRight:
      x = area.right - w, y = area.top - h;
      break;
    case Position::kBottomLeft:
      x = area.left, y = area.bottom;
      break;
    case Position::kBottomRight:
      x = area.right - w, y = area.bottom;
      break;
  }
  return {x, y, x + w, y + h};
}

}  // namespace monops::filter
