// The filter's placement, from settings and the image's header facts to the job's numbers:
// exact layouts, the file's dpi that are taken as none, images with nothing to draw, and
// settings no reading of options could give (infinite, huge or tiny), which must end in an
// error, never in a number that is not finite or a box cast from one.

#include "pcxtops/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace monops::cups {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The test printer: Letter with margins of 18 points, 300 dpi.
PrintSettings letter() {
  PrintSettings s;
  s.page = {612, 792, {18, 18, 594, 774}};
  s.page_name = "Letter";
  return s;
}

TEST(Place, WritesTheJobsNumbersAndTheBox) {
  const Placement p = place(letter(), {306, 198, 72, 72});
  ASSERT_TRUE(p.layout) << p.error;
  EXPECT_EQ(p.layout->res, "72");
  EXPECT_EQ(p.layout->x, "153.000000");
  EXPECT_EQ(p.layout->y, "297.000000");
  EXPECT_EQ(p.layout->scx, "100.000000");
  EXPECT_EQ(p.layout->scy, "100.000000");
  EXPECT_EQ(p.layout->scg, "100");
  EXPECT_EQ(p.layout->box, (postscript::BoundingBox{153, 297, 459, 495}));
  ASSERT_EQ(p.debug.size(), 1u);
  EXPECT_EQ(p.debug[0],
            "306 x 198 pixels at 72.000000 x 72.000000 dpi on Letter, drawn over 153.000000 "
            "297.000000 459.000000 495.000000");

  // Fitted: the box is the drawing rounded outward.
  PrintSettings fit = letter();
  fit.sizing.scaling = Scaling::kFit;
  const Placement f = place(fit, {306, 198, 72, 72});
  ASSERT_TRUE(f.layout) << f.error;
  EXPECT_EQ(f.layout->y, "209.647059");
  EXPECT_EQ(f.layout->scx, "188.235294");
  EXPECT_EQ(f.layout->box, (postscript::BoundingBox{18, 209, 594, 583}));
}

// A landscape job is laid out on the turned page; what the job adds for the turn depends on
// who turns it after the filter.
TEST(Place, TurnedPagesByWhoTurnsThem) {
  PrintSettings s = letter();
  s.orientation = Orientation::kLandscape;
  const pcx::Image image{306, 198, 72, 72};
  // On the turned page, 792 x 612 with the same margins: centred in 756 x 576.
  const postscript::BoundingBox kOnTurned{243, 207, 549, 405};

  const Placement pstops = place(s, image, Turner::kPstops);
  ASSERT_TRUE(pstops.layout) << pstops.error;
  EXPECT_EQ(pstops.layout->x, "243.000000");
  EXPECT_EQ(pstops.layout->y, "207.000000");
  EXPECT_EQ(pstops.layout->setup, "");
  EXPECT_EQ(pstops.layout->turn, "");
  EXPECT_EQ(pstops.layout->box, kOnTurned);
  EXPECT_NE(pstops.debug.back().find(", turned 90 degrees by pstops, drawn over 243.000000 "),
            std::string::npos)
      << pstops.debug.back();

  const Placement pdftopdf = place(s, image, Turner::kPdftopdf);
  ASSERT_TRUE(pdftopdf.layout) << pdftopdf.error;
  EXPECT_EQ(pdftopdf.layout->setup, "<< /PageSize [792.000000 612.000000] >> setpagedevice");
  EXPECT_EQ(pdftopdf.layout->turn, "");
  EXPECT_EQ(pdftopdf.layout->box, kOnTurned);

  // Turned by the job itself: the box is on the page's own axes, 198 wide and 306 high.
  const Placement job = place(s, image, Turner::kJob);
  ASSERT_TRUE(job.layout) << job.error;
  EXPECT_EQ(job.layout->turn, "612.000000 0.000000 translate 90 rotate");
  EXPECT_EQ(job.layout->setup, "") << "a turn, which the page's saved state takes back";
  const postscript::BoundingBox& box = job.layout->box;
  EXPECT_EQ(box.right - box.left, 198);
  EXPECT_EQ(box.top - box.bottom, 306);
  EXPECT_TRUE(box.left >= 0 && box.right <= 612 && box.bottom >= 0 && box.top <= 792);

  // Upright jobs have no setup and no turn, whoever follows.
  for (const Turner turner : {Turner::kJob, Turner::kPstops, Turner::kPdftopdf}) {
    EXPECT_EQ(place(letter(), image, turner).layout->setup, "");
    EXPECT_EQ(place(letter(), image, turner).layout->turn, "");
  }
}

