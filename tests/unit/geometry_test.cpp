#include <gtest/gtest.h>

#include "cli/layout.hpp"
#include "postscript/arith.hpp"

namespace monops::cli {

using postscript::as_signed16;
using postscript::BoundingBox;
using postscript::low16;
namespace {

TEST(Arith, WrapsAtFixedWidths) {
  EXPECT_EQ(low16(32767), 32767);
  EXPECT_EQ(low16(32768), -32768);
  EXPECT_EQ(low16(65535), -1);
  EXPECT_EQ(low16(65536), 0);
  EXPECT_EQ(low16(-1), -1);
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

// The box encloses what the prolog draws: width x 72 x scx x scg / (res x 10000) points from
// x (72 dpi when res is 0), mirrored by a negative size, rounded outward to whole points.
TEST(BoundingBox, EnclosesTheDrawnImageInPoints) {
  struct Case {
    std::uint16_t width, height;
    std::int16_t x, y, scx, scy, scg, res;
    BoundingBox want;
  };
  constexpr Case kCases[] = {
      {800, 600, 72, 36, 100, 100, 100, 300, {72, 36, 264, 180}},   // exact: 192 x 144 pt
      {801, 1, 0, 0, 33, 100, 100, 300, {0, 0, 64, 1}},             // 63.4392 x 0.24 pt
      {801, 1, 0, 0, -33, 100, 100, 300, {-64, 0, 0, 1}},           // mirrored leftward
      {12, 2, 72, 72, 100, 100, 100, 0, {72, 72, 84, 74}},          // res 0 draws at 72 dpi
      {300, 300, 100, 100, 100, 100, 100, -300, {28, 28, 100, 100}},  // negative res mirrors
      {10, 10, 32767, 32767, 100, 100, 100, 72, {32767, 32767, 32777, 32777}},  // no wrap
      {0, 0, -5, -7, 100, 100, 100, 300, {-5, -7, -5, -7}},
      {100, 100, 10, 20, 100, 100, 0, 300, {10, 20, 10, 20}},       // scale 0 draws nothing
      {65535, 65535, 0, 0, 32767, 32767, 32767, 1,                  // needs 64 bits
       {0, 0, 506616304318, 506616304318}},
      {65535, 1, 0, 0, -32768, 100, 32767, 1, {-506631765492, 0, 0, 23593}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " res " << c.res);
    const BoundingBox box =
        postscript::bounding_box(c.width, c.height, {c.res, c.x, c.y, c.scx, c.scy, c.scg});
    EXPECT_EQ(box.left, c.want.left);
    EXPECT_EQ(box.bottom, c.want.bottom);
    EXPECT_EQ(box.right, c.want.right);
    EXPECT_EQ(box.top, c.want.top);
  }
}

// No option lays an image out as the library's default layout does, and automatic scaling
// adapts only the two scales.
TEST(ImageLayout, TheOptionsDefaultsAreTheLibrarysAndAutoScalingTakesTheDpi) {
  pcx::Image image;
  image.hdpi = 150;
  image.vdpi = 75;
  EXPECT_EQ(image_layout(image, OptionRecord{}), postscript::ImageLayout{});
  OptionRecord options;
  options.auto_scale = 1;
  options.x = 5;
  const postscript::ImageLayout want{300, 5, 0, 200, 400, 100};
  EXPECT_EQ(image_layout(image, options), want);
}

}  // namespace
}  // namespace monops::cli
