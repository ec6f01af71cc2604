/*
 * Adapts a scale to the printer's resolution and builds the image's box from its origin and one
 * computed far edge per axis.
 */
#include "postscript/geometry.hpp"

#include "postscript/arith.hpp"

namespace monops::postscript {

std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi) {
  if (dpi == 0) return scale;
  // |scale x res| <= 2^30 and dpi >= 1: the product and quotient fit in 32 bits.
  const std::int32_t product = std::int32_t{scale} * std::int32_t{res};
  // Scale 100 at res 300 for a 200 dpi image gives 30000 / 200 = 150.
  return low16(product / std::int32_t{dpi});
}

namespace {

std::int32_t far_edge(std::int16_t origin, std::uint16_t extent, std::int16_t scale,
                      std::int16_t overall) {
  const std::int32_t scaled = mul32(mul32(std::int32_t{extent}, scale), overall);
  // Two percentages were multiplied in, hence 10000: origin 10, extent 640, scale 50 and overall
  // 100 give 10 + 320 = 330.
  return add32(origin, scaled / 10000);
}

}  // namespace

BoundingBox bounding_box(std::uint16_t width, std::uint16_t height,
                         const OptionRecord& options) {
  return {options.x, options.y, far_edge(options.x, width, options.scx, options.scg),
          far_edge(options.y, height, options.scy, options.scg)};
}

}  // namespace monops::postscript
