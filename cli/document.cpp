#include "cli/document.hpp"

#include <algorithm>

#include "monops/pcx/pages.hpp"
#include "monops/pcx/resolution.hpp"

namespace monops::cli {

namespace {

using pdf::kPoint;
using pdf::MicroPoints;

// n / d rounded to the nearest integer, halves away from zero, for d > 0.
std::int64_t round_div(std::int64_t n, std::int64_t d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((2 * -n + d) / (2 * d));
}

// A side of the drawing, in millionths of a point: extent x 72 x scale x overall / (dpi x
// 10000), negative when it mirrors. For an image's extent (below 2^16), |extent x 72 x scale x
// overall| < 2^16 x 72 x 2^30 < 2^53 and |dpi x 10000| <= 2^15 x 10^4, so the quotient and the
// remainder times 10^6 fit in 64 bits; the longer extents of page_side() draw about 3 points,
// which keeps their product far smaller still.
MicroPoints side(std::int64_t extent, std::int16_t scale, std::int16_t overall,
                 std::int32_t dpi) {
  std::int64_t n = std::int64_t{extent} * 72 * scale * overall;
  std::int64_t d = std::int64_t{dpi} * 10000;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::int64_t whole = n / d;
  return whole * kPoint + round_div(n % d * kPoint, d);
}

constexpr MicroPoints kMinSide = 3 * kPoint;

// The page's side that holds `margin` and a drawing `drawn` points long of `extent` pixels: at
// least 3 points. A shorter one grows by whole pixels of the drawing (while they have a size),
// so that the drawing still falls on whole device pixels when the page is drawn at the image's
// resolution. 3 points are at most 4 x 10^6 pixels here: the extent stays below 2^32.
MicroPoints page_side(MicroPoints margin, MicroPoints drawn, std::uint16_t extent,
                      std::int16_t scale, std::int16_t overall, std::int32_t dpi) {
  if (margin + drawn >= kMinSide) return margin + drawn;
  if (extent == 0 || drawn == 0) return kMinSide;
  // At least the pixels that 3 points hold, one more where they do not fill it.
  std::int64_t pixels = std::int64_t{extent} * (kMinSide - margin) / drawn;
  MicroPoints side_length = 0;
  for (;; ++pixels) {
    const MicroPoints length = side(pixels, scale, overall, dpi);
    side_length = margin + (length < 0 ? -length : length);
    if (side_length >= kMinSide) break;
  }
  return side_length;
}

}  // namespace

pdf::PageGeometry page_geometry(const pcx::Image& image, const OptionRecord& options,
                                bool dcx_page) {
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const std::int32_t unstated = dcx_page ? kFaxDpi : options.res == 0 ? 72 : options.res;
  const std::int32_t x_dpi = stated.x != 0 ? stated.x : unstated;
  const std::int32_t y_dpi = stated.y != 0 ? stated.y : unstated;
  const MicroPoints w = side(image.width, options.scx, options.scg, x_dpi);
  const MicroPoints h = side(image.height, options.scy, options.scg, y_dpi);
  const MicroPoints left = MicroPoints{options.x} * kPoint;
  const MicroPoints bottom = MicroPoints{options.y} * kPoint;
  const MicroPoints across = w < 0 ? -w : w;
  const MicroPoints up = h < 0 ? -h : h;
  pdf::PageGeometry page;
  page.width = page_side(left, across, image.width, options.scx, options.scg, x_dpi);
  page.height = page_side(bottom, up, image.height, options.scy, options.scg, y_dpi);
  // Mirrored in its place: the unit square's origin at the drawing's far side.
  page.image = {w, 0, 0, h, w < 0 ? left + across : left, h < 0 ? bottom + up : bottom};
  return page;
}

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out) {
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  pdf::DocumentWriter document(out);
  document.begin(info);
  io::Status result;
  for (std::size_t i = 0;;) {
    const io::Status status = document.page(input, image, page_geometry(image, options, pages.dcx()),
                                            {options.invert != 0});
    if (!status.ok()) {
      result = pages.of_page(i, status);
      break;
    }
    if (++i == pages.count()) break;
    if (const io::Status opened = pages.open_page(input, i, image); !opened.ok()) {
      result = opened;
      break;
    }
  }
  document.end();
  return result;
}

}  // namespace monops::cli
