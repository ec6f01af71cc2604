#pragma once

// Text and byte helpers shared by the tests and the fuzz targets (header-only: the fuzz build
// has no test library).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace monops::test {

// Every line feed as CR LF, as the program writes text.
inline std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The bytes of `text`, as a byte source reads them.
inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The little-endian 16-bit and 32-bit values at `at` in `bytes`, as PCX headers and DCX page
// tables hold them.
inline std::uint16_t le16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline std::uint32_t le32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{le16_at(bytes, at)} | (std::uint32_t{le16_at(bytes, at + 2)} << 16);
}

}  // namespace monops::test
