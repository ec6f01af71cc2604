// pcxtopdf's page: the placement the filters share made a PDF page and the matrix of its
// image, for each orientation and whoever turns the page. Hand-computed corners.

#include "pcxtopdf/pdf_page.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace monops::pcxtopdf {
namespace {

using namespace filter;

constexpr pdf::MicroPoints P = pdf::kPoint;

struct Case {
  const char* name;
  Orientation orientation;
  Turner turner;
  pdf::PageGeometry want;  // in whole points, times P
};

// A placement of `area` on the page of `settings`, turned as they ask, the turn left to
// `turner`.
PlacedImage placed(const PrintSettings& settings, const Rect& area, Turner turner) {
  PlacedImage p;
  p.width = p.height = 100;
  p.sheet = settings.page;
  p.orientation = settings.orientation;
  p.page = turned_page(settings.page, settings.orientation);
  p.turn = page_turn(settings.page, settings.orientation);
  p.turner = turner;
  p.area = area;
  p.where = "somewhere";
  return p;
}

TEST(PdfPage, PutsTheImageWhereThePlacementDoes) {
  PrintSettings settings;  // Letter, 612 x 792
  // 30 x 40 points at (10, 20) of the page as the picture sees it.
  const Rect area{10, 20, 40, 60};
  const Case kCases[] = {
      {"portrait",
       Orientation::kPortrait,
       Turner::kPdftopdf,
       {612 * P, 792 * P, {30 * P, 0, 0, 40 * P, 10 * P, 20 * P}}},
      {"portrait, no filter after",
       Orientation::kPortrait,
       Turner::kJob,
       {612 * P, 792 * P, {30 * P, 0, 0, 40 * P, 10 * P, 20 * P}}},
      // pdftopdf turns it: the page is the turned page, the image upright on it.
      {"landscape, pdftopdf turns",
       Orientation::kLandscape,
       Turner::kPdftopdf,
       {792 * P, 612 * P, {30 * P, 0, 0, 40 * P, 10 * P, 20 * P}}},
      {"upside down, pdftopdf turns",
       Orientation::kReversePortrait,
       Turner::kPdftopdf,
       {612 * P, 792 * P, {30 * P, 0, 0, 40 * P, 10 * P, 20 * P}}},
      // The document turns itself onto the printer's page. A quarter anticlockwise: the
      // image's top left corner (unit square's (0, 1)) from (10, 60) to (612 - 60, 10).
      {"landscape, turned by the document",
       Orientation::kLandscape,
       Turner::kJob,
       {612 * P, 792 * P, {0, 30 * P, -40 * P, 0, 592 * P, 10 * P}}},
      // A quarter clockwise: (10, 60) to (60, 792 - 10).
      {"reverse landscape, turned by the document",
       Orientation::kReverseLandscape,
       Turner::kJob,
       {612 * P, 792 * P, {0, -30 * P, 40 * P, 0, 20 * P, 782 * P}}},
      // Half a turn: (10, 60) to (612 - 10, 792 - 60).
      {"reverse portrait, turned by the document",
       Orientation::kReversePortrait,
       Turner::kJob,
       {612 * P, 792 * P, {-30 * P, 0, 0, -40 * P, 602 * P, 772 * P}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    settings.orientation = c.orientation;
    const auto page = pdf_page(placed(settings, area, c.turner)).geometry;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, c.want.width);
    EXPECT_EQ(page->height, c.want.height);
    const pdf::Matrix& m = page->image;
    EXPECT_EQ((std::vector<pdf::MicroPoints>{m.a, m.b, m.c, m.d, m.e, m.f}),
              (std::vector<pdf::MicroPoints>{c.want.image.a, c.want.image.b, c.want.image.c,
                                             c.want.image.d, c.want.image.e, c.want.image.f}));
  }
}

// Millionths of a point in 64 bits hold 9.2e12 points: a place beyond 1e12 points (an image
// filled onto the page from a fraction of a point) is no page at all, turned or not. Nor is
// an image with a side of less than a ten-thousandth of a point, which the page's millionths
// cannot say to 0.5 %.
TEST(PdfPage, NoPageBeyondItsNumbers) {
  PrintSettings settings;
  const char* const kTooLarge = "no number of a PDF page can say where it goes (";
  const char* const kTooSmall = "it would not be drawn at a size that prints (";
  struct Limit {
    Rect area;
    const char* refusal;  // how it begins; empty: a page
  };
  const Limit kLimits[] = {
      {{0, 0, 2e12, 10}, kTooLarge},
      {{-2e12, 0, 10, 10}, kTooLarge},
      {{0, 0, 10, 1e13}, kTooLarge},
      {{0, 0, 9e11, 9e11}, ""},
      {{10, 10, 20, 10.00009}, kTooSmall},
      {{10, 10, 10.00009, 20}, kTooSmall},
      {{20, 10, 10, 20}, kTooSmall},  // mirrored
      {{10, 10, 20, 10.0002}, ""},
      {{std::numeric_limits<double>::quiet_NaN(), 10, 20, 20}, kTooLarge},
  };
  for (const Orientation o : {Orientation::kPortrait, Orientation::kReverseLandscape}) {
    settings.orientation = o;
    for (const Turner turner : {Turner::kJob, Turner::kPdftopdf}) {
      for (const Limit& c : kLimits) {
        SCOPED_TRACE(std::to_string(c.area.left) + " " + std::to_string(c.area.right) + " " +
                     std::to_string(c.area.top));
        const PlacedImage p = placed(settings, c.area, turner);
        const PdfPage page = pdf_page(p);
        EXPECT_EQ(page.geometry.has_value(), *c.refusal == '\0') << page.refusal;
        if (page.geometry) continue;
        EXPECT_EQ(page.refusal, c.refusal + p.where + ")");
      }
    }
  }
}

}  // namespace
}  // namespace monops::pcxtopdf
