// The placement the filters share, from settings and the image's header facts to where the
// image goes in plain numbers: the dpi taken, the file's dpi that are taken as none, the page
// laid out on and the area covered, the turn and who makes it, the log's line for it, and
// images with nothing to draw.

#include "filter/placement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace monops::filter {
namespace {

// The test printer: Letter with margins of 18 points, 300 dpi.
PrintSettings letter() {
  PrintSettings s;
  s.page = {612, 792, {18, 18, 594, 774}};
  s.page_name = "Letter";
  return s;
}

// The page, area and turn of an image of 306 x 198 points, at its natural size, for each
// orientation and turner: laid out on the turned page, the turn the one onto the printer's.
TEST(Place, GivesThePageTheAreaAndTheTurnInNumbers) {
  struct Case {
    const char* name;
    Orientation orientation;
    Turner turner;
    double page_width, page_length;
    Rect area;
    Turn turn;
    const char* turned_by;  // in the log's line
  };
  const Case kCases[] = {
      {"portrait",
       Orientation::kPortrait,
       Turner::kJob,
       612,
       792,
       {153, 297, 459, 495},
       {0, 0, 0},
       ""},
      {"landscape by the job",
       Orientation::kLandscape,
       Turner::kJob,
       792,
       612,
       {243, 207, 549, 405},
       {612, 0, 90},
       ", turned 90 degrees by the job"},
      {"landscape by pstops",
       Orientation::kLandscape,
       Turner::kPstops,
       792,
       612,
       {243, 207, 549, 405},
       {612, 0, 90},
       ", turned 90 degrees by pstops"},
      {"reverse landscape by pdftopdf",
       Orientation::kReverseLandscape,
       Turner::kPdftopdf,
       792,
       612,
       {243, 207, 549, 405},
       {0, 792, -90},
       ", turned -90 degrees by pdftopdf"},
      {"upside down by the job",
       Orientation::kReversePortrait,
       Turner::kJob,
       612,
       792,
       {153, 297, 459, 495},
       {612, 792, 180},
       ", turned 180 degrees by the job"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintSettings s = letter();
    s.orientation = c.orientation;
    const PlacedImage p = place(s, {306, 198, 72, 72}, c.turner);
    ASSERT_TRUE(p.placed()) << p.error;
    EXPECT_EQ(p.width, 306);
    EXPECT_EQ(p.height, 198);
    EXPECT_EQ(p.page.width, c.page_width);
    EXPECT_EQ(p.page.length, c.page_length);
    EXPECT_EQ((std::vector<double>{p.area.left, p.area.bottom, p.area.right, p.area.top}),
              (std::vector<double>{c.area.left, c.area.bottom, c.area.right, c.area.top}));
    EXPECT_EQ((std::vector<double>{p.turn.tx, p.turn.ty, static_cast<double>(p.turn.degrees)}),
              (std::vector<double>{c.turn.tx, c.turn.ty, static_cast<double>(c.turn.degrees)}));
    EXPECT_EQ(p.sheet.width, 612);
    EXPECT_EQ(p.sheet.length, 792);
    EXPECT_EQ(p.turned(), c.orientation != Orientation::kPortrait);
    EXPECT_EQ(p.turner, c.turner);
    EXPECT_EQ(p.where, "306 x 198 pixels at 72.000000 x 72.000000 dpi on Letter" +
                           std::string(c.turned_by) + ", drawn over " +
                           std::to_string(c.area.left) + " " + std::to_string(c.area.bottom) + " " +
                           std::to_string(c.area.right) + " " + std::to_string(c.area.top));
  }
}

// The numbers are not held to any document's limits here: a place far past every page is
// placed (each writer refuses it its own way), and the log shows a number past 1e15 as such.
TEST(Place, LeavesTheLimitsToTheWriters) {
  PrintSettings s = letter();
  s.sizing = {Scaling::kNaturalPercent, 1e300, Position::kBottomLeft};
  const PlacedImage p = place(s, {10, 10, 72, 72});
  ASSERT_TRUE(p.placed()) << p.error;
  EXPECT_EQ(p.area.width(), 1e299);
  EXPECT_EQ(p.where,
            "10 x 10 pixels at 72.000000 x 72.000000 dpi on Letter, drawn over 18.000000 "
            "18.000000 (out of range) (out of range)");
}

// A DCX page that gives no dpi is taken at the resolution given for it, not the printer's.
TEST(Place, AnUnstatedDpiInPlaceOfThePrinters) {
  PrintSettings s = letter();
  s.sizing.scaling = Scaling::kNone;
  const PlacedImage fax = place(s, {200, 100, 0, 204}, Turner::kJob, 200);
  EXPECT_EQ(fax.x_dpi, 200);
  EXPECT_EQ(fax.y_dpi, 204);
  EXPECT_EQ(place(s, {200, 100, 0, 204}).x_dpi, 300);
}

TEST(Place, FileDpiThatAreNoResolution) {
  struct Case {
    const char* name;
    pcx::Image image;
    double ppi;
    double want_x_dpi, want_y_dpi;
    std::vector<std::string> debug;  // what the log says of the file's dpi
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
    const PlacedImage p = place(s, c.image);
    ASSERT_TRUE(p.placed()) << p.error;
    EXPECT_EQ(p.dpi_notes, c.debug);
    EXPECT_EQ(p.x_dpi, c.want_x_dpi);
    EXPECT_EQ(p.y_dpi, c.want_y_dpi);
    // At its natural size a pixel is 72 / dpi points.
    EXPECT_NEAR(p.area.width(), c.image.width * 72 / c.want_x_dpi, 1e-9);
    EXPECT_NEAR(p.area.height(), c.image.height * 72 / c.want_y_dpi, 1e-9);
  }
}

TEST(Place, AnImageWithNoPixelsIsRefused) {
  for (const pcx::Image& image :
       {pcx::Image{0, 5, 72, 72}, pcx::Image{5, 0, 72, 72}, pcx::Image{0, 0, 0, 0}}) {
    const PlacedImage p = place(letter(), image);
    EXPECT_FALSE(p.placed());
    EXPECT_EQ(p.error, "the image has no pixels to draw (" + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels)");
  }
}

}  // namespace
}  // namespace monops::filter
