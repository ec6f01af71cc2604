/*
 * Turns a status code and its numbers into a message. status_text picks the words by code and uses
 * only the status fields that belong to that code. For the four codes about where a page starts it
 * begins with page_of, and names_its_page lists the same four, so a new code of that kind belongs
 * in both.
 */
#include "pcx/status_text.hpp"

#include <string_view>

#include "io/words.hpp"

namespace monops::pcx {

namespace {

using io::join;

// Begins with a colon and ends the sentence, so it goes straight after the byte number.
constexpr std::string_view kReadAsItComes =
    ": input read as it comes (a pipe) cannot go back, so its pages must follow each other in "
    "the file; a file can be read in any order.";

std::string page_of(const io::Status& status, const io::MessageNames& names) {
  return join({"Page ", std::to_string(status.page), " of ", std::to_string(status.pages), " of '",
               names.input, "' starts at byte ", std::to_string(status.offset)});
}

}  // namespace

std::optional<std::string> status_text(const io::Status& status, const io::MessageNames& names) {
  using io::StatusCode;
  const auto n = [](std::uint16_t v) { return std::to_string(v); };
  switch (status.code) {
    case StatusCode::kShortHeader:
      return join({"Unable to read header for file '", names.input, "'."});
    case StatusCode::kNotMonochrome:
      return "Only able to read monochrome .PCX files.";
    case StatusCode::kWidthBeyondLine:
      return join({"Image width ", n(status.width), " does not fit in ", n(status.bytes_per_line),
                   " bytes per line."});
    case StatusCode::kZeroLengthLine:
    case StatusCode::kShortRow:
      // Intended: a line of no bytes is reported as the row it stops at, as a short one is.
      return join({"Unable to read row ", n(status.row), " of ", n(status.height), " from '",
                   names.input, "'."});
    case StatusCode::kDcxShortTable:
      return join({"The page table of DCX file '", names.input, "' ends before its last entry."});
    case StatusCode::kDcxNoPages:
      return join({"The page table of DCX file '", names.input, "' lists no page."});
    // What status.at means depends on the code: here it is the table's size, and in the next three
    // cases the input's size, the start of the page before, and the byte the input has already
    // reached.
    case StatusCode::kDcxPageInTable:
      return join({page_of(status, names), ", inside the page table (", std::to_string(status.at),
                   " bytes)."});
    case StatusCode::kDcxPagePastEnd:
      return join({page_of(status, names), ", too near the end of its ", std::to_string(status.at),
                   " bytes to hold a 128-byte header."});
    case StatusCode::kDcxOutOfOrder:
      return join({page_of(status, names), ", not after the page before it at byte ",
                   std::to_string(status.at), kReadAsItComes});
    case StatusCode::kDcxPageOverlap:
      return join({page_of(status, names), ", inside the page before it, which ends at byte ",
                   std::to_string(status.at), kReadAsItComes});
    // A code without a case gives no text, which the caller can tell from a message.
    default:
      return std::nullopt;
  }
}

// kShortHeader can carry a page number too, but its text does not print it, so it is not among
// these.
bool names_its_page(const io::Status& status) {
  using io::StatusCode;
  return status.code == StatusCode::kDcxPageInTable || status.code == StatusCode::kDcxPagePastEnd ||
         status.code == StatusCode::kDcxOutOfOrder || status.code == StatusCode::kDcxPageOverlap;
}

}  // namespace monops::pcx
