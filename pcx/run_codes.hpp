#pragma once

// Finding the run codes in a window of encoded bytes: the first step of decoding many codes
// at once. Both forms are compiled wherever they can be, so that tests compare them.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace monops::pcx {

inline constexpr std::uint8_t kRunMark = 0xC0;  // 11cccccc: c copies (0 to 63) of the next byte

// Bit i is set when bytes[i] is a run code (0xC0 or above), for the 64 bytes from `bytes`; one
// byte at a time.
inline std::uint64_t run_code_bits_scalar(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{bytes[i] >= kRunMark} << i;
  return bits;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time.
inline std::uint64_t run_code_bits_sse2(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kRunMark));
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const __m128i run = _mm_cmpeq_epi8(_mm_max_epu8(v, mark), v);  // v >= 0xC0, unsigned
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(run))} << (16 * k);
  }
  return bits;
}
#endif

inline std::uint64_t run_code_bits(const std::uint8_t* bytes) {
#if defined(__SSE2__)
  return run_code_bits_sse2(bytes);
#else
  return run_code_bits_scalar(bytes);
#endif
}

}  // namespace monops::pcx
