#pragma once

// Run-length data as a PostScript RunLengthDecode filter reads it: a length byte n of 0 to 127
// followed by n + 1 bytes taken as they are, or 257 - n (n from 129 to 255) copies of the one
// byte that follows, and 128 at the end.

#include <cstddef>
#include <cstdint>
#include <span>

#include "monops/io/text_writer.hpp"

namespace monops::codec {

// Takes bytes as a Sink and writes their coding to `out`. Only runs of three or more equal
// bytes are coded as runs, so that a run never costs more than the bytes it stands for, and
// n bytes never take more than max_run_length_size(n).
class RunLengthEncoder final : public io::Sink {
 public:
  explicit RunLengthEncoder(io::Sink& out) : out_(out) {}
  RunLengthEncoder(const RunLengthEncoder&) = delete;
  RunLengthEncoder& operator=(const RunLengthEncoder&) = delete;

  // Codes `bytes`; false once a write to `out` has failed (output then stops).
  bool write(std::span<const char> bytes) override;
  // Codes the bytes still held, writes the end-of-data byte and hands everything to `out`.
  [[nodiscard]] bool finish();

 private:
  static constexpr std::size_t kMaxBlock = 128;  // bytes a length byte can stand for

  // The pending equal bytes: a run of their own when three or more, else into the literal.
  void put_pending();
  void put_literal();
  // Adds `n` bytes to the literal block, closing it each time it is full.
  void put_literals(const std::uint8_t* bytes, std::size_t n);
  // Starts a literal block in the buffer: a place for its length byte, with room behind it
  // for a whole block, so that a block is never split by a flush.
  void open_literal();
  void put_run();
  void put(const std::uint8_t* bytes, std::size_t n);
  void flush();

  io::Sink& out_;
  // The literal block being gathered, in place in the buffer: its length byte at
  // `literal_at_` (written when the block closes), its bytes after it; then at most the two
  // bytes that may begin a run. Runs and the end byte come only while no block is open, so a
  // flush never comes while one is.
  std::size_t literal_at_ = 0;
  std::size_t literal_count_ = 0;
  std::uint8_t run_byte_ = 0;
  std::size_t run_count_ = 0;  // equal bytes at the end of the input so far (not in literal_)
  std::uint8_t buffer_[4096];
  std::size_t used_ = 0;
  bool failed_ = false;
};

// The most bytes RunLengthEncoder writes for `n` bytes of input, end-of-data byte included.
constexpr std::uint64_t max_run_length_size(std::uint64_t n) { return n + n / 128 + 2; }

}  // namespace monops::codec
