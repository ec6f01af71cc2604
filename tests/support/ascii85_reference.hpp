#pragma once

// A plain ASCII85 decoder written from the format's rules, one character at a time, and a check
// of how the text is laid out in a job (tests and fuzzing; header-only).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monops::test {

// The bytes of ASCII85 `text` up to its "~>", white space skipped. None, with the reason in
// `error`, for a character outside the alphabet, a 'z' inside a group, a group whose value
// passes 2^32 - 1, a last group of one character, or a missing "~>". `rest` receives what
// follows the mark.
inline std::optional<std::vector<std::uint8_t>> decode_ascii85(std::string_view text,
                                                               std::string& error,
                                                               std::string_view* rest = nullptr) {
  std::vector<std::uint8_t> out;
  std::uint64_t value = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') continue;
    if (c == '~') {
      if (i + 1 >= text.size() || text[i + 1] != '>') {
        error = "'~' without '>'";
        return std::nullopt;
      }
      if (count == 1) {
        error = "a last group of one character";
        return std::nullopt;
      }
      if (count > 1) {
        for (int k = count; k < 5; ++k) value = value * 85 + 84;
        for (int k = 0; k < count - 1; ++k) {
          out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * k)));
        }
      }
      if (rest != nullptr) *rest = text.substr(i + 2);
      return out;
    }
    if (c == 'z') {
      if (count != 0) {
        error = "'z' inside a group";
        return std::nullopt;
      }
      out.insert(out.end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') {
      error = std::string("character outside the alphabet: ") + c;
      return std::nullopt;
    }
    value = value * 85 + static_cast<std::uint64_t>(c - '!');
    if (++count == 5) {
      if (value > 0xFFFFFFFFu) {
        error = "a group past 2^32 - 1";
        return std::nullopt;
      }
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * k)));
      value = 0;
      count = 0;
    }
  }
  error = "no ~>";
  return std::nullopt;
}

// Empty when every line of `text` ends with `line_end` (the last one included), holds at most
// `max_length` characters and does not begin with '%'; otherwise the first line that breaks
// a rule and how.
inline std::string check_ascii85_lines(std::string_view text, std::string_view line_end,
                                       std::size_t max_length) {
  std::size_t line = 1;
  while (!text.empty()) {
    const std::size_t end = text.find(line_end);
    if (end == std::string_view::npos) return "line " + std::to_string(line) + " has no line end";
    const std::string_view body = text.substr(0, end);
    if (body.size() > max_length) {
      return "line " + std::to_string(line) + " holds " + std::to_string(body.size()) +
             " characters";
    }
    if (!body.empty() && body[0] == '%') return "line " + std::to_string(line) + " begins with %";
    if (line_end == "\n" && body.find('\r') != std::string_view::npos) {
      return "line " + std::to_string(line) + " holds a CR";
    }
    if (line_end == "\r\n" && body.find('\n') != std::string_view::npos) {
      return "line " + std::to_string(line) + " holds a lone LF";
    }
    text.remove_prefix(end + line_end.size());
    ++line;
  }
  return {};
}

}  // namespace monops::test
