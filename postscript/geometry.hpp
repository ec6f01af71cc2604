#pragma once

#include <cstdint>

#include "postscript/options.hpp"

namespace monops::postscript {

// `scale` (percent) adapted from an image made at `dpi` to a printer of `res` dpi:
// scale x res / dpi, truncated toward zero and kept to its low 16 bits. A dpi of 0 means
// the image does not say, and leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi);

// The page area the job draws on, in whole points, enclosing the image.
struct BoundingBox {
  std::int64_t left;
  std::int64_t bottom;
  std::int64_t right;
  std::int64_t top;
  bool operator==(const BoundingBox&) const = default;
};

// The box for an image of `width` x `height` pixels placed and scaled by `options`. The image
// is width x 72 x scx x scg / (res x 10000) points wide (res 0 draws as 72 dpi), from x; a
// negative size mirrors it about (x, y). The box is the image's extent rounded outward to
// whole points, computed exactly in 64-bit integers.
BoundingBox bounding_box(std::uint16_t width, std::uint16_t height, const OptionRecord& options);

}  // namespace monops::postscript
