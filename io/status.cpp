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

}  // namespace

std::string message_text(const Status& status, const MessageNames& names) {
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
  }
  assert(false && "no message for a success");
  return {};
}

}  // namespace monops::io
