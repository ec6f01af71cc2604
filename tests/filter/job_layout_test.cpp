// pcxtops' numbers for the shared placement: exact definitions, boxes, setups and turns, and
// settings no reading of options could give (infinite, huge or tiny), which must end in a
// refusal, never in a number that is not finite or a box cast from one.

#include "pcxtops/job_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace monops::pcxtops {
namespace {

using namespace filter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The test printer: Letter with margins of 18 points, 300 dpi.
PrintSettings letter() {
  PrintSettings s;
  s.page = {612, 792, {18, 18, 594, 774}};
  s.page_name = "Letter";
  return s;
}

// The job's numbers for `image` placed on the page of `settings`.
JobLayout job_for(const PrintSettings& settings, const pcx::Image& image,
                  Turner turner = Turner::kJob) {
  const PlacedImage placed = place(settings, image, turner);
  EXPECT_TRUE(placed.placed()) << placed.error;
  return job_layout(placed);
}

TEST(JobLayout, WritesTheJobsNumbersAndTheBox) {
  const JobLayout p = job_for(letter(), {306, 198, 72, 72});
  ASSERT_TRUE(p.layout) << p.refusal;
  EXPECT_EQ(p.layout->res, "72");
  EXPECT_EQ(p.layout->x, "153.000000");
  EXPECT_EQ(p.layout->y, "297.000000");
  EXPECT_EQ(p.layout->scx, "100.000000");
  EXPECT_EQ(p.layout->scy, "100.000000");
  EXPECT_EQ(p.layout->scg, "100");
  EXPECT_EQ(p.layout->box, (postscript::BoundingBox{153, 297, 459, 495}));
  EXPECT_EQ(place(letter(), {306, 198, 72, 72}).where,
            "306 x 198 pixels at 72.000000 x 72.000000 dpi on Letter, drawn over 153.000000 "
            "297.000000 459.000000 495.000000");

  // Fitted: the box is the drawing rounded outward.
  PrintSettings fit = letter();
  fit.sizing.scaling = Scaling::kFit;
  const JobLayout f = job_for(fit, {306, 198, 72, 72});
  ASSERT_TRUE(f.layout) << f.refusal;
  EXPECT_EQ(f.layout->y, "209.647059");
  EXPECT_EQ(f.layout->scx, "188.235294");
  EXPECT_EQ(f.layout->box, (postscript::BoundingBox{18, 209, 594, 583}));
}

// A landscape job is laid out on the turned page; what the job adds for the turn depends on
// who turns it after the filter.
TEST(JobLayout, TurnedPagesByWhoTurnsThem) {
  PrintSettings s = letter();
  s.orientation = Orientation::kLandscape;
  const pcx::Image image{306, 198, 72, 72};
  // On the turned page, 792 x 612 with the same margins: centred in 756 x 576.
  const postscript::BoundingBox kOnTurned{243, 207, 549, 405};

  const JobLayout pstops = job_for(s, image, Turner::kPstops);
  ASSERT_TRUE(pstops.layout) << pstops.refusal;
  EXPECT_EQ(pstops.layout->x, "243.000000");
  EXPECT_EQ(pstops.layout->y, "207.000000");
  EXPECT_EQ(pstops.layout->setup, "");
  EXPECT_EQ(pstops.layout->turn, "");
  EXPECT_EQ(pstops.layout->box, kOnTurned);
  const std::string where = place(s, image, Turner::kPstops).where;
  EXPECT_NE(where.find(", turned 90 degrees by pstops, drawn over 243.000000 "), std::string::npos)
      << where;

  const JobLayout pdftopdf = job_for(s, image, Turner::kPdftopdf);
  ASSERT_TRUE(pdftopdf.layout) << pdftopdf.refusal;
  EXPECT_EQ(pdftopdf.layout->setup, "<< /PageSize [792.000000 612.000000] >> setpagedevice");
  EXPECT_EQ(pdftopdf.layout->turn, "");
  EXPECT_EQ(pdftopdf.layout->box, kOnTurned);

  // Turned by the job itself: the box is on the page's own axes, 198 wide and 306 high.
  const JobLayout job = job_for(s, image, Turner::kJob);
  ASSERT_TRUE(job.layout) << job.refusal;
  EXPECT_EQ(job.layout->turn, "612.000000 0.000000 translate 90 rotate");
  EXPECT_EQ(job.layout->setup, "") << "a turn, which the page's saved state takes back";
  const postscript::BoundingBox& box = job.layout->box;
  EXPECT_EQ(box.right - box.left, 198);
  EXPECT_EQ(box.top - box.bottom, 306);
  EXPECT_TRUE(box.left >= 0 && box.right <= 612 && box.bottom >= 0 && box.top <= 792);

  // Upright jobs have no setup and no turn, whoever follows.
  for (const Turner turner : {Turner::kJob, Turner::kPstops, Turner::kPdftopdf}) {
    EXPECT_EQ(job_for(letter(), image, turner).layout->setup, "");
    EXPECT_EQ(job_for(letter(), image, turner).layout->turn, "");
  }
}

// Settings past every range that reading them allows, and an image too thin to print: each is
// refused, or placed with finite numbers of six decimals and a box that holds the drawing.
TEST(JobLayout, SettingsPastTheirRangesNeverGiveABrokenNumber) {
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
    const JobLayout p = job_for(s, {65535, 1, 0, 0});
    EXPECT_EQ(p.layout.has_value(), *c.error == '\0') << p.refusal;
    if (!p.layout) {
      EXPECT_TRUE(p.refusal.starts_with(c.error)) << p.refusal;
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
  const JobLayout thin = job_for(letter(), {65535, 1, 1, 9471});
  EXPECT_FALSE(thin.layout);
  EXPECT_TRUE(thin.refusal.starts_with(kNoSize)) << thin.refusal;
}

}  // namespace
}  // namespace monops::pcxtops
