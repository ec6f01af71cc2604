#pragma once

// Reads PWG raster (the "RaS2" stream a driverless printer takes, as gstoraster writes it) into
// one-bit pictures, so that a raster queue's output can be checked like a drawn page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap.hpp"

namespace monops::cupstest {

struct RasterPage {
  int xdpi = 0, ydpi = 0;
  render::Bitmap bitmap;  // 1 where the page is darker than half, 0 elsewhere
};

// The pages of a PWG raster stream of 1- or 8-bit gray or black pixels; none, and why in
// `error`, for anything else or a stream cut short.
std::optional<std::vector<RasterPage>> read_pwg_raster(std::string_view bytes, std::string& error);

}  // namespace monops::cupstest
