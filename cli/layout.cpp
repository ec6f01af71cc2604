#include "cli/layout.hpp"

#include "postscript/arith.hpp"

namespace monops::cli {

using postscript::low16;

std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi) {
  if (dpi == 0) return scale;
  // |scale x res| <= 2^30 and dpi >= 1: the product and quotient fit in 32 bits.
  const std::int32_t product = std::int32_t{scale} * std::int32_t{res};
  return low16(product / std::int32_t{dpi});
}

postscript::ImageLayout image_layout(const pcx::Image& image, const OptionRecord& options) {
  postscript::ImageLayout layout{options.res, options.x,   options.y,
                                 options.scx, options.scy, options.scg};
  if (options.auto_scale != 0) {
    layout.scx = auto_scaled(options.scx, options.res, image.hdpi);
    layout.scy = auto_scaled(options.scy, options.res, image.vdpi);
  }
  return layout;
}

postscript::Placement placement_from_options(const pcx::Image& image, const OptionRecord& options) {
  return postscript::place_image(image.width, image.height, image_layout(image, options));
}

}  // namespace monops::cli
