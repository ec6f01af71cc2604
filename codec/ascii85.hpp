#pragma once

// ASCII base-85 text of binary data, as a PostScript ASCII85Decode filter reads it, laid out
// to travel inside a print job: lines of at most kLineLength characters, none of which begins
// with '%' (a print spooler takes such a line for a comment), and the end-of-data mark "~>"
// after the last group.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "monops/io/text_writer.hpp"

namespace monops::codec {

// Takes bytes as a Sink, so that another encoder can write into it, and writes the text to
// `out` in blocks of kBufferSize characters. Each group of four bytes becomes five characters,
// or 'z' when all four are 0; the last one to three bytes become two to four characters. A line
// whose first character would be '%' starts with a space instead, which the decoder skips. The
// text starts where a line starts, and its last line ends with `line_end`.
class Ascii85Encoder final : public io::Sink {
 public:
  static constexpr std::size_t kLineLength = 75;
  static constexpr std::size_t kBufferSize = 4096;

  // `line_end` is "\n" or "\r\n", as the rest of the job ends its lines.
  explicit Ascii85Encoder(io::Sink& out, std::string_view line_end = "\n");
  Ascii85Encoder(const Ascii85Encoder&) = delete;
  Ascii85Encoder& operator=(const Ascii85Encoder&) = delete;

  // Encodes `bytes`; false once a write to `out` has failed (output then stops).
  bool write(std::span<const char> bytes) override;

  // Encodes the bytes of a last, partial group, writes "~>" and the line end, and hands every
  // character still held to `out`. False when any write to `out` failed.
  [[nodiscard]] bool finish();

 private:
  void group(std::uint32_t value);
  void emit(const char* chars, std::size_t n);
  void flush();

  io::Sink& out_;
  std::string line_end_;
  std::uint32_t held_ = 0;  // the bytes of a group not yet complete, the latest lowest
  std::size_t held_count_ = 0;
  std::size_t column_ = 0;  // characters on the current line
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// The length of the text an Ascii85Encoder makes of the same bytes, counted without making
// it: five characters a group ('z' one), the line ends, and the space before a line that
// would start with '%' (the digits are worked out only for a group that meets a line's
// start). Counting costs a fraction of encoding, so that data can be kept as bytes and
// encoded only once chosen.
class Ascii85Counter final : public io::Sink {
 public:
  explicit Ascii85Counter(std::string_view line_end = "\n") : line_end_(line_end.size()) {}

  bool write(std::span<const char> bytes) override;
  // The characters of the groups complete so far.
  std::uint64_t size() const { return count_; }
  // The length of the whole text, were the bytes so far all of them (what the encoder's
  // finish() makes of them).
  std::uint64_t finished_size() const;

 private:
  void group(std::uint32_t value);
  void emit(const char* chars, std::size_t n);

  std::size_t line_end_;
  std::uint64_t count_ = 0;
  std::uint32_t held_ = 0;
  std::size_t held_count_ = 0;
  std::size_t column_ = 0;
};

}  // namespace monops::codec
