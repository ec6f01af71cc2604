/*
 * Writes framed log lines, each flushed at once, with control characters in the text replaced.
 */
#include "filter/filter_log.hpp"

namespace monops::filter {

std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and turn into '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return line;
}

FilterLog::FilterLog(io::TextWriter& err, std::string_view filter)
    : err_(err), frame_(": " + std::string(filter) + ": "), error_prefix_("ERROR" + frame_) {}

void FilterLog::line(std::string_view level, std::string_view text) {
  err_.put(level);
  err_.put(frame_);
  err_.put(one_line(text));
  err_.put("\n");
  err_.flush();
}

}  // namespace monops::filter
