#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "monops/io/byte_source.hpp"

namespace monops::io {

// Reads a text file the way text files were stored on DOS: every carriage return is dropped,
// wherever it stands, and a run of Ctrl-Z bytes that reaches the end of the file is not part of
// the text. A Ctrl-Z with any other byte after it (even a carriage return) is an ordinary
// character. Constant memory, however long the lines or the Ctrl-Z runs.
class TextReader {
 public:
  explicit TextReader(ByteSource& source) : source_(source) {}

  // The next character, or -1 at the end of the text (or after a read error).
  int get();

  // Reads the rest of the current line, up to and including its line feed, but at most
  // `out.size()` characters. Returns how many were stored; 0 at the end of the text or after
  // a read error.
  [[nodiscard]] std::size_t read_piece(std::span<char> out);

  // Whether the text ended because reading failed.
  bool failed() const { return source_.failed(); }

 private:
  ByteSource& source_;
  std::uint64_t pending_ctrl_z_ = 0;  // Ctrl-Z characters known to be text, not yet returned
  int lookahead_ = -1;                // the byte that ended such a run, not yet returned
};

}  // namespace monops::io
