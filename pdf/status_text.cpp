/*
 * Turns the too-large status into one sentence naming the input; every other code yields nullopt,
 * so a caller can look for words elsewhere.
 */
#include "pdf/status_text.hpp"

#include "io/words.hpp"

namespace monops::pdf {

std::optional<std::string> status_text(const io::Status& status, const io::MessageNames& names) {
  if (status.code != io::StatusCode::kDocumentTooLarge) return std::nullopt;
  return io::join({"The PDF document of '", names.input,
                   "' would pass 10^10 bytes, more than its cross-reference table can address: "
                   "it ends before this page."});
}

}  // namespace monops::pdf
