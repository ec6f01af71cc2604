/*
 * Runs a table of texts through parse_value, pinning down leading whitespace, one optional sign,
 * the stop at the first non-digit, and wraparound to signed 16 bits.
 */
#include <gtest/gtest.h>

#include "cli/options.hpp"

namespace monops::cli {
namespace {

TEST(ParseValue, FollowsTheNumberRules) {
  struct Case {
    const char* text;
    std::int16_t want;
  };
  // Out-of-range rows wrap: 123456 leaves 57920 modulo 65536, which is -7616 as a signed 16-bit
  // value.
  constexpr Case kCases[] = {
      {"72", 72},          {"+72", 72},        {"-72", -72},        {"", 0},
      {"12abc", 12},       {"abc", 0},         {"- 5", 0},          {"+", 0},
      {" \t\n\v\f\r42", 42}, {"4 2", 4},       {"32767", 32767},    {"32768", -32768},
      {"65535", -1},       {"65536", 0},       {"65537", 1},        {"-32768", -32768},
      {"-65535", 1},       {"123456", -7616},  {"--5", 0},          {"+-5", 0},
      {"0072", 72},        {"99999999999999999999", -1},  // 10^20 - 1 is 65535 modulo 65536
  };
  for (const Case& c : kCases) {
    // A failed EXPECT_EQ shows the expression c.text, not its contents, so the trace identifies
    // the row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_value(c.text), c.want);
  }
}

}  // namespace
}  // namespace monops::cli
