// The page as a landscape or upside-down picture sees it: the turned page's size and printable
// area, the picture placed on it, and where that lands on the printer's page, against boxes
// worked out by hand. A page with four different margins shows that each margin moves with its
// edge.

#include "filter/orientation.hpp"

#include <gtest/gtest.h>

namespace monops::filter {
namespace {

void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.left, want.left, 1e-6);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-6);
  EXPECT_NEAR(got.right, want.right, 1e-6);
  EXPECT_NEAR(got.top, want.top, 1e-6);
}

const Page kLetter{612, 792, {18, 18, 594, 774}};
// A4 with margins of 10 (left), 20 (bottom), 30 (right) and 40 (top) points.
const Page kUneven{595, 842, {10, 20, 565, 802}};

TEST(Orientation, TurnedPageAndTheTurnBack) {
  struct Case {
    const char* name;
    Page page;
    Orientation orientation;
    Page turned;
    Turn turn;
  };
  const Case kCases[] = {
      {"letter_portrait", kLetter, Orientation::kPortrait, kLetter, {0, 0, 0}},
      // The translations and angles pstops writes for these pages.
      {"letter_landscape",
       kLetter,
       Orientation::kLandscape,
       {792, 612, {18, 18, 774, 594}},
       {612, 0, 90}},
      {"letter_reverse_landscape",
       kLetter,
       Orientation::kReverseLandscape,
       {792, 612, {18, 18, 774, 594}},
       {0, 792, -90}},
      {"letter_reverse_portrait", kLetter, Orientation::kReversePortrait, kLetter, {612, 792, 180}},
      // Turned anticlockwise, the page's bottom margin is the turned page's left one and its
      // right margin the turned bottom.
      {"uneven_landscape",
       kUneven,
       Orientation::kLandscape,
       {842, 595, {20, 30, 802, 585}},
       {595, 0, 90}},
      {"uneven_reverse_landscape",
       kUneven,
       Orientation::kReverseLandscape,
       {842, 595, {40, 10, 822, 565}},
       {0, 842, -90}},
      {"uneven_reverse_portrait",
       kUneven,
       Orientation::kReversePortrait,
       {595, 842, {30, 40, 585, 822}},
       {595, 842, 180}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Page turned = turned_page(c.page, c.orientation);
    EXPECT_DOUBLE_EQ(turned.width, c.turned.width);
    EXPECT_DOUBLE_EQ(turned.length, c.turned.length);
    expect_rect(turned.printable, c.turned.printable);
    // The turned page's printable area is the page's own, turned.
    expect_rect(to_page(turned.printable, c.page, c.orientation), c.page.printable);
    expect_rect(to_page({0, 0, turned.width, turned.length}, c.page, c.orientation),
                {0, 0, c.page.width, c.page.length});
    const Turn turn = page_turn(c.page, c.orientation);
    EXPECT_DOUBLE_EQ(turn.tx, c.turn.tx);
    EXPECT_DOUBLE_EQ(turn.ty, c.turn.ty);
    EXPECT_EQ(turn.degrees, c.turn.degrees);
  }
}

TEST(Orientation, PictureOnTheTurnedPage) {
  struct Case {
    const char* name;
    Page page;
    Orientation orientation;
    double natural_width, natural_height;
    Sizing sizing;
    Rect on_turned;  // where image_area puts it on the turned page
    Rect on_page;    // and where that is on the printer's page
  };
  constexpr double w = 306, h = 198;  // the text page, at 72 dpi
  const Case kCases[] = {
      // Centred on the turned page is centred on the page: (306, 396) on Letter.
      {"landscape_centred",
       kLetter,
       Orientation::kLandscape,
       w,
       h,
       {},
       {243, 207, 549, 405},
       {207, 243, 405, 549}},
      // Fitted to the turned printable area: 756 points wide, the page's whole printable
      // height.
      {"landscape_fit",
       kLetter,
       Orientation::kLandscape,
       w,
       h,
       {Scaling::kFit},
       {18, 61.411765, 774, 550.588235},
       {61.411765, 18, 550.588235, 774}},
      {"landscape_fill",
       kLetter,
       Orientation::kLandscape,
       w,
       h,
       {Scaling::kFill},
       {-49.090909, 18, 841.090909, 594},
       {18, -49.090909, 594, 841.090909}},
      // The turned page's top left is the page's bottom left for +90...
      {"landscape_top_left",
       kLetter,
       Orientation::kLandscape,
       w,
       h,
       {Scaling::kNone, 100, Position::kTopLeft},
       {18, 396, 324, 594},
       {18, 18, 216, 324}},
      // ...its top right for -90, and its bottom right upside down.
      {"reverse_landscape_top_left",
       kLetter,
       Orientation::kReverseLandscape,
       w,
       h,
       {Scaling::kNone, 100, Position::kTopLeft},
       {18, 396, 324, 594},
       {396, 468, 594, 774}},
      {"reverse_portrait_top_left",
       kLetter,
       Orientation::kReversePortrait,
       w,
       h,
       {Scaling::kNone, 100, Position::kTopLeft},
       {18, 576, 324, 774},
       {288, 18, 594, 216}},
      {"reverse_portrait_fit",
       kLetter,
       Orientation::kReversePortrait,
       w,
       h,
       {Scaling::kFit},
       {18, 209.647059, 594, 582.352941},
       {18, 209.647059, 594, 582.352941}},
      {"landscape_right",
       kLetter,
       Orientation::kLandscape,
       w,
       h,
       {Scaling::kNone, 100, Position::kRight},
       {468, 207, 774, 405},
       {207, 468, 405, 774}},
      // A picture larger than the turned page is shrunk to its printable area.
      {"landscape_auto_fit_shrinks",
       kLetter,
       Orientation::kLandscape,
       1512,
       288,
       {},
       {18, 234, 774, 378},
       {234, 18, 378, 774}},
      // Each corner of the turned printable area lies in the margins that belong to it.
      {"uneven_landscape_bottom_left",
       kUneven,
       Orientation::kLandscape,
       100,
       50,
       {Scaling::kNone, 100, Position::kBottomLeft},
       {20, 30, 120, 80},
       {515, 20, 565, 120}},
      {"uneven_reverse_landscape_bottom_left",
       kUneven,
       Orientation::kReverseLandscape,
       100,
       50,
       {Scaling::kNone, 100, Position::kBottomLeft},
       {40, 10, 140, 60},
       {10, 702, 60, 802}},
      {"uneven_reverse_portrait_bottom_left",
       kUneven,
       Orientation::kReversePortrait,
       100,
       50,
       {Scaling::kNone, 100, Position::kBottomLeft},
       {30, 40, 130, 90},
       {465, 752, 565, 802}},
      {"uneven_landscape_fit",
       kUneven,
       Orientation::kLandscape,
       100,
       50,
       {Scaling::kFit},
       {20, 112, 802, 503},
       {92, 20, 483, 802}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Rect on_turned = image_area(turned_page(c.page, c.orientation), c.natural_width,
                                       c.natural_height, c.sizing);
    expect_rect(on_turned, c.on_turned);
    expect_rect(to_page(on_turned, c.page, c.orientation), c.on_page);
  }
}

}  // namespace
}  // namespace monops::filter
