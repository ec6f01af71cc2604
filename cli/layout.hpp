#pragma once

// The command line's layout of an image: the options as they stand, in 16-bit integers,
// with the scales adapted to the image's resolution in automatic scaling. The library places
// the image by them (postscript::place_image).

#include <cstdint>

#include "cli/options.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/image_placement.hpp"

namespace monops::cli {

// `scale` (percent) adapted from an image made at `dpi` to a printer of `res` dpi:
// scale x res / dpi, truncated toward zero and kept to its low 16 bits. A dpi of 0 means
// the image does not say, and leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi);

// The layout `options` give `image`: their numbers as they stand, with the scales adapted to
// the image's resolution in automatic scaling.
postscript::ImageLayout image_layout(const pcx::Image& image, const OptionRecord& options);

// The placement of `image` by `options`.
postscript::Placement placement_from_options(const pcx::Image& image, const OptionRecord& options);

}  // namespace monops::cli
