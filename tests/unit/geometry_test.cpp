#include <gtest/gtest.h>

#include "postscript/arith.hpp"
#include "postscript/geometry.hpp"

namespace monops::postscript {
namespace {

TEST(Arith, WrapsAtFixedWidths) {
  EXPECT_EQ(low16(32767), 32767);
  EXPECT_EQ(low16(32768), -32768);
  EXPECT_EQ(low16(65535), -1);
  EXPECT_EQ(low16(65536), 0);
  EXPECT_EQ(low16(-1), -1);
  EXPECT_EQ(add32(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(mul32(65535, 65535), -131071);  // 4294836225 - 2^32
  EXPECT_EQ(mul32(-32768, -32768), 1 << 30);
  EXPECT_EQ(as_signed16(40000), -25536);
}

TEST(AutoScaled, TruncatesTowardZeroAndKeepsSixteenBits) {
  struct Case {
    std::int16_t scale, res;
    std::uint16_t dpi;
    std::int16_t want;
  };
  constexpr Case kCases[] = {
      {100, 300, 75, 400},     {100, 300, 72, 416},      {-100, 300, 72, -416},
      {100, 300, 0, 100},      {100, 300, 65535, 0},     {100, 300, 40000, 0},
      {32767, 32767, 1, 1},    // 1073676289 keeps its low 16 bits
      {-32768, 32767, 1, -32768},
      {100, 600, 1, -5536},    // 60000 turns negative
      {100, -300, 7, -4285},   // -30000 / 7 = -4285.7 toward zero
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.res << " " << c.dpi);
    EXPECT_EQ(auto_scaled(c.scale, c.res, c.dpi), c.want);
  }
}

TEST(BoundingBox, ThirtyTwoBitCornerArithmetic) {
  struct Case {
    std::uint16_t width, height;
    std::int16_t x, y, scx, scy, scg;
    std::int32_t right, top;
  };
  constexpr Case kCases[] = {
      {800, 600, 72, 36, 100, 100, 100, 872, 636},
      {801, 1, 0, 0, 33, 100, 100, 264, 1},
      {801, 1, 0, 0, -33, 100, 100, -264, 1},
      {12, 2, 72, 72, 100, 100, 100, 84, 74},
      {65535, 65535, 0, 0, 32767, 32767, 32767, -107361, -107361},  // products wrap first
      {0, 0, -5, -7, 100, 100, 100, -5, -7},
      {10, 10, 32767, 32767, 100, 100, 100, 32777, 32777},    // the corner sum is 32-bit
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    OptionRecord o;
    o.x = c.x;
    o.y = c.y;
    o.scx = c.scx;
    o.scy = c.scy;
    o.scg = c.scg;
    const BoundingBox box = bounding_box(c.width, c.height, o);
    EXPECT_EQ(box.left, c.x);
    EXPECT_EQ(box.bottom, c.y);
    EXPECT_EQ(box.right, c.right);
    EXPECT_EQ(box.top, c.top);
  }
}

}  // namespace
}  // namespace monops::postscript
