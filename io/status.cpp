#include "monops/io/status.hpp"

#include <cassert>
#include <initializer_list>

namespace monops::io {

namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

constexpr std::string_view kReadAsItComes =
    ": input read as it comes (a pipe) cannot go back, so its pages must follow each other in "
    "the file; a file can be read in any order.";

std::string page_of(const Status& status, const MessageNames& names) {
  return join({"Page ", std::to_string(status.page), " of ", std::to_string(status.pages),
               " of '", names.input, "' starts at byte ", std::to_string(status.offset)});
}

std::string image_text(const Status& status, const MessageNames& names) {
  const auto n = [](std::uint16_t v) { return std::to_string(v); };
  switch (status.code) {
    case StatusCode::kOk:
      break;
    case StatusCode::kInputCannotOpen:
      return join({"Unable to open '", names.input, "'"});
    case StatusCode::kWriteFailed:
      if (names.output.empty()) return "Error writing standard output";
      return join({"Error writing output file ", names.output});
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
    case StatusCode::kPrologCannotOpen:
      // Intended: no period, unlike the other messages; scripts match this exact text.
      return join({"Unable to open PostScript header file '", names.prolog, "'"});
    case StatusCode::kPrologReadError:
      return join({"Error reading PostScript header file '", names.prolog, "'."});
    case StatusCode::kPrologNoMarker:
      return join({"No %%BoundingBox line in PostScript header file '", names.prolog, "'."});
    case StatusCode::kDcxShortTable:
      return join({"The page table of DCX file '", names.input, "' ends before its last entry."});
    case StatusCode::kDcxNoPages:
      return join({"The page table of DCX file '", names.input, "' lists no page."});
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
    case StatusCode::kTempFileFailed:
      return join({"Unable to write a temporary file for '", names.input,
                   "' (in TMPDIR, else /tmp)."});
    case StatusCode::kDocumentTooLarge:
      return join({"The PDF document of '", names.input,
                   "' would pass 10^10 bytes, more than its cross-reference table can address: "
                   "it ends before this page."});
    case StatusCode::kPageRefused:
      return join({"Unable to print '", names.input, "'."});
  }
  assert(false && "no message for a success");
  return {};
}

}  // namespace

std::string message_text(const Status& status, const MessageNames& names) {
  std::string text = image_text(status, names);
  // A page's own failure: the usual words, naming the page.
  const bool placed = status.code == StatusCode::kDcxPageInTable ||
                      status.code == StatusCode::kDcxPagePastEnd ||
                      status.code == StatusCode::kDcxOutOfOrder ||
                      status.code == StatusCode::kDcxPageOverlap;
  if (status.pages != 0 && !placed) {
    if (text.ends_with('.')) text.pop_back();
    text += join({" (page ", std::to_string(status.page), " of ", std::to_string(status.pages),
                  ")."});
  }
  return text;
}

}  // namespace monops::io
