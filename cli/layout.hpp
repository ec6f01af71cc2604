#pragma once

// The command line's layout of an image: the options as they stand, in 16-bit integers,
// with the scales adapted to the image's resolution in automatic scaling. The library places
// the image by them (postscript::place_image).

#include <cstdint>

#include "cli/options.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/image_placement.hpp"

namespace monops::cli {

using postscript::auto_scaled;

// The layout `options` give `image`: their numbers as they stand, with the scales adapted to
// the image's resolution in automatic scaling.
postscript::ImageLayout image_layout(const pcx::Image& image, const OptionRecord& options);

// The placement of `image` by `options`.
postscript::Placement placement_from_options(const pcx::Image& image, const OptionRecord& options);

}  // namespace monops::cli
