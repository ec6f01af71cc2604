#include "monops/pdf/real_size.hpp"

#include <cassert>
#include <cstdlib>

namespace monops::pdf {

namespace {

// A side of the drawing: extent x 72 x scale x overall / (dpi x 10000) points, negative when
// it mirrors, its magnitude rounded down to the millionth: never longer than the exact side,
// so that a renderer at the image's resolution gives it no device pixel more than it has. For
// an image's extent (below 2^16), |extent x 72 x scale x overall| < 2^16 x 72 x 2^30 < 2^53
// and |dpi x 10000| < 2^15 x 10^4, so the quotient and the remainder times 10^6 fit in 64 bits;
// the longer extents of page_side() are bounded there.
MicroPoints side(std::int64_t extent, std::int16_t scale, std::int16_t overall, std::int32_t dpi) {
  assert(dpi != 0 && "a resolution");
  std::int64_t n = extent * 72 * scale * overall;
  std::int64_t d = std::int64_t{dpi} * 10000;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Both divisions truncate toward zero: the magnitude rounded down either way.
  const std::int64_t whole = n / d;
  return whole * kPoint + n % d * kPoint / d;
}

// n / d rounded up, for n >= 0 and d > 0.
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return n / d + (n % d != 0 ? 1 : 0); }

// The page's side that holds `margin` and a drawing `drawn` points long of `extent` pixels: at
// least 3 points, a shorter one grown to the fewest whole pixels of the drawing that reach 3
// points (while they have a size). Found in one step, whatever the options: p pixels are
// floor(p x k x 10^6 / (|dpi| x 10^4)) millionths long, k = |72 x scale x overall|, which
// reaches `want` exactly when p >= want x |dpi| / (k x 100).
MicroPoints page_side(MicroPoints margin, MicroPoints drawn, std::uint16_t extent,
                      std::int16_t scale, std::int16_t overall, std::int32_t dpi) {
  if (margin + drawn >= kMinPageSide) return margin + drawn;
  if (extent == 0 || drawn == 0) return kMinPageSide;
  // 0 < want <= 3 + 32768 points; want x |dpi| < 2^35 x 2^15 and k x 100 < 2^44 fit in 64
  // bits, and the pixels found draw less than want + k x 100 / |dpi| millionths: side()'s
  // product, below want x |dpi| / 100 + k, stays far inside them.
  const MicroPoints want = kMinPageSide - margin;
  const std::int64_t k = std::abs(std::int64_t{72} * scale * overall);
  const std::int64_t pixels = ceil_div(want * std::abs(std::int64_t{dpi}), k * 100);
  const MicroPoints length = side(pixels, scale, overall, dpi);
  return margin + (length < 0 ? -length : length);
}

}  // namespace

PageGeometry real_size_page(std::uint16_t width, std::uint16_t height,
                            const RealSizeLayout& layout) {
  const MicroPoints w = side(width, layout.scx, layout.scg, layout.x_dpi);
  const MicroPoints h = side(height, layout.scy, layout.scg, layout.y_dpi);
  const MicroPoints left = MicroPoints{layout.x} * kPoint;
  const MicroPoints bottom = MicroPoints{layout.y} * kPoint;
  const MicroPoints across = w < 0 ? -w : w;
  const MicroPoints up = h < 0 ? -h : h;
  PageGeometry page;
  page.width = page_side(left, across, width, layout.scx, layout.scg, layout.x_dpi);
  page.height = page_side(bottom, up, height, layout.scy, layout.scg, layout.y_dpi);
  // On a page grown to its smallest height the drawing keeps to the top: there its top edge is
  // the page's (0 in device space), where at the bottom it would lie a computed distance down,
  // which renderers that round in single precision may take to the pixel above. Mirrored in its
  // place: the unit square's origin at the drawing's far side.
  const MicroPoints lower = page.height > bottom + up ? page.height - up : bottom;
  page.image = {w, 0, 0, h, w < 0 ? left + across : left, h < 0 ? lower + up : lower};
  return page;
}

}  // namespace monops::pdf
