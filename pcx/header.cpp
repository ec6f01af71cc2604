/*
 * Reads a PCX header from the input and derives from it the line length and whether the palette's
 * first entry is the lighter.
 */
#include "monops/pcx/header.hpp"

#include <cstring>

namespace monops::pcx {

io::Status read_header(io::ByteSource& in, PcxHeader& header) {
  std::array<std::uint8_t, sizeof(PcxHeader)> bytes{};
  const std::size_t got = in.read(bytes);
  std::memcpy(&header, bytes.data(), sizeof header);
  if (got != bytes.size()) return {io::StatusCode::kShortHeader};
  return {};
}

std::uint16_t line_length(const PcxHeader& header) {
  return static_cast<std::uint16_t>(unsigned{header.planes} * header.bytes_per_line.value());
}

bool palette_puts_white_first(const PcxHeader& header) {
  if (header.bits_per_pixel != 1 || header.planes != 1) return false;
  if (header.version != 2 && header.version != 4 && header.version != 5) return false;
  const auto& p = header.palette;
  // Compares the sums of two three-byte entries: 255 255 255 against 0 0 0 is 765 > 0, so true;
  // equal sums give false.
  return unsigned{p[0]} + p[1] + p[2] > unsigned{p[3]} + p[4] + p[5];
}

}  // namespace monops::pcx