TEST(Place, FileDpiThatAreNoResolution) {
  struct Case {
    const char* name;
    pcx::Image image;
    double ppi;
    double want_x_dpi, want_y_dpi;
    std::vector<std::string> debug;  // before the line saying where the image went
  };
  const Case kCases[] = {
      {"own", {200, 100, 150, 75}, 0, 150, 75, {}},
      {"none", {200, 100, 0, 0}, 0, 300, 300, {}},
      {"one_axis_none", {200, 100, 0, 150}, 0, 300, 150, {}},
      // netpbm's ppmtopcx writes the size in pixels as the dpi.
      {"size_as_dpi",
       {1275, 825, 1275, 825},
       0,
       300,
       300,
       {"the file's 1275 x 825 dpi are its size in pixels: taken as no resolution"}},
      {"size_swapped_is_a_resolution", {1275, 825, 825, 1275}, 0, 825, 1275, {}},
      {"above_10000",
       {200, 100, 10001, 600},
       0,
       300,
       600,
       {"the file's horizontal dpi of 10001 is above 10000: taken as no resolution"}},
      {"both_above_10000",
       {200, 100, 65535, 20000},
       0,
       300,
       300,
       {"the file's horizontal dpi of 65535 is above 10000: taken as no resolution",
        "the file's vertical dpi of 20000 is above 10000: taken as no resolution"}},
      {"10000_is_a_resolution", {200, 100, 10000, 10000}, 0, 10000, 10000, {}},
      // The ppi option overrides whatever the file says.
      {"ppi_over_size_as_dpi", {1275, 825, 1275, 825}, 150, 150, 150, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintSettings s = letter();
    s.ppi = c.ppi;
    s.sizing.scaling = Scaling::kNone;
    const Placement p = place(s, c.image);
    ASSERT_TRUE(p.layout) << p.error;
    ASSERT_EQ(p.debug.size(), c.debug.size() + 1);
    for (std::size_t i = 0; i < c.debug.size(); ++i) EXPECT_EQ(p.debug[i], c.debug[i]);
    // At its natural size a pixel is 72 / dpi points.
    EXPECT_NEAR(std::stod(p.layout->scx), 7200 / c.want_x_dpi, 5e-7);
    EXPECT_NEAR(std::stod(p.layout->scy), 7200 / c.want_y_dpi, 5e-7);
  }
}

TEST(Place, AnImageWithNoPixelsIsRefused) {
  for (const pcx::Image& image :
       {pcx::Image{0, 5, 72, 72}, pcx::Image{5, 0, 72, 72},
        pcx::Image{0, 0, 0, 0}}) {
    const Placement p = place(letter(), image);
    EXPECT_FALSE(p.layout);
    EXPECT_EQ(p.error, "the image has no pixels to draw (" + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels)");
  }
}

// Settings past every range that reading them allows, and an image too thin to print: each is
// refused, or placed with finite numbers of six decimals and a box that holds the drawing.
TEST(Place, SettingsPastTheirRangesNeverGiveABrokenNumber) {
  struct Case {
    const char* name;
    Scaling scaling;
    double percent, ppi, printer_dpi;
    Rect printable;
    const char* error;  // how the error begins; empty: placed
  };
  const Rect kArea{18, 18, 594, 774};
  const char* const kUnwritable = "no number can say where it goes (";
  const char* const kNoSize = "it would not be drawn at a size that prints (";
  const Case kCases[] = {
      {"natural_inf", Scaling::kNaturalPercent, kInf, 0, 300, kArea, kUnwritable},
      {"natural_1e300", Scaling::kNaturalPercent, 1e300, 0, 300, kArea, kUnwritable},
      {"natural_1e-300", Scaling::kNaturalPercent, 1e-300, 0, 300, kArea, kNoSize},
      {"natural_nan", Scaling::kNaturalPercent, kNan, 0, 300, kArea, kUnwritable},
      {"area_1e60", Scaling::kAreaPercent, 1e60, 0, 300, kArea, kUnwritable},
      {"area_1e20", Scaling::kAreaPercent, 1e20, 0, 300, kArea, kUnwritable},
      {"area_minus_50", Scaling::kAreaPercent, -50, 0, 300, kArea, kNoSize},
      {"ppi_1e-310", Scaling::kAutoFit, 100, 1e-310, 300, kArea, kUnwritable},
      {"ppi_1e-310_none", Scaling::kNone, 100, 1e-310, 300, kArea, kUnwritable},
      {"ppi_1e-10", Scaling::kAutoFit, 100, 1e-10, 300, kArea, ""},  // shrunk to fit
      {"ppi_inf", Scaling::kNone, 100, kInf, 300, kArea, kNoSize},
      {"ppi_1e300", Scaling::kNone, 100, 1e300, 300, kArea, kNoSize},
      {"printer_dpi_nan", Scaling::kNone, 100, 0, kNan, kArea, kUnwritable},
      {"printable_zero", Scaling::kFit, 100, 0, 300, {0, 0, 0, 0}, kNoSize},
      {"printable_inverted", Scaling::kFit, 100, 0, 300, {594, 774, 18, 18}, kNoSize},
      {"printable_nan", Scaling::kFit, 100, 0, 300, {kNan, 18, 594, 774}, kUnwritable},
      {"printable_huge", Scaling::kFit, 100, 0, 300, {0, 0, 1e300, 1e300}, kUnwritable},
      {"the_largest_in_range", Scaling::kNaturalPercent, 800, 1, 300, kArea, ""},
      {"the_smallest_in_range", Scaling::kAreaPercent, 1, 0, 300, {0, 0, 72, 72}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintSettings s = letter();
    s.sizing = {c.scaling, c.percent, Position::kCenter};
    s.ppi = c.ppi;
    s.printer_dpi = c.printer_dpi;
    s.page.printable = c.printable;
    const Placement p = place(s, {65535, 1, 0, 0});
    EXPECT_EQ(p.layout.has_value(), *c.error == '\0') << p.error;
    if (!p.layout) {
      EXPECT_TRUE(p.error.starts_with(c.error)) << p.error;
      continue;
    }
    const postscript::Placement& l = *p.layout;
    for (const std::string* n : {&l.x, &l.y, &l.scx, &l.scy}) {
      EXPECT_EQ(n->find_first_not_of("-0123456789."), std::string::npos) << *n;
      EXPECT_EQ(n->size() - n->find('.'), 7u) << *n;
      EXPECT_TRUE(std::isfinite(std::stod(*n)));
    }
    EXPECT_GT(std::stod(l.scx), 0);
    EXPECT_LE(l.box.left, std::stod(l.x));
    EXPECT_LE(l.box.bottom, std::stod(l.y));
    EXPECT_LT(l.box.left, l.box.right);
    EXPECT_LT(l.box.bottom, l.box.top);
  }

  // In range, but 65535 pixels at 1 dpi across and one at 9471 dpi up, shrunk to the page:
  // a line a millionth of a point high.
  const Placement thin = place(letter(), {65535, 1, 1, 9471});
  EXPECT_FALSE(thin.layout);
  EXPECT_TRUE(thin.error.starts_with(kNoSize)) << thin.error;
}

}  // namespace
}  // namespace monops::cups
