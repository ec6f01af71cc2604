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

// The code points of `bytes`: UTF-8 where it is well formed, any other byte as Latin-1.
std::u32string code_points(std::string_view bytes);

// `points` as a PDF text string: a literal string in PDFDocEncoding where every code point has
// a code there (printable ASCII as it is, its parentheses and backslashes escaped, any other
// code as an octal escape), else UTF-16BE with its byte order mark, in hexadecimal.
std::string text_string(std::u32string_view points);

// The bytes of the string text_string(points) stands for: PDFDocEncoding's one a code point,
// or UTF-16BE's two a unit and two for the mark.
std::size_t text_string_bytes(std::u32string_view points);

// `points` with every code point that XML 1.0 cannot hold (the controls but tab, line feed
// and carriage return; U+FFFE, U+FFFF; surrogates) replaced by U+FFFD: what a PDF/A document's
// metadata, said alike in its information dictionary and its XMP, can say.
std::u32string xml_characters(std::u32string points);

// `seconds` since 1970-01-01 00:00 UTC as a PDF date string, "(D:YYYYMMDDHHmmSSZ)"; none for
// a time before year 0 or after year 9999.
std::optional<std::string> date_string(std::int64_t seconds);

// The same instant as an XMP date, "YYYY-MM-DDTHH:mm:SSZ"; none where date_string() has none.
std::optional<std::string> xmp_date(std::int64_t seconds);

}  // namespace monops::pdf
