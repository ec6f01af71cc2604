#pragma once

// What a PCX header's dpi fields say about the image's resolution.

#include <cstdint>

#include "monops/pcx/image.hpp"

namespace monops::pcx {

// Above this a dpi field is not taken as a resolution.
inline constexpr std::uint16_t kMaxStatedDpi = 10000;

// The resolution across and up that the file states, 0 where it states none: each field from 1
// to kMaxStatedDpi, and not the pair of the image's own size in pixels (which netpbm writes in
// them).
struct StatedDpi {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  bool operator==(const StatedDpi&) const = default;
};
StatedDpi stated_dpi(const Image& image);

}  // namespace monops::pcx
