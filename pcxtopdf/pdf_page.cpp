#include "pcxtopdf/pdf_page.hpp"

#include <cmath>
#include <initializer_list>

namespace monops::pcxtopdf {

namespace {

bool small_enough(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!(std::abs(v) <= kLargestPdfPoints)) return false;
  }
  return true;
}

}  // namespace

PdfPage pdf_page(const filter::PlacedImage& placed) {
  PdfPage pdf;
  const filter::Rect& area = placed.area;
  const double w = area.width(), h = area.height(), x = area.left, y = area.bottom;
  // The image's unit square onto the page as the picture sees it: [w 0 0 h x y].
  double a = w, b = 0, c = 0, d = h, e = x, f = y;
  double page_width = placed.page.width, page_length = placed.page.length;
  if (placed.turner == filter::Turner::kJob && placed.turned()) {
    // Then onto the printer's page by the turn pcxtops' job makes (orientation.hpp): a point
    // (u, v) of the turned page lies at (tx - v, ty + u) for 90 degrees, (tx + v, ty - u) for
    // -90 and (tx - u, ty - v) for 180.
    const filter::Turn& turn = placed.turn;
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
    page_width = placed.sheet.width;
    page_length = placed.sheet.length;
  }
  if (!small_enough({a, b, c, d, e, f, page_width, page_length})) {
    pdf.refusal = "no number of a PDF page can say where it goes (" + placed.where + ")";
    return pdf;
  }
  // A side of a ten-thousandth of a point prints nothing anyway; a mirrored one is no place.
  if (!(w >= kSmallestPdfSide) || !(h >= kSmallestPdfSide)) {
    pdf.refusal = "it would not be drawn at a size that prints (" + placed.where + ")";
    return pdf;
  }
  pdf::PageGeometry& page = pdf.geometry.emplace();
  page.width = pdf::micro_points(page_width);
  page.height = pdf::micro_points(page_length);
  page.image = {pdf::micro_points(a), pdf::micro_points(b), pdf::micro_points(c),
                pdf::micro_points(d), pdf::micro_points(e), pdf::micro_points(f)};
  return pdf;
}

}  // namespace monops::pcxtopdf
