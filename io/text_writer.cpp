#include "io/text_writer.hpp"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace monops::io {

FdSink::~FdSink() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool FdSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool FdSink::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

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

TextWriter::TextWriter(Sink& sink, LineEnds ends)
    : sink_(sink), line_end_(ends == LineEnds::kCrLf ? "\r\n" : "\n"),
      buffer_(new char[kBufferSize]) {}

void TextWriter::put_raw(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferSize) flush();
    const std::size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void TextWriter::put(std::string_view text) {
  if (line_end_.size() == 1) {
    put_raw(text);
    return;
  }
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      put_raw(text);
      return;
    }
    put_raw(text.substr(0, lf));
    put_raw(line_end_);
    text.remove_prefix(lf + 1);
  }
}

void TextWriter::put_dec(std::int32_t value) {
  char digits[16];
  // Room for any value (10 digits and a sign), so the conversion cannot fail.
  static_assert(sizeof digits >= std::numeric_limits<std::int32_t>::digits10 + 2);
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put_raw({digits, result.ptr});
}

void TextWriter::put_hex_row(std::span<const std::uint8_t> row) {
  // Converted straight into the buffer, as much of the row as fits each time, so that the
  // buffer always goes to the sink full.
  while (!row.empty()) {
    const std::size_t room = (kBufferSize - used_) / 2;
    if (room == 0) {
      // The buffer is full, or has one byte left: that takes the first digit of a pair.
      put_raw({&kHexPairs[2 * std::size_t{row[0]}], 2});
      row = row.subspan(1);
      continue;
    }
    const std::size_t n = std::min(row.size(), room);
    hex_digits(row.data(), n, buffer_.get() + used_);
    used_ += 2 * n;
    row = row.subspan(n);
  }
  put_raw(line_end_);
}

bool TextWriter::flush() {
  if (used_ != 0 && !failed_ && !sink_.write({buffer_.get(), used_})) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool TextWriter::close() {
  flush();
  if (!sink_.close()) failed_ = true;
  return !failed_;
}

}  // namespace monops::io
