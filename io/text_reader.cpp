/*
 * Filters a byte source into DOS text one character at a time; lines are cut from that filtered
 * stream.
 */
#include "io/text_reader.hpp"

namespace monops::io {

namespace {
constexpr int kCtrlZ = 0x1A;
}

int TextReader::get() {
  for (;;) {
    if (pending_ctrl_z_ != 0) {
      --pending_ctrl_z_;
      return kCtrlZ;
    }
    int c = lookahead_;
    lookahead_ = -1;
    if (c < 0) c = source_.next();
    if (c == '\r') continue;
    if (c != kCtrlZ) return c;

    // A Ctrl-Z run: text only if some byte follows it.
    std::uint64_t run = 1;
    while ((c = source_.next()) == kCtrlZ) ++run;
    if (c < 0) return -1;
    lookahead_ = c;
    // For three Ctrl-Z and an 'A', one is returned now, two stay pending, and 'A' follows from
    // lookahead_.
    pending_ctrl_z_ = run - 1;
    return kCtrlZ;
  }
}

std::size_t TextReader::read_piece(std::span<char> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    const int c = get();
    if (c < 0) break;
    out[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return source_.failed() ? 0 : n;
}

}  // namespace monops::io
