#include "pdf/syntax.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

namespace monops::pdf {

MicroPoints micro_points(double points) {
  return static_cast<MicroPoints>(std::llround(points * static_cast<double>(kPoint)));
}

std::string number(MicroPoints value) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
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

// The code points of `bytes`: UTF-8 where it is well formed, any other byte as Latin-1.
std::vector<char32_t> code_points(std::string_view bytes) {
  std::vector<char32_t> points;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t lead = at(i);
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
    if (good) {
      points.push_back(point);
      i += length;
    } else {
      points.push_back(lead);
      i += 1;
    }
  }
  return points;
}

void put_hex16(std::string& text, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xFu];
}

}  // namespace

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
  std::string text = "<FEFF";
  for (const char32_t point : code_points(bytes)) {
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

std::optional<std::string> date_string(std::int64_t seconds) {
  // Days from 1970-01-01 to the civil date (proleptic Gregorian), by whole eras of 400 years.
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
  char text[64];
  std::snprintf(text, sizeof text, "(D:%04d%02d%02d%02d%02d%02dZ)", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return std::string(text);
}

}  // namespace monops::pdf
