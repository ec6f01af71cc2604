#pragma once

// Text helpers shared by the tests and the fuzz targets (header-only: the fuzz build has no
// test library).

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

}  // namespace monops::test
