#pragma once

// A plain RunLengthDecode reader, written from the format's rules that PostScript and PDF
// share: a length byte n below 128 copies the next n + 1 bytes, one above it repeats the next
// byte 257 - n times, 128 ends the data (tests and fuzzing; header-only).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace monops::test {

// The bytes `data` decode to. None, with the reason in `error`, when a length's bytes are cut
// short, the end-of-data byte is missing, or anything follows it.
inline std::optional<std::vector<std::uint8_t>> decode_run_length(
    std::span<const std::uint8_t> data, std::string& error) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::uint8_t length = data[at++];
    if (length == 128) {
      if (at == data.size()) return out;
      error = "bytes after the run-length data's end";
      return std::nullopt;
    }
    if (length < 128) {
      const std::size_t count = length + 1u;
      if (data.size() - at < count) break;
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + count));
      at += count;
    } else {
      if (at == data.size()) break;
      out.insert(out.end(), 257u - length, data[at++]);
    }
  }
  error = "run-length data cut short, or without their end";
  return std::nullopt;
}

}  // namespace monops::test
