#pragma once

// The rows of an opened image, decoded and read as a page draws them: a set bit is white,
// unless the palette puts white first (then bit 1 is black and every byte is complemented),
// and `invert` turns whichever reading over. PostScript's image operator with the job's data
// and PDF's 1-bit DeviceGray both draw a 1 as white, so every writer of pages reads them here.

#include <cassert>
#include <cstdint>
#include <span>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/image.hpp"
#include "pcx/scan_line.hpp"

namespace monops::pcx {

// Decodes the rows of `image` from `input` (standing at its first row) and hands each
// (row_bytes bytes) to `take`, until `take` returns false. kShortRow or kZeroLengthLine at the
// first row that fails, with its number (from 1) and the height; the rows before it have been
// handed on.
template <typename Take>
io::Status read_rows(io::ByteSource& input, const Image& image, bool invert, Take take) {
  const bool complement = invert != image.bit_one_black;
  LineBuffer line;
  for (std::uint16_t row = 0; row < image.height; ++row) {
    io::Status status = read_scan_line(image.header, line, input);
    if (!status.ok()) {
      status.row = static_cast<std::uint16_t>(row + 1u);  // row < height <= 65535
      status.height = image.height;
      return status;
    }
    assert(image.row_bytes <= line.size() && "open_image checked that a row fits its line");
    const std::span<std::uint8_t> bytes(line.data(), image.row_bytes);
    if (complement) {
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    }
    if (!take(std::span<const std::uint8_t>(bytes))) break;
  }
  return {};
}

}  // namespace monops::pcx
