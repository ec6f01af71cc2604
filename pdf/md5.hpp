#pragma once

// MD5 (RFC 1321) of a document's bytes as they go out: the 128-bit value a PDF reader expects
// in a trailer's /ID. Written here, some sixty lines, so that the library needs no
// cryptographic library (its users link zlib and the threads library only); it identifies a
// file, it protects nothing.

#include <array>
#include <cstdint>
#include <string_view>

namespace monops::pdf {

class Md5 {
 public:
  void add(std::string_view bytes);
  // The digest of everything added. Once.
  std::array<std::uint8_t, 16> digest();

 private:
  void block(const std::uint8_t* data);

  std::array<std::uint32_t, 4> state_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  std::array<std::uint8_t, 64> pending_{};  // the bytes of the block being filled
  std::uint64_t length_ = 0;                // bytes added, modulo 2^64
};

}  // namespace monops::pdf
