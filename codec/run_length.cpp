#include "codec/run_length.hpp"

#include <cstring>

namespace monops::codec {

// The pending equal bytes: three or more are a run of their own; fewer join the literal block.
// Invariant between calls: run_count_ >= 1 once any byte has come, and the literal block never
// holds kMaxBlock bytes (a full one is written at once).
bool RunLengthEncoder::write(std::span<const char> bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (run_count_ != 0 && byte == run_byte_) {
      if (++run_count_ == kMaxBlock) {
        put_literal();
        put_run();
      }
      continue;
    }
    put_pending();
    run_byte_ = byte;
    run_count_ = 1;
  }
  return !failed_;
}

void RunLengthEncoder::put_pending() {
  if (run_count_ >= 3) {
    put_literal();
    put_run();
    return;
  }
  for (; run_count_ != 0; --run_count_) {
    literal_[literal_count_++] = run_byte_;
    if (literal_count_ == kMaxBlock) put_literal();
  }
}

void RunLengthEncoder::put_literal() {
  if (literal_count_ == 0) return;
  const auto length = static_cast<std::uint8_t>(literal_count_ - 1);
  put(&length, 1);
  put(literal_, literal_count_);
  literal_count_ = 0;
}

void RunLengthEncoder::put_run() {
  const std::uint8_t code[2] = {static_cast<std::uint8_t>(257 - run_count_), run_byte_};
  put(code, 2);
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
