#include "codec/ccitt_g4.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <string_view>

namespace monops::codec {

namespace {

struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

// A code written as its bits, most significant first.
constexpr Code code(std::string_view bits) {
  Code c;
  for (const char b : bits) c.bits = static_cast<std::uint16_t>((c.bits << 1) | (b == '1'));
  c.length = static_cast<std::uint8_t>(bits.size());
  return c;
}

template <std::size_t N>
constexpr std::array<Code, N> codes(const std::string_view (&bits)[N]) {
  std::array<Code, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = code(bits[i]);
  return out;
}

// clang-format off
// Terminating codes: runs of 0 to 63.
constexpr std::string_view kWhiteTerminating[64] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111",
    "10011", "10100", "00111", "01000", "001000", "000011", "110100", "110101",
    "101010", "101011", "0100111", "0001100", "0001000", "0010111", "0000011", "0000100",
    "0101000", "0101011", "0010011", "0100100", "0011000", "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

constexpr std::string_view kBlackTerminating[64] = {
    "0000110111", "010", "11", "10", "011", "0011",
    "0010", "00011", "000101", "000100", "0000100", "0000101",
    "0000111", "00000100", "00000111", "000011000", "0000010111", "0000011000",
    "0000001000", "00001100111", "00001101000", "00001101100", "00000110111", "00000101000",
    "00000010111", "00000011000", "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

// Make-up codes: entry k codes a run of 64 k (k from 1). Runs of 1792 and more share their codes
// between the colours.
constexpr std::string_view kWhiteMakeUp[41] = {
    "", "11011", "10010", "010111", "0110111", "00110110",
    "00110111", "01100100", "01100101", "01101000", "01100111", "011001100",
    "011001101", "011010010", "011010011", "011010100", "011010101", "011010110",
    "011010111", "011011000", "011011001", "011011010", "011011011", "010011000",
    "010011001", "010011010", "011000", "010011011", "00000001000", "00000001100",
    "00000001101", "000000010010", "000000010011", "000000010100", "000000010101", "000000010110",
    "000000010111", "000000011100", "000000011101", "000000011110", "000000011111"};

constexpr std::string_view kBlackMakeUp[41] = {
    "", "0000001111", "000011001000", "000011001001", "000001011011",
    "000000110011", "000000110100", "000000110101", "0000001101100", "0000001101101",
    "0000001001010", "0000001001011", "0000001001100", "0000001001101", "0000001110010",
    "0000001110011", "0000001110100", "0000001110101", "0000001110110", "0000001110111",
    "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101", "00000001000", "00000001100",
    "00000001101", "000000010010", "000000010011", "000000010100", "000000010101",
    "000000010110", "000000010111", "000000011100", "000000011101", "000000011110",
    "000000011111"};

// clang-format on

constexpr auto kTerminating = std::array{codes(kWhiteTerminating), codes(kBlackTerminating)};
constexpr auto kMakeUp = std::array{codes(kWhiteMakeUp), codes(kBlackMakeUp)};

// A code and its length packed in one word: the code's bits above the low 5, which hold the
// length (at most 25 here).
constexpr std::uint32_t pack(std::uint32_t bits, std::uint32_t length) {
  return bits << 5 | length;
}
constexpr std::uint32_t packed_bits(std::uint32_t c) { return c >> 5; }
constexpr std::uint32_t packed_length(std::uint32_t c) { return c & 31; }

// The longest run one make-up code covers; longer runs take several.
constexpr std::uint32_t kLongestMakeUp = 2560;
// Runs shorter than this code as at most one make-up code and a terminating code.
constexpr std::uint32_t kTableRuns = kLongestMakeUp + 64;

// The codes of every run shorter than kTableRuns, in one colour: the make-up code (for 64 and
// more) followed by the terminating code, as one.
constexpr std::array<std::uint32_t, kTableRuns> run_codes(std::size_t colour) {
  std::array<std::uint32_t, kTableRuns> out{};
  for (std::uint32_t run = 0; run < kTableRuns; ++run) {
    const Code t = kTerminating[colour][run % 64];
    std::uint32_t bits = t.bits;
    std::uint32_t length = t.length;
    if (run >= 64) {
      const Code m = kMakeUp[colour][run / 64];
      bits |= std::uint32_t{m.bits} << length;
      length += m.length;
    }
    out[run] = pack(bits, length);
  }
  return out;
}

constexpr std::array<std::array<std::uint32_t, kTableRuns>, 2> kRuns = {run_codes(0), run_codes(1)};

constexpr Code kPass = code("0001");
constexpr Code kHorizontal = code("001");
// Vertical mode, indexed by a1 - b1 + 3: VL3, VL2, VL1, V0, VR1, VR2, VR3.
constexpr std::array kVertical = {code("0000010"), code("000010"), code("010"),    code("1"),
                                  code("011"),     code("000011"), code("0000011")};
constexpr Code kEol = code("000000000001");

// Eight bytes as they lie in memory.
std::uint64_t load_native64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A word loaded in the machine's byte order, as a big-endian word: the first byte high.
std::uint64_t to_big_endian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void store_be64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

// The output of one row's coding, held in registers while the row codes (the encoder's own
// members would live in memory: the buffer's bytes may alias them).
struct BitWriter {
  std::uint64_t bits;     // the latest bits in the low `pending` (the bits above them are stale)
  std::uint32_t pending;  // how many: fewer than 8 between puts
  std::uint8_t* at;       // where the first pending bit goes; 8 bytes writable from here

  // Appends the low `length` bits of `code` (1 to 56, nothing above them), then stores every
  // whole byte: eight bytes are written each time and the next store overwrites the last ones.
  // The bits go through the word by shifts of the codes' lengths alone, so that one code
  // waits for the one before only a cycle or two.
  void put(std::uint64_t code, std::uint32_t length) {
    assert(length >= 1 && length <= 56 && (code >> length) == 0);
    bits = (bits << length) | code;
    pending += length;  // 1 to 63: the word holds every pending bit, and the shift is 1 to 63
    store_be64(at, bits << (64 - pending));
    at += pending >> 3;
    pending &= 7u;
  }
  void put(const Code& c) { put(c.bits, c.length); }
  void put_packed(std::uint32_t c) { put(packed_bits(c), packed_length(c)); }
};

}  // namespace

G4Encoder::G4Encoder(io::Sink& out, std::uint32_t width, WhiteBits white)
    : out_(out),
      width_(width),
      row_bytes_((std::size_t{width} + 7) / 8),
      flip_(white == WhiteBits::kOnes ? ~std::uint64_t{0} : 0),
      above_(new std::uint32_t[changes_size(width)]),
      current_(new std::uint32_t[changes_size(width)]),
      buffer_(new std::uint8_t[kBufferSize + kBufferSlack]) {
  above_[0] = 0;
  current_[0] = 0;
  std::fill_n(above_.get() + 1, kSentinels, width);  // an all-white row: no changes
}

std::size_t G4Encoder::find_changes(std::span<const std::uint8_t> bytes) {
  std::uint32_t* out = current_.get() + 1;
  std::size_t n = 0;
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  // Words hold pixel p in bit 63 - p % 64 (the bytes in memory order, each byte's first pixel
  // in its top bit); a bit of x ^ (x >> 1, the pixel before shifted in) is 1 where a change is,
  // and a count of leading zeros finds the first.
  std::uint64_t same = 0;  // the word that continues the last pixel so far: white before pixel 0
  // The changes of a word that has any. Most such words change up to four times: four
  // positions are stored whether there are that many or not (those past the count are
  // overwritten later), so that no branch depends on the count; more take a loop. Bit 0 set
  // keeps each count defined, and equal where there is a change to find; a word without one
  // clears nothing.
  const auto scan = [&](std::uint64_t x, std::uint32_t base, std::uint64_t keep) {
    const std::uint64_t c0 = (x ^ ((x >> 1) | (same << 63))) & keep;
    same = 0 - (x & 1);
    const int h0 = std::countl_zero(c0 | 1);
    const std::uint64_t c1 = c0 & ~(kTop >> h0);
    const int h1 = std::countl_zero(c1 | 1);
    const std::uint64_t c2 = c1 & ~(kTop >> h1);
    const int h2 = std::countl_zero(c2 | 1);
    const std::uint64_t c3 = c2 & ~(kTop >> h2);
    const int h3 = std::countl_zero(c3 | 1);
    std::uint64_t more = c3 & ~(kTop >> h3);
    out[n] = base + static_cast<std::uint32_t>(h0);
    out[n + 1] = base + static_cast<std::uint32_t>(h1);
    out[n + 2] = base + static_cast<std::uint32_t>(h2);
    out[n + 3] = base + static_cast<std::uint32_t>(h3);
    n += std::size_t{c0 != 0} + std::size_t{c1 != 0} + std::size_t{c2 != 0} + std::size_t{c3 != 0};
    for (; more != 0; more ^= kTop >> std::countl_zero(more)) {
      out[n++] = base + static_cast<std::uint32_t>(std::countl_zero(more));
    }
  };
  const std::size_t words = (std::size_t{width_} + 63) / 64;
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const whole_end = p + 8 * (words == 0 ? 0 : words - 1);
  // Most words of a page are white, or black, right through, as the pixel before them. Such a
  // word is all 0 or all 1 bits in either byte order, so it is compared as loaded, before the
  // flip, two words at a time.
  for (; whole_end - p >= 16; p += 16) {
    const std::uint64_t skip = same ^ flip_;
    const std::uint64_t x0 = load_native64(p);
    const std::uint64_t x1 = load_native64(p + 8);
    if (((x0 ^ skip) | (x1 ^ skip)) == 0) continue;
    const auto base = static_cast<std::uint32_t>(8 * (p - bytes.data()));
    if (x0 != skip) scan(to_big_endian(x0) ^ flip_, base, ~std::uint64_t{0});
    if (x1 != (same ^ flip_)) scan(to_big_endian(x1) ^ flip_, base + 64, ~std::uint64_t{0});
  }
  for (; p != whole_end; p += 8) {
    const std::uint64_t x0 = load_native64(p);
    if (x0 == (same ^ flip_)) continue;
    scan(to_big_endian(x0) ^ flip_, static_cast<std::uint32_t>(8 * (p - bytes.data())),
         ~std::uint64_t{0});
  }
  if (words != 0) {
    // The last word from the bytes left (1 to 8), the pixels past the width masked off.
    std::uint64_t x = 0;
    const std::uint8_t* end = bytes.data() + bytes.size();
    for (int shift = 56; p != end; ++p, shift -= 8) x |= std::uint64_t{*p} << shift;
    const std::uint32_t used = width_ - static_cast<std::uint32_t>(64 * (words - 1));
    scan(x ^ flip_, static_cast<std::uint32_t>(64 * (words - 1)), ~std::uint64_t{0} << (64 - used));
  }
  std::fill_n(out + n, kSentinels, width_);
  return n;
}

void G4Encoder::row(std::span<const std::uint8_t> bytes) {
  assert(bytes.size() == row_bytes_);
  const std::size_t n = find_changes(bytes);
  const std::uint32_t* c = current_.get() + 1;
  const std::uint32_t* r = above_.get() + 1;
  const bool repeat = n == above_count_ && std::equal(c, c + n, r);
  std::swap(above_, current_);
  above_count_ = n;
  const std::uint32_t w = width_;
  std::uint8_t* const block_end = buffer_.get() + kBufferSize;
  BitWriter out{bits_, pending_, buffer_.get() + used_};
  // A full block goes to the sink between steps; the buffer's slack takes a step's bytes.
  const auto room = [&] {
    if (out.at >= block_end) out.at = flush_block(out.at);
  };
  // One colour's run: whole longest make-up codes while more than one make-up code is needed,
  // then the table's codes for the rest.
  const auto put_run = [&](std::uint32_t run, std::size_t colour) {
    for (; run >= kTableRuns; run -= kLongestMakeUp) {
      out.put(kMakeUp[colour][kLongestMakeUp / 64]);
      room();
    }
    out.put_packed(kRuns[colour][run]);
  };

  if (repeat) {
    // The row repeats the one above: every change, and the end of the row, codes as V0.
    for (std::size_t left = n + 1; left != 0;) {
      const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(left, 56));
      out.put(~std::uint64_t{0} >> (64 - take), take);
      room();
      left -= take;
    }
  } else {
    // a0 starts on an imaginary white pixel before the first, so its first run counts from
    // pixel 0. *pa is a1, the next change on the row right of a0; *pb is b1, the first change
    // on the row above right of a0 to the colour opposite a0's, and pb[1] is b2. Changes
    // alternate from white to black and back, so b1 and a1 lie at the same parity in their
    // lists, and an even pa - c means a0 is white. r[-1] is 0, never right of a0.
    std::uint32_t a0 = 0;
    const std::uint32_t* pa = c;
    const std::uint32_t* pb = r;
    for (;;) {
      room();
      const std::uint32_t a1 = *pa;
      const std::uint32_t b2 = pb[1];
      if (b2 < a1) {
        out.put(kPass);
        a0 = b2;
        pb += 2;
        continue;
      }
      const std::uint32_t d = a1 - *pb + 3;  // a1 - b1 from -3 to 3 is 0 to 6; else larger
      if (d <= 6) [[likely]] {
        out.put(kVertical[d]);
        if (a1 >= w) break;
        a0 = a1;
        ++pa;
        // The next b1 is the first change right of a0 from pb - 1 on, every other one. pb - 1
        // lies left of b1, so right of a0 only where a1 is left of b1, and seldom then.
        if (pb[-1] > a0) [[unlikely]] {
          --pb;
        } else {
          ++pb;
        }
      } else {
        const std::uint32_t a2 = pa[1];
        const auto colour = static_cast<std::size_t>((pa - c) & 1);  // 1: a0 is black
        const std::uint32_t first = a1 - a0;
        const std::uint32_t second = a2 - a1;
        if (first < kTableRuns && second < kTableRuns) [[likely]] {
          // The mode's code and both runs' in one, at most 3 + 25 + 25 bits.
          const std::uint32_t x = kRuns[colour][first];
          const std::uint32_t y = kRuns[colour ^ 1][second];
          const std::uint64_t bits =
              ((std::uint64_t{kHorizontal.bits} << packed_length(x) | packed_bits(x))
               << packed_length(y)) |
              packed_bits(y);
          out.put(bits, kHorizontal.length + packed_length(x) + packed_length(y));
        } else {
          out.put(kHorizontal);
          put_run(first, colour);
          room();
          put_run(second, colour ^ 1);
        }
        if (a2 >= w) break;
        a0 = a2;
        pa += 2;
      }
      while (*pb <= a0) pb += 2;
    }
  }
  room();
  bits_ = out.bits;
  pending_ = out.pending;
  used_ = static_cast<std::size_t>(out.at - buffer_.get());
}

std::uint8_t* G4Encoder::flush_block(std::uint8_t* at) {
  if (!failed_ && !out_.write({reinterpret_cast<const char*>(buffer_.get()), kBufferSize})) {
    failed_ = true;
  }
  const auto rest = static_cast<std::size_t>(at - buffer_.get()) - kBufferSize;
  std::memmove(buffer_.get(), buffer_.get() + kBufferSize, rest);
  return buffer_.get() + rest;
}

void G4Encoder::flush() {
  if (used_ != 0 && !failed_ &&
      !out_.write({reinterpret_cast<const char*>(buffer_.get()), used_})) {
    failed_ = true;
  }
  used_ = 0;
}

bool G4Encoder::finish() {
  // EOFB: two end-of-line codes.
  BitWriter out{bits_, pending_, buffer_.get() + used_};
  out.put(std::uint64_t{kEol.bits} << kEol.length | kEol.bits, 2u * kEol.length);
  if (out.at >= buffer_.get() + kBufferSize) out.at = flush_block(out.at);
  used_ = static_cast<std::size_t>(out.at - buffer_.get());
  // The last bits, padded with 0 to a whole byte.
  if (out.pending > 0) {
    buffer_[used_++] = static_cast<std::uint8_t>(out.bits << (8 - out.pending));
  }
  bits_ = 0;
  pending_ = 0;
  flush();
  return !failed_;
}

}  // namespace monops::codec
