// A page's size, lengths and fits read from their words, and the refusals of what is none.

#include "monops/pdf/page_text.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace monops::pdf {
namespace {

// Results are whole millionths of a point, so "1.123456" is exact and a seventh decimal is refused
// rather than rounded. A bare number means points, units match in either case, and a sign, an
// exponent or a space before the unit makes the whole word no length. 99999999999999 points would
// be about 1e20 millionths, past the 9.2e18 a signed 64-bit integer holds.
TEST(PageText, Lengths) {
  const struct {
    const char* text;
    std::optional<MicroPoints> want;
  } cases[] = {
      {"10", 10 * kPoint},
      {"10pt", 10 * kPoint},
      {"0.5in", 36 * kPoint},
      {"10mm", 28'346'456},  // 28.34645669...: toward zero
      {"25.4MM", 72 * kPoint},
      {".5", kPoint / 2},
      {"5.", 5 * kPoint},
      {"0", 0},
      {"1.123456", 1'123'456},
      {"1.1234567", std::nullopt},  // a seventh decimal
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"5cm", std::nullopt},
      {"5 mm", std::nullopt},
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"mm", std::nullopt},
      {"99999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_length(c.text), c.want) << c.text;
}

TEST(PageText, PageSizes) {
  using Sides = std::pair<MicroPoints, MicroPoints>;
  // A unit after the second number alone covers both sides, as in "8.5x11in", while
  // "8.5inx279.4mm" gives each side its own. Both limits are inclusive: 3 and 14400 points pass,
  // one millionth beyond either fails.
  const struct {
    const char* text;
    std::optional<Sides> want;
  } cases[] = {
      {"a4", Sides{595'275'590, 841'889'763}},
      {"A4", Sides{595'275'590, 841'889'763}},
      {"210x297mm", Sides{595'275'590, 841'889'763}},
      {"210mmx297mm", Sides{595'275'590, 841'889'763}},
      {"a3", Sides{841'889'763, 1'190'551'181}},
      {"a5", Sides{419'527'559, 595'275'590}},
      {"letter", Sides{612 * kPoint, 792 * kPoint}},
      {"8.5x11in", Sides{612 * kPoint, 792 * kPoint}},
      {"legal", Sides{612 * kPoint, 1008 * kPoint}},
      {"612x792", Sides{612 * kPoint, 792 * kPoint}},
      {"612X792pt", Sides{612 * kPoint, 792 * kPoint}},
      {"8.5inx279.4mm", Sides{612 * kPoint, 792 * kPoint}},
      {"3x14400", Sides{3 * kPoint, 14400 * kPoint}},
      {"2.999999x100", std::nullopt},  // below PDF's smallest page
      {"14400.000001x100", std::nullopt},
      {"200x0", std::nullopt},
      {"a7", std::nullopt},
      {"a4x", std::nullopt},
      {"x5", std::nullopt},
      {"5x", std::nullopt},
      {"5x5x5", std::nullopt},
      {"100x100cm", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_size(c.text), c.want) << c.text;
}

TEST(PageText, MarginsAndFits) {
  EXPECT_EQ(parse_margin("10mm"), 28'346'456);
  EXPECT_EQ(parse_margin("0"), 0);
  EXPECT_EQ(parse_margin("14400"), kLargestPageSide);
  // 200 * 72 = 14400 points, so the limit itself is accepted in either unit.
  EXPECT_EQ(parse_margin("200in"), kLargestPageSide);
  EXPECT_EQ(parse_margin("14400.000001"), std::nullopt);  // more than any page's side
  EXPECT_EQ(parse_margin("1cm"), std::nullopt);
  EXPECT_EQ(parse_margin("-1"), std::nullopt);
  EXPECT_EQ(parse_fit("shrink"), Fit::kShrink);
  EXPECT_EQ(parse_fit("into"), Fit::kInto);
  EXPECT_EQ(parse_fit("none"), Fit::kNone);
  // Fit words must match exactly, unlike units and page names, which ignore case.
  for (const char* text : {"Into", "inside", "", "into "}) {
    EXPECT_EQ(parse_fit(text), std::nullopt) << text;
  }
}

// The texts are compared whole, so any change of wording, or of the sizes and units they list, has
// to be made here too.
TEST(PageText, Refusals) {
  EXPECT_EQ(page_size_refusal("a7"),
            "Unknown page size 'a7' (a4, a3, a5, letter, legal or WIDTHxHEIGHT, each side a number "
            "of pt (the default), mm or in from 3 to 14400 points, as 210x297mm or 8.5x11in).");
  EXPECT_EQ(margin_refusal("1cm"),
            "Unknown margin '1cm' (a number of pt, the default, mm or in, as 10mm).");
  EXPECT_EQ(fit_refusal("inside"), "Unknown fit 'inside' (shrink, into or none).");
}

// The margin comes off both sides. At one millionth under 50 points, a 100-point width keeps two
// millionths, which still counts as room.
TEST(PageText, MarginLeavesRoom) {
  const PageSides page{100 * kPoint, 200 * kPoint};
  EXPECT_TRUE(margin_leaves_room(0, page));
  EXPECT_TRUE(margin_leaves_room(50 * kPoint - 1, page));
  EXPECT_FALSE(margin_leaves_room(50 * kPoint, page));  // the narrower side gone
  EXPECT_FALSE(margin_leaves_room(-1, page));
  // Doubling INT64_MAX overflows a signed integer, so the answer must not depend on computing
  // twice the margin.
  EXPECT_FALSE(margin_leaves_room(INT64_MAX, page));  // twice it would wrap
}

}  // namespace
}  // namespace monops::pdf
