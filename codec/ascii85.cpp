#include "codec/ascii85.hpp"

#include <array>
#include <cassert>
#include <cstring>
#include <span>

namespace monops::codec {

namespace {

// Room for one group's worth of output: a line end, a space and five characters, or the
// end-of-data mark and two line ends.
constexpr std::size_t kGroupRoom = 16;

// The five base-85 digits of `value`, most significant first, as the characters '!' to 'u'.
void digits(std::uint32_t value, char* out) {
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<char>('!' + value % 85);
    value /= 85;
  }
}

// The two digits of each value below 85 * 85, as characters.
constexpr std::array<char, 2 * 85 * 85> kDigitPairs = [] {
  std::array<char, 2 * 85 * 85> table{};
  for (std::size_t i = 0; i < 85 * 85; ++i) {
    table[2 * i] = static_cast<char>('!' + i / 85);
    table[2 * i + 1] = static_cast<char>('!' + i % 85);
  }
  return table;
}();

// digits(), with two divisions where it takes four: the value's lowest two digits, the two
// above them, and the one on top (below 83).
void digits_by_pairs(std::uint32_t value, char* out) {
  constexpr std::uint32_t kPair = 85 * 85;
  const std::uint32_t high = value / kPair;
  out[0] = static_cast<char>('!' + high / kPair);
  std::memcpy(out + 1, &kDigitPairs[2 * (high % kPair)], 2);
  std::memcpy(out + 3, &kDigitPairs[2 * (value % kPair)], 2);
}

// Hands `take` each group of four bytes of `bytes`, read big-endian, the first one completing
// the group that `held_count` bytes before began (`held`); the bytes of a group left unfinished
// at the end are held for the next call.
template <typename Take>
void for_each_group(std::span<const char> bytes, std::uint32_t& held, std::size_t& held_count,
                    Take take) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  while (held_count != 0 && n != 0) {
    held = held << 8 | *p++;
    --n;
    if (++held_count == 4) {
      take(held);
      held = 0;
      held_count = 0;
    }
  }
  for (; n >= 4; p += 4, n -= 4) {
    take(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
  }
  for (; n != 0; --n, ++held_count) held = held << 8 | *p++;
}

}  // namespace

Ascii85Encoder::Ascii85Encoder(io::Sink& out, std::string_view line_end)
    : out_(out), line_end_(line_end), buffer_(new char[kBufferSize]) {
  assert(line_end_.size() <= 2);
}

bool Ascii85Encoder::write(std::span<const char> bytes) {
  for_each_group(bytes, held_, held_count_, [this](std::uint32_t value) {
    // Most groups fall inside a line that has begun, with room in the buffer: written in
    // place. The others (and every 'z' near a line's end) take the way that breaks lines.
    if (column_ != 0 && column_ + 5 <= kLineLength && used_ + kGroupRoom <= kBufferSize) {
      char* const out = buffer_.get() + used_;
      if (value == 0) {
        *out = 'z';
        ++used_;
        ++column_;
      } else {
        digits_by_pairs(value, out);
        used_ += 5;
        column_ += 5;
      }
      return;
    }
    group(value);
  });
  return !failed_;
}

void Ascii85Encoder::group(std::uint32_t value) {
  if (value == 0) {
    emit("z", 1);
    return;
  }
  char text[5];
  digits(value, text);
  emit(text, 5);
}

void Ascii85Encoder::emit(const char* chars, std::size_t n) {
  if (used_ + kGroupRoom > kBufferSize) flush();
  char* out = buffer_.get() + used_;
  // Most groups fall inside a line that has begun.
  if (column_ != 0 && column_ + n <= kLineLength) {
    std::memcpy(out, chars, n);
    used_ += n;
    column_ += n;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (column_ == kLineLength) {
      std::memcpy(buffer_.get() + used_, line_end_.data(), line_end_.size());
      used_ += line_end_.size();
      column_ = 0;
    }
    if (column_ == 0 && chars[i] == '%') {
      buffer_[used_++] = ' ';
      ++column_;
    }
    buffer_[used_++] = chars[i];
    ++column_;
  }
}

bool Ascii85Encoder::finish() {
  if (used_ + kGroupRoom > kBufferSize) flush();
  if (held_count_ != 0) {
    // The group is completed with 0 bytes, and only one character more than its bytes is
    // written: the decoder restores the bytes from those.
    char text[5];
    digits(held_ << (8 * (4 - held_count_)), text);
    emit(text, held_count_ + 1);
    held_ = 0;
    held_count_ = 0;
  }
  if (column_ + 2 > kLineLength) {
    std::memcpy(buffer_.get() + used_, line_end_.data(), line_end_.size());
    used_ += line_end_.size();
    column_ = 0;
  }
  std::memcpy(buffer_.get() + used_, "~>", 2);
  used_ += 2;
  std::memcpy(buffer_.get() + used_, line_end_.data(), line_end_.size());
  used_ += line_end_.size();
  column_ = 0;
  flush();
  return !failed_;
}

void Ascii85Encoder::flush() {
  if (used_ != 0 && !failed_ && !out_.write({buffer_.get(), used_})) failed_ = true;
  used_ = 0;
}

bool Ascii85Counter::write(std::span<const char> bytes) {
  for_each_group(bytes, held_, held_count_, [this](std::uint32_t value) {
    const std::size_t chars = value == 0 ? 1 : 5;
    if (column_ != 0 && column_ + chars <= Ascii85Encoder::kLineLength) {
      count_ += chars;
      column_ += chars;
      return;
    }
    group(value);
  });
  return true;
}

void Ascii85Counter::group(std::uint32_t value) {
  if (value == 0) {
    emit("z", 1);
    return;
  }
  char text[5];
  digits(value, text);
  emit(text, 5);
}

void Ascii85Counter::emit(const char* chars, std::size_t n) {
  if (column_ != 0 && column_ + n <= Ascii85Encoder::kLineLength) {
    count_ += n;
    column_ += n;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (column_ == Ascii85Encoder::kLineLength) {
      count_ += line_end_;
      column_ = 0;
    }
    if (column_ == 0 && chars[i] == '%') {
      ++count_;
      ++column_;
    }
    ++count_;
    ++column_;
  }
}

std::uint64_t Ascii85Counter::finished_size() const {
  Ascii85Counter end = *this;
  if (end.held_count_ != 0) {
    char text[5];
    digits(end.held_ << (8 * (4 - end.held_count_)), text);
    end.emit(text, end.held_count_ + 1);
  }
  if (end.column_ + 2 > Ascii85Encoder::kLineLength) end.count_ += end.line_end_;
  return end.count_ + 2 + end.line_end_;
}

}  // namespace monops::codec
