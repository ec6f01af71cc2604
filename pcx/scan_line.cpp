#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pcx/pcx_reader.hpp"

namespace monops::pcx {

namespace {

constexpr std::uint8_t kRunMark = 0xC0;  // 11cccccc: c copies (0 to 63) of the next byte
constexpr std::size_t kCountMask = 0x3F;

// Bit i is set when bytes[i] is 0xC0 or above, for the 64 bytes from `bytes`.
std::uint64_t high_bytes(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kRunMark));
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(v, mark), v);  // v >= 0xC0, unsigned
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(high))} << (16 * k);
  }
#else
  for (std::size_t i = 0; i < 64; ++i) bits |= std::uint64_t{bytes[i] >= kRunMark} << i;
#endif
  return bits;
}

// Decodes the codes that start within the 64 bytes from `p` (the block must hold one byte
// more, for a run's value byte), while the line has room for 64 more bytes from `pos`.
// Every code is stored the same way, with no branch on its kind that the processor would have
// to guess: 16 copies of its value (the code itself for a literal, the next byte for a run), 64
// when a run counts more than 16, and `pos` moves on by its count. Copies past the count are
// surplus: the following codes overwrite them, or the caller restores them. Which bytes open a
// run comes from a mask of the window's high bytes, so finding the next code does not wait on
// a load. Returns how many bytes the codes took.
std::size_t decode_window(const std::uint8_t* p, std::uint8_t* out, std::size_t& pos,
                          std::size_t length) {
  const std::uint64_t high = high_bytes(p);
  // The literals before the window's first high byte (all 64 when it has none) go in one copy.
  std::size_t i = static_cast<std::size_t>(std::countr_zero(high));
  std::memcpy(out + pos, p, 64);
  pos += i;
  while (i < 64 && length - pos >= 64) {
    const std::size_t run = (high >> i) & 1;  // 1 for a run, 0 for a literal
    const std::uint8_t value = p[i + run];
    const std::size_t count = run * (p[i] & kCountMask) + (1 - run);
    std::memset(out + pos, value, 16);
    if (count > 16) std::memset(out + pos + 16, value, 48);
    pos += count;
    i += 1 + run;
  }
  return i;
}

}  // namespace

LineBuffer* read_scan_line(const PcxHeader& header, LineBuffer& line, io::ByteSource& in) {
  if (line.empty()) {
    const std::uint16_t length = line_length(header);
    if (length == 0) return nullptr;
    line.assign(length, 0);
  }
  // A line created for another header keeps its size: never store past it.
  const std::size_t length = std::min<std::size_t>(line.size(), line_length(header));
  std::uint8_t* const out = line.data();

  // Surplus copies may land past the last decoded byte. When the input ends early those bytes
  // must still hold the previous line, so they are put back from this copy.
  std::array<std::uint8_t, 65536> previous;
  std::memcpy(previous.data(), out, length);
  const auto give_up = [&](std::size_t pos) -> LineBuffer* {
    std::memcpy(out + pos, previous.data() + pos, length - pos);
    return nullptr;
  };

  // The codes are taken straight from the source's buffer, a block at a time. Only a run whose
  // code byte ends one block and whose value byte opens the next is read otherwise.
  std::size_t pos = 0;
  while (pos < length) {
    const std::span<const std::uint8_t> block = in.buffered();
    const std::uint8_t* p = block.data();
    const std::uint8_t* const end = p + block.size();

    while (end - p > 64 && length - pos >= 64) p += decode_window(p, out, pos, length);

    // Near the end of the line or of the block, one code at a time with exact stores.
    while (end - p >= 2 && pos < length) {
      const std::uint8_t code = p[0];
      if (code < kRunMark) {  // 00xxxxxx to 10xxxxxx: a literal byte
        out[pos++] = code;
        p += 1;
        continue;
      }
      // A run; copies that would fall past the end of the line are dropped.
      const std::size_t count = code & kCountMask;
      std::memset(out + pos, p[1], std::min(count, length - pos));
      pos += count;
      p += 2;
    }
    in.consume(static_cast<std::size_t>(p - block.data()));
    if (pos >= length) break;

    if (p == end) {  // the block is used up
      if (!in.refill()) return give_up(pos);
      continue;
    }
    const std::uint8_t code = *p;  // the block's last byte
    in.consume(1);
    if (code < kRunMark) {
      out[pos++] = code;
      continue;
    }
    const int value = in.next();  // the run's value byte opens the next block
    if (value < 0) return give_up(pos);
    const std::size_t count = code & kCountMask;
    std::memset(out + pos, value, std::min(count, length - pos));
    pos += count;
  }
  return &line;
}

}  // namespace monops::pcx
