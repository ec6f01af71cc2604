#pragma once

// The command line's layout of an image: the options as they stand, in 16-bit integers,
// with the scales adapted to the image's resolution in automatic scaling, and the box worked
// out exactly from them.

#include <cstdint>

#include "cli/options.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/image_placement.hpp"

namespace monops::cli {

// `scale` (percent) adapted from an image made at `dpi` to a printer of `res` dpi:
// scale x res / dpi, truncated toward zero and kept to its low 16 bits. A dpi of 0 means
// the image does not say, and leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi);

// The box for an image of `width` x `height` pixels placed and scaled by `options`. The image
// is width x 72 x scx x scg / (res x 10000) points wide (res 0 draws as 72 dpi), from x; a
// negative size mirrors it about (x, y). The box is the image's extent rounded outward to
// whole points, computed exactly in 64-bit integers.
postscript::BoundingBox bounding_box(std::uint16_t width, std::uint16_t height,
                                     const OptionRecord& options);

// The placement of `image` by `options` (which stay as they are: automatic scaling works on
// a copy).
postscript::Placement placement_from_options(const pcx::Image& image, OptionRecord options);

}  // namespace monops::cli
