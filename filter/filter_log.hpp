#pragma once

// The log of a CUPS filter: every line it writes to standard error has one frame,
// "LEVEL: filter: text", which cupsd reads as the line's level and puts in its error log.

#include <string>
#include <string_view>

#include "monops/io/text_writer.hpp"

namespace monops::filter {

// A text as one log line of its own: cupsd reads every line a filter writes and takes some
// ("ATTR:", "PPD:", "STATE:") as requests, so a line break or other control character in a
// job's title or options never reaches it as such.
std::string one_line(std::string_view text);

class FilterLog {
 public:
  // The log of the filter called `filter` ("pcxtops"), on `err`.
  FilterLog(io::TextWriter& err, std::string_view filter);

  // Writes "LEVEL: filter: text" and a line feed, the text made one line, at once.
  void line(std::string_view level, std::string_view text);

  // "ERROR: filter: ", for the messages of a conversion, written through the console.
  std::string_view error_prefix() const { return error_prefix_; }

 private:
  io::TextWriter& err_;
  std::string frame_;         // ": filter: "
  std::string error_prefix_;  // "ERROR: filter: "
};

}  // namespace monops::filter
