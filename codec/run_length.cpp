#include "codec/run_length.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace monops::codec {

namespace {

// How many of the bytes from `p` to `end` equal `value`, before the first that does not: eight
// compared at a time.
std::size_t equal_prefix(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101u * value;
  const std::uint8_t* q = p;
  for (; end - q >= 8; q += 8) {
    std::uint64_t word;
    std::memcpy(&word, q, 8);
    if (const std::uint64_t differ = word ^ pattern; differ != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                 : std::countl_zero(differ);
      return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(bit / 8);
    }
  }
  while (q != end && *q == value) ++q;
  return static_cast<std::size_t>(q - p);
}

// Where the first three equal bytes in a row start among the `n` bytes from `p`: n when
// nowhere. Eight places are tried at a time: a byte of (w0 ^ w1) | (w1 ^ w2) is 0 where the
// byte and the two after it are equal, and the lowest such byte is found exactly.
std::size_t triple_start(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (; n - i >= 10; i += 8) {
      std::uint64_t w0, w1, w2;
      std::memcpy(&w0, p + i, 8);
      std::memcpy(&w1, p + i + 1, 8);
      std::memcpy(&w2, p + i + 2, 8);
      const std::uint64_t z = (w0 ^ w1) | (w1 ^ w2);
      if (const std::uint64_t zero = (z - kOnes) & ~z & kHighs; zero != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(zero) / 8);
      }
    }
  }
  for (; n - i >= 3; ++i) {
    if (p[i] == p[i + 1] && p[i + 1] == p[i + 2]) return i;
  }
  return n;
}

// Copies `n` bytes, most of them a few: two overlapping words where a call to memcpy would
// cost more than the copy.
void copy_short(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// The pending equal bytes: three or more are a run of their own; fewer join the literal block.
// Invariant between calls: run_count_ >= 1 once any byte has come (0 right after a run of
// kMaxBlock), and the literal block never holds kMaxBlock bytes (a full one is written at
// once). A stretch of bytes equal to the pending ones is taken whole: each kMaxBlock of the
// count is a run as it completes, and the rest stays pending. Between stretches of three or
// more, every byte is literal: they are found first, and copied in one piece; the last one or
// two bytes stay pending, as the next call may make them a run.
bool RunLengthEncoder::write(std::span<const char> bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint8_t* const end = p + bytes.size();
  while (p != end) {
    if (run_count_ != 0 && *p == run_byte_) {
      const std::size_t same = equal_prefix(p, end, run_byte_);
      p += same;
      std::size_t count = run_count_ + same;
      for (; count >= kMaxBlock; count -= kMaxBlock) {
        run_count_ = kMaxBlock;
        put_literal();
        put_run();
      }
      run_count_ = count;
      continue;
    }
    put_pending();
    const std::size_t n = static_cast<std::size_t>(end - p);
    const std::size_t literal = triple_start(p, n);
    if (literal == n) {
      const std::size_t pending = n >= 2 && p[n - 1] == p[n - 2] ? 2 : 1;
      put_literals(p, n - pending);
      run_byte_ = p[n - 1];
      run_count_ = pending;
      return !failed_;
    }
    put_literals(p, literal);
    p += literal;
    run_byte_ = *p++;
    run_count_ = 1;
  }
  return !failed_;
}

void RunLengthEncoder::put_literals(const std::uint8_t* bytes, std::size_t n) {
  while (n != 0) {
    if (literal_count_ == 0) open_literal();
    const std::size_t k = std::min(n, kMaxBlock - literal_count_);
    copy_short(buffer_ + used_, bytes, k);
    used_ += k;
    literal_count_ += k;
    bytes += k;
    n -= k;
    if (literal_count_ == kMaxBlock) put_literal();
  }
}

void RunLengthEncoder::open_literal() {
  if (used_ + 1 + kMaxBlock > sizeof buffer_) flush();
  literal_at_ = used_++;
}

void RunLengthEncoder::put_pending() {
  if (run_count_ >= 3) {
    put_literal();
    put_run();
    return;
  }
  const std::uint8_t pending[2] = {run_byte_, run_byte_};
  put_literals(pending, run_count_);
  run_count_ = 0;
}

void RunLengthEncoder::put_literal() {
  if (literal_count_ == 0) return;
  buffer_[literal_at_] = static_cast<std::uint8_t>(literal_count_ - 1);
  literal_count_ = 0;
}

void RunLengthEncoder::put_run() {
  if (used_ + 2 > sizeof buffer_) flush();
  buffer_[used_] = static_cast<std::uint8_t>(257 - run_count_);
  buffer_[used_ + 1] = run_byte_;
  used_ += 2;
  run_count_ = 0;
}

void RunLengthEncoder::put(const std::uint8_t* bytes, std::size_t n) {
  if (used_ + n > sizeof buffer_) flush();
  std::memcpy(buffer_ + used_, bytes, n);
  used_ += n;
}

bool RunLengthEncoder::finish() {
  put_pending();
  put_literal();
  const std::uint8_t end = 128;
  put(&end, 1);
  flush();
  return !failed_;
}

void RunLengthEncoder::flush() {
  if (used_ != 0 && !failed_ && !out_.write({reinterpret_cast<const char*>(buffer_), used_})) {
    failed_ = true;
  }
  used_ = 0;
}

}  // namespace monops::codec
