/*
 * Turns the command line's options into a layout of decimal strings and an enclosing box.
 */
#include "postscript/layout.hpp"

namespace monops::postscript {

Layout layout_from_options(const ImageInfo& image, OptionRecord& options) {
  // Scaling comes first because both the strings and the box are made from the changed options.
  if (options.auto_scale != 0) {
    options.scx = auto_scaled(options.scx, options.res, image.hdpi);
    options.scy = auto_scaled(options.scy, options.res, image.vdpi);
  }
  const auto n = [](std::int16_t v) { return std::to_string(v); };
  return {n(options.res), n(options.x),   n(options.y),
          n(options.scx), n(options.scy), n(options.scg),
          bounding_box(image.width, image.height, options)};
}

}  // namespace monops::postscript
