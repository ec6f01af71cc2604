#include "io/text_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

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

}  // namespace

TextWriter::TextWriter(Sink& sink) : sink_(sink), buffer_(new char[kBufferSize]) {}

char* TextWriter::reserve(std::size_t n) {
  if (kBufferSize - used_ < n) flush();
  char* at = buffer_.get() + used_;
  used_ += n;
  return at;
}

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
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      put_raw(text);
      return;
    }
    put_raw(text.substr(0, lf));
    put_raw("\r\n");
    text.remove_prefix(lf + 1);
  }
}

void TextWriter::put_dec(std::int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put_raw({digits, result.ptr});
}

void TextWriter::put_udec(std::uint32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put_raw({digits, result.ptr});
}

void TextWriter::put_hex_row(std::span<const std::uint8_t> row) {
  // Whole chunks of the row at a time, each converted straight into the buffer.
  constexpr std::size_t kChunk = kBufferSize / 4;
  while (!row.empty()) {
    const std::size_t n = std::min(row.size(), kChunk);
    char* out = reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(out + 2 * i, &kHexPairs[2 * std::size_t{row[i]}], 2);
    }
    row = row.subspan(n);
  }
  std::memcpy(reserve(2), "\r\n", 2);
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
