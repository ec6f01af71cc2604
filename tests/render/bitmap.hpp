#pragma once

// One-bit pictures for the render tests: read from netpbm files, cropped, enlarged and
// compared pixel by pixel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monops::render {

// One byte per pixel, rows top to bottom: 1 is black, 0 is white (netpbm's sense).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h);
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  std::uint8_t* row(int y) {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  std::uint8_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Reads a PBM (P1 or P4) or a PPM (P3 or P6) whose pixels are all black or all white. Any
// other content, or a damaged file, gives none and says why in `error`.
std::optional<Bitmap> parse_netpbm(std::string_view bytes, std::string& error);

// The left `width` columns.
Bitmap cropped(const Bitmap& b, int width);

// Each pixel as a kx by ky block.
Bitmap enlarged(const Bitmap& b, int kx, int ky);

// Black for white and white for black.
Bitmap inverted(const Bitmap& b);

// An axis-aligned box of device pixels, [left, right) x [top, bottom), rows from the top.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// The smallest box holding every black pixel; empty when there is none.
Box black_bounds(const Bitmap& b);

// Compares `want` with the region of `page` whose top left corner is (left, top), and
// checks that every page pixel outside that region is white. Returns an empty string when
// both hold, otherwise a description of the first differences.
std::string compare_placed(const Bitmap& page, const Bitmap& want, int left, int top);

}  // namespace monops::render
