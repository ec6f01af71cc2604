#pragma once

// PCX files of drawn pictures for the PDF tests, and their pixels compared with the rows a
// document's image holds (decoded by tests/support/pdf_image.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf_image.hpp"

namespace monops::pdf_test {

// Rows of (width + 7) / 8 bytes, the first pixel in the high bit, 1 = white.
struct Picture {
  std::string name;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint8_t> rows;
  std::size_t row_bytes() const { return (std::size_t{width} + 7) / 8; }
};

// The drawn pictures: white, black, lines of text-like strokes, a fine checkerboard, noise.
Picture white_page(std::uint16_t width, std::uint16_t height);
Picture text_like(std::uint16_t width, std::uint16_t height);
Picture checkerboard(std::uint16_t width, std::uint16_t height);
Picture noise(std::uint16_t width, std::uint16_t height, std::uint32_t seed);
Picture vertical_bars(std::uint16_t width, std::uint16_t height);

// The picture as a run-length PCX file (bit 1 white, `hdpi` x `vdpi` in its header).
std::string pcx_of(const Picture& picture, std::uint16_t hdpi = 300, std::uint16_t vdpi = 300);

using test::image_rows;
using test::page_image;

// Empty when `rows` hold `want`'s pixels (the bits past the width ignored); otherwise where
// they first differ.
std::string compare_pixels(const Picture& want, const std::vector<std::uint8_t>& rows);

}  // namespace monops::pdf_test
