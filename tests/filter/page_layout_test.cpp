// Where the filter puts an image: every sizing mode and position, on Letter and A4, portrait
// and landscape, with and without a printable margin, against boxes worked out by hand.

#include "filter/page_layout.hpp"

#include <gtest/gtest.h>

namespace monops::filter {
namespace {

Page page(double width, double length, double margin) {
  return {width, length, {margin, margin, width - margin, length - margin}};
}

const Page kLetter = page(612, 792, 18);           // printable 576 x 756
const Page kLetterLandscape = page(792, 612, 18);  // printable 756 x 576
const Page kA4 = page(595, 842, 0);
const Page kA4Landscape = page(842, 595, 0);

struct Case {
  const char* name;
  Page page;
  double natural_width, natural_height;
  Sizing sizing;
  Rect want;
};

TEST(PlaceImage, EveryModeAndPosition) {
  constexpr double w = 306, h = 198;  // the text page, at 72 dpi
  const Case kCases[] = {
      // Letter, 18 point margins: the natural size fits, so it is kept, centred.
      {"auto_fit_keeps", kLetter, w, h, {}, {153, 297, 459, 495}},
      {"none", kLetter, w, h, {Scaling::kNone}, {153, 297, 459, 495}},
      // 576 / 306 is the smaller factor: as wide as the printable area.
      {"fit", kLetter, w, h, {Scaling::kFit}, {18, 209.647059, 594, 582.352941}},
      // 756 / 198 covers the height; the width overflows both sides alike.
      {"fill", kLetter, w, h, {Scaling::kFill}, {-278.181818, 18, 890.181818, 774}},
      {"half_the_area",
       kLetter,
       w,
       h,
       {Scaling::kAreaPercent, 50},
       {162, 302.823529, 450, 489.176471}},
      {"twice_natural", kLetter, w, h, {Scaling::kNaturalPercent, 200}, {0, 198, 612, 594}},
      {"top_left", kLetter, w, h, {Scaling::kNone, 100, Position::kTopLeft}, {18, 576, 324, 774}},
      {"top", kLetter, w, h, {Scaling::kNone, 100, Position::kTop}, {153, 576, 459, 774}},
      {"top_right",
       kLetter,
       w,
       h,
       {Scaling::kNone, 100, Position::kTopRight},
       {288, 576, 594, 774}},
      {"left", kLetter, w, h, {Scaling::kNone, 100, Position::kLeft}, {18, 297, 324, 495}},
      {"right", kLetter, w, h, {Scaling::kNone, 100, Position::kRight}, {288, 297, 594, 495}},
      {"bottom_left",
       kLetter,
       w,
       h,
       {Scaling::kNone, 100, Position::kBottomLeft},
       {18, 18, 324, 216}},
      {"bottom", kLetter, w, h, {Scaling::kNone, 100, Position::kBottom}, {153, 18, 459, 216}},
      {"bottom_right",
       kLetter,
       w,
       h,
       {Scaling::kNone, 100, Position::kBottomRight},
       {288, 18, 594, 216}},
      {"fit_top_left",
       kLetter,
       w,
       h,
       {Scaling::kFit, 100, Position::kTopLeft},
       {18, 401.294118, 594, 774}},
      // A4 without a margin: a picture larger than the page is shrunk to fit by default...
      {"a4_auto_fit_shrinks", kA4, 1000, 500, {}, {0, 272.25, 595, 569.75}},
      // ...but printed at its natural size with print-scaling=none, overflowing the page.
      {"a4_none_overflows", kA4, 1000, 500, {Scaling::kNone}, {-202.5, 171, 797.5, 671}},
      {"a4_auto_fit_keeps", kA4, w, h, {}, {144.5, 322, 450.5, 520}},
      // Landscape pages: the wider side is the page's width.
      {"landscape_fit", kLetterLandscape, w, h, {Scaling::kFit}, {18, 61.411765, 774, 550.588235}},
      {"landscape_auto_fit", kLetterLandscape, w, h, {}, {243, 207, 549, 405}},
      {"a4_landscape_fill", kA4Landscape, w, h, {Scaling::kFill}, {-38.772727, 0, 880.772727, 595}},
      {"a4_landscape_bottom_right",
       kA4Landscape,
       w,
       h,
       {Scaling::kAreaPercent, 25, Position::kBottomRight},
       {842 - 210.5, 0, 842, 136.205882}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Rect got = image_area(c.page, c.natural_width, c.natural_height, c.sizing);
    EXPECT_NEAR(got.left, c.want.left, 1e-6);
    EXPECT_NEAR(got.bottom, c.want.bottom, 1e-6);
    EXPECT_NEAR(got.right, c.want.right, 1e-6);
    EXPECT_NEAR(got.top, c.want.top, 1e-6);
    // Whatever the mode, the aspect is kept.
    EXPECT_NEAR(got.width() * c.natural_height, got.height() * c.natural_width, 1e-6);
  }
}

}  // namespace
}  // namespace monops::filter
