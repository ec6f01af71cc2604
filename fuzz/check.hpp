#pragma once

// What the fuzz targets share: a broken invariant aborts, so the fuzzer reports it as a crash
// together with the input that caused it; and a plain scan-line decoder written straight from
// the format's rules, one byte at a time, that the real one is compared with.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bytes.hpp"

namespace monops::fuzz {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// True when every line feed in `text` comes right after a carriage return.
inline bool line_feeds_follow_cr(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

using test::crlf;
using test::bytes_of;

// How many bytes at a time a source over `bytes` hands out, from a hash of them: 1 to 192
// (the decoder works on windows of 64 codes, so block ends fall before, inside and after one),
// or one time in four all of them at once, as a small file arrives. Inputs stay unchanged.
inline std::size_t block_size(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash % 4 == 0 ? bytes.size() + 1 : 1 + (hash >> 2) % 192;
}

using test::le16_at;
using test::le32_at;

// Decoding of consecutive scan lines of `length` bytes, from `data` starting at `start`. Run-
// length data are handled a byte at a time: a literal is stored, a run stores its copies one by
// one while they still fall inside the line. With `raw` (encoding 0) each line is the next
// `length` bytes.
class ReferenceDecoder {
 public:
  ReferenceDecoder(std::span<const std::uint8_t> data, std::size_t start, std::size_t length,
                   bool raw = false)
      : data_(data), pos_(start), length_(length), raw_(raw) {}

  // Decodes the next line into `line` (of `length` bytes, kept between calls as the real
  // decoder keeps its buffer). False when the length is 0 or the data end first.
  bool next(std::vector<std::uint8_t>& line) {
    if (length_ == 0) return false;
    if (raw_) {
      if (data_.size() - pos_ < length_) return false;
      std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), length_, line.begin());
      pos_ += length_;
      return true;
    }
    std::size_t p = 0;
    while (p < length_) {
      if (pos_ >= data_.size()) return false;
      const std::uint8_t code = data_[pos_++];
      if (code < 0xC0) {
        line[p++] = code;
        continue;
      }
      if (pos_ >= data_.size()) return false;
      const std::uint8_t value = data_[pos_++];
      for (int copy = 0; copy < (code & 0x3F); ++copy, ++p) {
        if (p < length_) line[p] = value;
      }
    }
    return true;
  }

  // How many input bytes have been consumed, the header's included.
  std::size_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
  std::size_t length_;
  bool raw_;
};

}  // namespace monops::fuzz
