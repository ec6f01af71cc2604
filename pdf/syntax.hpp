#pragma once

// The pieces of PDF syntax the document writer writes: numbers, text strings, dates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monops/pdf/document.hpp"

namespace monops::pdf {

// `value` millionths as a PDF number: its integer part and up to six decimals, trailing
// zeros left out ("612", "-0.5", "609.882353").
std::string number(MicroPoints value);

// `bytes` as a PDF text string that no bytes can break: printable ASCII as a literal string
// with its parentheses and backslashes escaped; anything else as UTF-16BE with its byte order
// mark, in hexadecimal, read as UTF-8 where it is, each other byte taken as Latin-1.
std::string text_string(std::string_view bytes);

// `seconds` since 1970-01-01 00:00 UTC as a PDF date string, "(D:YYYYMMDDHHmmSSZ)"; none for
// a time before year 0 or after year 9999.
std::optional<std::string> date_string(std::int64_t seconds);

}  // namespace monops::pdf
