#pragma once

#include <cstdint>

#include "postscript/options.hpp"

namespace monops::postscript {

// `scale` (percent) adapted from an image made at `dpi` to a printer of `res` dpi:
// scale x res / dpi, truncated toward zero and kept to its low 16 bits. A dpi of 0 means
// the image does not say, and leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi);

// The page area the job claims, in points, as if one image pixel were one point at 100 %.
struct BoundingBox {
  std::int16_t left;
  std::int16_t bottom;
  std::int32_t right;
  std::int32_t top;
};

// The box for an image of `width` x `height` pixels placed and scaled by `options`,
// in 32-bit wrapping arithmetic.
BoundingBox bounding_box(std::uint16_t width, std::uint16_t height,
                         const OptionRecord& options);

}  // namespace monops::postscript
