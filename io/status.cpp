/*
 * Puts the stream layer's own failures into words and, separately, works the page number into a
 * finished message, whichever layer worded it.
 */
#include "io/status_text.hpp"
#include "io/words.hpp"

namespace monops::io {

std::optional<std::string> status_text(const Status& status, const MessageNames& names) {
  switch (status.code) {
    case StatusCode::kInputCannotOpen:
      return join({"Unable to open '", names.input, "'"});
    case StatusCode::kWriteFailed:
      if (names.output.empty()) return "Error writing standard output";
      return join({"Error writing output file ", names.output});
    case StatusCode::kTempFileFailed:
      return join(
          {"Unable to write a temporary file for '", names.input, "' (in TMPDIR, else /tmp)."});
    default:
      return std::nullopt;
  }
}

std::string page_named(std::string text, const Status& status) {
  if (status.pages == 0) return text;
  // The full stop moves behind the page: "Bad data." on page 2 of 3 becomes "Bad data (page 2 of
  // 3).".
  if (text.ends_with('.')) text.pop_back();
  return join(
      {text, " (page ", std::to_string(status.page), " of ", std::to_string(status.pages), ")."});
}

}  // namespace monops::io
