#include "monops/pdf/page_text.hpp"

#include <array>
#include <cstdint>

namespace monops::pdf {

namespace {

// Lengths in millionths of a point need up to 2^76 before the division (a number below 10^13
// times 720 x 10^6).
__extension__ typedef __int128 Wide;

// Millionths of a point in `numerator` / `denominator` of a unit.
struct Unit {
  std::string_view name;
  std::int64_t numerator;
  std::int64_t denominator;
};
constexpr std::array<Unit, 3> kUnits = {{
    {"pt", 1'000'000, 1},
    {"in", 72'000'000, 1},
    {"mm", 720'000'000, 254},  // 72 / 25.4 points
}};

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

const Unit* unit_named(std::string_view name) {
  for (const Unit& unit : kUnits) {
    if (same_letters(name, unit.name)) return &unit;
  }
  return nullptr;
}

// Where the number at the start of `text` ends: digits, then a point and digits.
std::size_t number_end(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  return i;
}

// `number` (digits, at most six decimals) of `unit`, in millionths rounded toward zero; none
// when it is no such number or passes 10^12 units.
std::optional<MicroPoints> measure(std::string_view number, const Unit& unit) {
  Wide mantissa = 0;
  std::int64_t scale = 1;
  bool digits = false;
  bool decimals = false;
  int whole_digits = 0;
  for (const char c : number) {
    if (c == '.') {
      if (decimals) return std::nullopt;
      decimals = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    if (decimals) {
      if (scale == 1'000'000) return std::nullopt;  // a seventh decimal
      scale *= 10;
    } else if (mantissa != 0 && ++whole_digits > 12) {
      return std::nullopt;
    }
    mantissa = mantissa * 10 + (c - '0');
  }
  if (!digits) return std::nullopt;
  return static_cast<MicroPoints>(mantissa * unit.numerator / (Wide{scale} * unit.denominator));
}

// `text` split into its number and the unit after it (empty when none).
std::pair<std::string_view, std::string_view> split_unit(std::string_view text) {
  const std::size_t end = number_end(text);
  return {text.substr(0, end), text.substr(end)};
}

std::optional<MicroPoints> page_side(std::string_view number, std::string_view unit) {
  const Unit* u = unit_named(unit);
  if (u == nullptr) return std::nullopt;
  const std::optional<MicroPoints> side = measure(number, *u);
  if (!side || *side < kSmallestPageSide || *side > kLargestPageSide) return std::nullopt;
  return side;
}

struct NamedSize {
  std::string_view name;
  std::string_view size;
};
constexpr std::array<NamedSize, 5> kNamedSizes = {{
    {"a4", "210x297mm"},
    {"a3", "297x420mm"},
    {"a5", "148x210mm"},
    {"letter", "8.5x11in"},
    {"legal", "8.5x14in"},
}};

constexpr std::string_view kPageSizeWords =
    "a4, a3, a5, letter, legal or WIDTHxHEIGHT, each side a number of pt (the default), mm or "
    "in from 3 to 14400 points, as 210x297mm or 8.5x11in";

}  // namespace

std::optional<MicroPoints> parse_length(std::string_view text, std::string_view default_unit) {
  const auto [number, unit] = split_unit(text);
  const Unit* u = unit_named(unit.empty() ? default_unit : unit);
  if (u == nullptr) return std::nullopt;
  return measure(number, *u);
}

std::optional<PageSides> parse_page_size(std::string_view text) {
  for (const NamedSize& named : kNamedSizes) {
    if (same_letters(text, named.name)) return parse_page_size(named.size);
  }
  const auto [width, rest] = split_unit(text);
  const std::size_t cross = rest.find_first_of("xX");
  if (cross == std::string_view::npos) return std::nullopt;
  const std::string_view width_unit = rest.substr(0, cross);
  const auto [height, height_unit] = split_unit(rest.substr(cross + 1));
  const std::string_view across_unit =
      !width_unit.empty() ? width_unit : !height_unit.empty() ? height_unit : "pt";
  const auto w = page_side(width, across_unit);
  const auto h = page_side(height, height_unit.empty() ? std::string_view("pt") : height_unit);
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

std::optional<MicroPoints> parse_margin(std::string_view text) {
  const std::optional<MicroPoints> length = parse_length(text);
  if (!length || *length > kLargestPageSide) return std::nullopt;
  return length;
}

std::optional<Fit> parse_fit(std::string_view text) {
  if (text == "shrink") return Fit::kShrink;
  if (text == "into") return Fit::kInto;
  if (text == "none") return Fit::kNone;
  return std::nullopt;
}

std::string page_size_refusal(std::string_view text) {
  return "Unknown page size '" + std::string(text) + "' (" + std::string(kPageSizeWords) + ").";
}

std::string margin_refusal(std::string_view text) {
  return "Unknown margin '" + std::string(text) +
         "' (a number of pt, the default, mm or in, as 10mm).";
}

std::string fit_refusal(std::string_view text) {
  return "Unknown fit '" + std::string(text) + "' (shrink, into or none).";
}

bool margin_leaves_room(MicroPoints margin, const PageSides& sides) {
  // A margin beyond the largest side leaves no room on any page (and 2 x margin cannot wrap).
  if (margin < 0 || margin > kLargestPageSide) return false;
  return 2 * margin < sides.first && 2 * margin < sides.second;
}

}  // namespace monops::pdf
