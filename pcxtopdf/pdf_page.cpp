#include "pcxtopdf/pdf_page.hpp"

#include <cmath>
#include <initializer_list>

#include "pcxtops/orientation.hpp"

namespace monops::cups {

namespace {

bool small_enough(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!(std::abs(v) <= kLargestPdfPoints)) return false;
  }
  return true;
}

}  // namespace

std::optional<pdf::PageGeometry> pdf_page(const Placement& placement, const PrintSettings& settings,
                                          Turner turner) {
  const Rect& area = placement.area;
  const double w = area.width(), h = area.height(), x = area.left, y = area.bottom;
  // The image's unit square onto the page as the picture sees it: [w 0 0 h x y].
  double a = w, b = 0, c = 0, d = h, e = x, f = y;
  double page_width = placement.page.width, page_length = placement.page.length;
  if (turner == Turner::kJob && settings.orientation != Orientation::kPortrait) {
    // Then onto the printer's page by the turn pcxtops' job makes (orientation.hpp): a point
    // (u, v) of the turned page lies at (tx - v, ty + u) for 90 degrees, (tx + v, ty - u) for
    // -90 and (tx - u, ty - v) for 180.
    const Turn turn = page_turn(settings.page, settings.orientation);
    switch (turn.degrees) {
      case 90:
        a = 0, b = w, c = -h, d = 0, e = turn.tx - y, f = turn.ty + x;
        break;
      case -90:
        a = 0, b = -w, c = h, d = 0, e = turn.tx + y, f = turn.ty - x;
        break;
      case 180:
        a = -w, b = 0, c = 0, d = -h, e = turn.tx - x, f = turn.ty - y;
        break;
      default:
        break;
    }
    page_width = settings.page.width;
    page_length = settings.page.length;
  }
  if (!small_enough({a, b, c, d, e, f, page_width, page_length})) return std::nullopt;
  pdf::PageGeometry page;
  page.width = pdf::micro_points(page_width);
  page.height = pdf::micro_points(page_length);
  page.image = {pdf::micro_points(a), pdf::micro_points(b), pdf::micro_points(c),
                pdf::micro_points(d), pdf::micro_points(e), pdf::micro_points(f)};
  return page;
}

}  // namespace monops::cups
