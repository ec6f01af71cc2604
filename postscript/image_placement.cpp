#include "monops/postscript/image_placement.hpp"

#include <algorithm>
#include <utility>

#include "postscript/arith.hpp"

namespace monops::postscript {

namespace {

// n / d rounded down and up, for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return n / d + (n % d > 0 ? 1 : 0); }

// The whole points from the lower edge to the upper one of an image side that starts at
// `origin` and measures extent x 72 x scale x overall / (res x 10000) points, either way.
// |numerator| < 2^16 x 72 x 2^30 < 2^53 and |denominator| <= 2^15 x 10^4: exact in 64 bits.
std::pair<std::int64_t, std::int64_t> side(std::int16_t origin, std::uint16_t extent,
                                           std::int16_t scale, std::int16_t overall,
                                           std::int16_t res) {
  std::int64_t n = std::int64_t{extent} * 72 * scale * overall;
  std::int64_t d = std::int64_t{res == 0 ? std::int16_t{72} : res} * 10000;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return {origin + std::min<std::int64_t>(0, floor_div(n, d)),
          origin + std::max<std::int64_t>(0, ceil_div(n, d))};
}

}  // namespace

BoundingBox bounding_box(std::uint16_t width, std::uint16_t height, const ImageLayout& layout) {
  const auto [left, right] = side(layout.x, width, layout.scx, layout.scg, layout.res);
  const auto [bottom, top] = side(layout.y, height, layout.scy, layout.scg, layout.res);
  return {left, bottom, right, top};
}

std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi) {
  if (dpi == 0) return scale;
  // |scale x res| <= 2^30 and dpi >= 1: the product and quotient fit in 32 bits.
  return low16(std::int32_t{scale} * std::int32_t{res} / std::int32_t{dpi});
}

Placement place_image(std::uint16_t width, std::uint16_t height, const ImageLayout& layout) {
  const auto n = [](std::int16_t v) { return std::to_string(v); };
  return {n(layout.res),
          n(layout.x),
          n(layout.y),
          n(layout.scx),
          n(layout.scy),
          n(layout.scg),
          bounding_box(width, height, layout)};
}

}  // namespace monops::postscript
