#include "monops/postscript/hex_encoder.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace monops::postscript {

namespace {

// "00" to "FF", two characters per byte value.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<char, 512> table{};
  for (std::size_t i = 0; i < 256; ++i) {
    table[2 * i] = digits[i >> 4];
    table[2 * i + 1] = digits[i & 15];
  }
  return table;
}();

// Writes the digits of `n` bytes (from `in`) at `out`, two per byte, high nibble first.
void hex_digits(const std::uint8_t* in, std::size_t n, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: split each byte into its nibbles, interleave them high nibble
  // first, and make each nibble v the digit '0' + v, plus 7 when v > 9 so that 10 is 'A'.
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i to_letters = _mm_set1_epi8('A' - '0' - 10);
  const auto digits = [&](__m128i v) {
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(v, nine), to_letters);
    return _mm_add_epi8(_mm_add_epi8(v, zero_digit), letter);
  };
  for (; n - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16),
                     digits(_mm_unpackhi_epi8(high, low)));
  }
#endif
  for (; i < n; ++i) std::memcpy(out + 2 * i, &kHexPairs[2 * std::size_t{in[i]}], 2);
}

}  // namespace

void HexRowEncoder::row(std::span<const std::uint8_t> bytes) {
  // Converted straight into the writer's buffer, as much of the row as fits each time, so that
  // the buffer always goes to the sink full.
  while (!bytes.empty()) {
    const std::span<char> room = out_.room();
    const std::size_t n = std::min(bytes.size(), room.size() / 2);
    if (n == 0) {
      // One byte of room left: it takes the first digit of a pair.
      out_.put_untranslated({&kHexPairs[2 * std::size_t{bytes[0]}], 2});
      bytes = bytes.subspan(1);
      continue;
    }
    hex_digits(bytes.data(), n, room.data());
    out_.commit(2 * n);
    bytes = bytes.subspan(n);
  }
  out_.put_untranslated(out_.line_end());
}

}  // namespace monops::postscript
