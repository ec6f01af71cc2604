/*
 * Takes the dpi from the header unless both values just repeat the image's size; one above
 * kMaxStatedDpi becomes 0.
 */
#include "monops/pcx/resolution.hpp"

namespace monops::pcx {

StatedDpi stated_dpi(const Image& image) {
  if (image.hdpi == image.width && image.vdpi == image.height) return {};
  const auto usable = [](std::uint16_t dpi) -> std::uint16_t {
    return dpi <= kMaxStatedDpi ? dpi : 0;
  };
  return {usable(image.hdpi), usable(image.vdpi)};
}

}  // namespace monops::pcx
