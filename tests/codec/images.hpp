#pragma once

// Bitmaps for the encoder tests: drawn cases that reach every coding mode and run length, and
// the pictures of the PCX files among the test data.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace monops::codec_test {

// Rows as the encoder takes them: (width + 7) / 8 bytes each, the first pixel in the most
// significant bit, 1 = white. The bits past the width hold junk, which no decoder may see.
struct Image {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;

  std::size_t row_bytes() const { return (std::size_t{width} + 7) / 8; }
  std::span<const std::uint8_t> row(std::uint32_t y) const {
    return std::span(rows).subspan(y * row_bytes(), row_bytes());
  }
  bool white(std::uint32_t x, std::uint32_t y) const { return (row(y)[x / 8] >> (7 - x % 8)) & 1; }
};

void PrintTo(const Image& image, std::ostream* os);

// The drawn cases: blank and solid rows, every width from 1 to 70, the fax width, single rows,
// alternating pixels, runs on both sides of each make-up boundary, slanted edges (each vertical
// offset and the first beyond), and random noise of several densities.
const std::vector<Image>& drawn_images();

// Seeded random bitmaps of many widths (those around the multiples of 8 and 64, the fax width,
// up to 20000 pixels): rows that evolve from the row above as a page's do, with runs of every
// length, and noise of a few densities.
const std::vector<Image>& random_images();

// Every one-plane, one-bit PCX file under the test data whose rows all decode, as its bits
// stand in the file.
const std::vector<Image>& corpus_images();

// Empty when `decoded` holds the pixels of `image` as a decoder gives them (bit 1 where the
// pixel is white when `ones_white`, else where it is black; the bits past the width ignored);
// otherwise where the first difference lies.
std::string compare_rows(const Image& image, std::span<const std::uint8_t> decoded,
                         bool ones_white);

}  // namespace monops::codec_test
