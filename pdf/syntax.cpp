#include "pdf/syntax.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace monops::pdf {

MicroPoints micro_points(double points) {
  return static_cast<MicroPoints>(std::llround(points * static_cast<double>(kPoint)));
}

std::string number(MicroPoints value) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::uint64_t whole = magnitude / kPoint;
  std::uint64_t fraction = magnitude % kPoint;
  std::string text = negative ? "-" : "";
  text += std::to_string(whole);
  if (fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(fraction));
    std::string_view decimals(digits, 6);
    while (decimals.back() == '0') decimals.remove_suffix(1);
    text += '.';
    text += decimals;
  }
  return text;
}

namespace {

// The UTF-8 sequence at `i` of `bytes`: its code point and length, or a length of 0 where it
// is not well formed (cut short, overlong, a surrogate, beyond U+10FFFF).
struct Utf8Char {
  char32_t point = 0;
  std::size_t length = 0;
};

Utf8Char utf8_at(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = at(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07u, least = 0x10000;
  }
  bool good = length != 0 && i + length <= bytes.size();
  for (std::size_t k = 1; good && k < length; ++k) {
    good = (at(i + k) & 0xC0u) == 0x80u;
    point = (point << 6) | (at(i + k) & 0x3Fu);
  }
  good = good && point >= least && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
  if (!good) return {};
  return {point, length};
}

void put_hex16(std::string& text, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xFu];
}

// The code points of PDFDocEncoding's codes 0x18 to 0x1F and 0x80 to 0xA0 (ISO 32000-1,
// Annex D, Table D.2), the codes where it is not Latin-1; 0 where a code has no character.
constexpr char32_t kLowCodes[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char32_t kHighCodes[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

// The PDFDocEncoding code of `point`, or none. Only the codes every reader reads alike: tab,
// line feed and carriage return among the controls, not 0x7F, 0x9F nor 0xAD, which the
// standard leaves without a character.
std::optional<std::uint8_t> pdf_doc_code(char32_t point) {
  if (point == 0x09 || point == 0x0A || point == 0x0D) return static_cast<std::uint8_t>(point);
  if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA1 && point <= 0xFF && point != 0xAD)) {
    return static_cast<std::uint8_t>(point);
  }
  if (point == 0) return std::nullopt;
  for (std::uint8_t i = 0; i < 8; ++i) {
    if (kLowCodes[i] == point) return static_cast<std::uint8_t>(0x18 + i);
  }
  for (std::uint8_t i = 0; i < 33; ++i) {
    if (kHighCodes[i] == point) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

bool all_in_pdf_doc(std::u32string_view points) {
  for (const char32_t point : points) {
    if (!pdf_doc_code(point)) return false;
  }
  return true;
}

std::string utf16_string(std::u32string_view points) {
  std::string text = "<FEFF";
  for (const char32_t point : points) {
    if (point < 0x10000) {
      put_hex16(text, point);
    } else {
      const std::uint32_t v = point - 0x10000;
      put_hex16(text, 0xD800u + (v >> 10));
      put_hex16(text, 0xDC00u + (v & 0x3FFu));
    }
  }
  return text + ">";
}

}  // namespace

std::u32string code_points(std::string_view bytes) {
  std::u32string points;
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char c = utf8_at(bytes, i);
    if (c.length != 0) {
      points += c.point;
      i += c.length;
    } else {
      points += static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i]));
      i += 1;
    }
  }
  return points;
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_at(bytes, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string text_string(std::string_view bytes) {
  bool printable = true;
  for (const char c : bytes) printable = printable && c >= 0x20 && c <= 0x7E;
  if (printable) {
    std::string text = "(";
    for (const char c : bytes) {
      if (c == '(' || c == ')' || c == '\\') text += '\\';
      text += c;
    }
    return text + ")";
  }
  return utf16_string(code_points(bytes));
}

std::string text_string(std::u32string_view points) {
  if (!all_in_pdf_doc(points)) return utf16_string(points);
  std::string text = "(";
  for (const char32_t point : points) {
    const std::uint8_t code = *pdf_doc_code(point);
    if (code == '(' || code == ')' || code == '\\') {
      text += '\\';
      text += static_cast<char>(code);
    } else if (code >= 0x20 && code <= 0x7E) {
      text += static_cast<char>(code);
    } else {
      // Octal: a reader keeps no line end of a literal string as it stands.
      text += '\\';
      text += static_cast<char>('0' + (code >> 6));
      text += static_cast<char>('0' + (code >> 3 & 7));
      text += static_cast<char>('0' + (code & 7));
    }
  }
  return text + ")";
}

std::size_t text_string_bytes(std::u32string_view points) {
  if (all_in_pdf_doc(points)) return points.size();
  std::size_t bytes = 2;
  for (const char32_t point : points) bytes += point < 0x10000 ? 2 : 4;
  return bytes;
}

std::u32string xml_characters(std::u32string points) {
  for (char32_t& point : points) {
    const bool control = point < 0x20 && point != 0x09 && point != 0x0A && point != 0x0D;
    if (control || point == 0xFFFE || point == 0xFFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      point = 0xFFFD;
    }
  }
  return points;
}

namespace {

struct Civil {
  int year, month, day, hour, minute, second;
};

// `seconds` since 1970-01-01 00:00 UTC as a civil date and time (proleptic Gregorian), for
// years 0 to 9999 only.
std::optional<Civil> civil(std::int64_t seconds) {
  // Days from 1970-01-01 to the civil date, by whole eras of 400 years.
  constexpr std::int64_t kDay = 86400;
  constexpr std::int64_t kMin = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kMax = 253402300799;  // 9999-12-31T23:59:59Z
  if (seconds < kMin || seconds > kMax) return std::nullopt;
  std::int64_t days = seconds / kDay;
  std::int64_t rest = seconds % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return Civil{static_cast<int>(year),        static_cast<int>(month),
               static_cast<int>(day),         static_cast<int>(rest / 3600),
               static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

}  // namespace

std::optional<std::string> date_string(std::int64_t seconds) {
  const std::optional<Civil> c = civil(seconds);
  if (!c) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "(D:%04d%02d%02d%02d%02d%02dZ)", c->year, c->month, c->day,
                c->hour, c->minute, c->second);
  return std::string(text);
}

std::optional<std::string> xmp_date(std::int64_t seconds) {
  const std::optional<Civil> c = civil(seconds);
  if (!c) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", c->year, c->month, c->day,
                c->hour, c->minute, c->second);
  return std::string(text);
}

}  // namespace monops::pdf
