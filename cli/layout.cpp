/*
 * Copies the options into the layout that the library's place_image() takes, and recomputes the
 * scales when automatic scaling is on.
 */
#include "cli/layout.hpp"

namespace monops::cli {

postscript::ImageLayout image_layout(const pcx::Image& image, const OptionRecord& options) {
  postscript::ImageLayout layout{options.res, options.x,   options.y,
                                 options.scx, options.scy, options.scg};
  if (options.auto_scale != 0) {
    // Each axis is adapted by its own dpi; the overall scale scg stays as given.
    layout.scx = auto_scaled(options.scx, options.res, image.hdpi);
    layout.scy = auto_scaled(options.scy, options.res, image.vdpi);
  }
  return layout;
}

postscript::Placement placement_from_options(const pcx::Image& image, const OptionRecord& options) {
  return postscript::place_image(image.width, image.height, image_layout(image, options));
}

}  // namespace monops::cli
