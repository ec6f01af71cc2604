#pragma once

// Opening one PCX image for a job: its header read and checked, and the facts a front end
// places it by. The rows follow in the same byte source (scan_line.hpp).

#include <cstdint>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/header.hpp"

namespace monops::pcx {

// The facts a front end places the image by come first, so that {width, height, hdpi, vdpi}
// makes an image to place.
struct Image {
  // Extents wrap at 16 bits: xmax below xmin - 1 gives a large width.
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t hdpi = 0;  // 0: the file does not say
  std::uint16_t vdpi = 0;
  // The bytes of a decoded line that make one row: every pixel is carried, the last byte
  // holding the last width % 8 of them.
  std::uint16_t row_bytes = 0;
  // Bit 1 is black (the palette puts white first); otherwise it is white.
  bool bit_one_black = false;
  PcxHeader header{};  // as read, for the decoder
};

// The checks a header must pass before anything of its job is written: kNotMonochrome unless
// one plane of 1 bit; kWidthBeyondLine when an image with rows needs more bytes a row than a
// decoded line holds. Fills the facts of `image` from `header`.
io::Status check_header(const PcxHeader& header, Image& image);

// Reads the header from where `in` stands and checks it: kShortHeader, or check_header's
// statuses. On success `in` stands at the first row.
io::Status open_image(io::ByteSource& in, Image& image);

}  // namespace monops::pcx
