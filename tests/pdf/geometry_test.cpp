// The command line's page for each image: real size from the file's dpi or the defaults,
// scales, margins, mirroring, the smallest page.

#include <gtest/gtest.h>

#include "cli/document.hpp"
#include "cli/options.hpp"
#include "files.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/pdf/real_size.hpp"
#include "pcx_builder.hpp"
#include "pdf_reader.hpp"
#include "process.hpp"

namespace monops::cli {
namespace {

using pdf::kPoint;

// Only the four header fields that page sizes depend on are set; the rest of the image keeps its
// defaults, as no pixel is read by these tests.
pcx::Image image_of(std::uint16_t width, std::uint16_t height, std::uint16_t hdpi,
                    std::uint16_t vdpi) {
  pcx::Image image;
  image.width = width;
  image.height = height;
  image.hdpi = hdpi;
  image.vdpi = vdpi;
  return image;
}

// Each row gives a size and the file's two dpi fields, then the x and y dpi expected, 0 meaning
// none stated. The fields are dropped together only when both equal the size, so 100x50 at 100x72
// still counts. The range is judged for each axis alone: 10000 is kept while 10001 and 65535
// become 0.
TEST(PdfResolution, WhatTheFileStates) {
  const struct {
    std::uint16_t width, height, hdpi, vdpi, x, y;
  } cases[] = {
      {2550, 3300, 300, 300, 300, 300},
      {1728, 2200, 204, 196, 204, 196},
      {100, 100, 0, 0, 0, 0},       // says nothing
      {100, 50, 100, 50, 0, 0},     // its size in pixels: netpbm's fields
      {100, 50, 100, 72, 100, 72},  // only one matches: a resolution
      {100, 50, 10000, 10001, 10000, 0},
      {100, 50, 1, 65535, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcx::stated_dpi(image_of(c.width, c.height, c.hdpi, c.vdpi)),
              (pcx::StatedDpi{c.x, c.y}))
        << c.width << "x" << c.height << " at " << c.hdpi << "x" << c.vdpi;
  }
}

// One image with its options and the page they must give. The expected sides and matrix are whole
// millionths of a point, so a case can demand an exact rounding.
struct GeometryCase {
  const char* what;
  pcx::Image image;
  OptionRecord options;
  // Selects the fallback when the file states no dpi: 200 for a DCX page, the -r value for a PCX
  // file.
  bool dcx;
  pdf::PageGeometry want;
};

// Six neighbouring arguments share one type, so a swapped pair compiles without complaint: the
// order is margins x and y, scales across, up and overall in percent, then the resolution. Cases
// written with {} skip this helper and run on the record's own defaults.
OptionRecord options_of(std::int16_t x, std::int16_t y, std::int16_t scx, std::int16_t scy,
                        std::int16_t scg, std::int16_t res, std::int16_t auto_scale = 0) {
  OptionRecord o;
  o.x = x;
  o.y = y;
  o.scx = scx;
  o.scy = scy;
  o.scg = scg;
  o.res = res;
  o.auto_scale = auto_scale;
  return o;
}

// A side is margin + pixels x 72 / dpi x scale x overall scale. For "margins and scales", 300
// pixels at 300 dpi are 72 points; 200% of 150% makes 216 across, and the margin of 36 gives a
// page of 252. A mirrored axis has a negative a or d, with e or f moved by the drawing's length so
// that it covers the same place.
TEST(PdfGeometry, PageAndImageFromTheDpiAndTheOptions) {
  // On a page grown to its smallest size the drawing keeps its length and stays at the top. 5
  // pixels at 300 dpi are 1.2 points; 12 pixels would make 2.88 and 13 make 3.12, so the side
  // becomes 3'120'000 and f the difference, 1'920'000. An axis scaled to 0 has no pixel length to
  // grow by and gets exactly 3 points.
  const GeometryCase cases[] = {
      {"a letter page at 300 dpi",
       image_of(2550, 3300, 300, 300),
       {},
       false,
       {612 * kPoint, 792 * kPoint, {612 * kPoint, 0, 0, 792 * kPoint, 0, 0}}},
      // 609.88235294... and 808.16326530... points: rounded toward zero, never a hair over the
      // exact side, which renderers would take for one pixel more.
      {"a fax page at 204 x 196 dpi",
       image_of(1728, 2200, 204, 196),
       {},
       true,
       {609'882'352, 808'163'265, {609'882'352, 0, 0, 808'163'265, 0, 0}}},
      {"mirrored, rounded toward zero all the same",
       image_of(1728, 1100, 204, 98),
       options_of(0, 0, -100, 100, 100, 300),
       true,
       {609'882'352, 808'163'265, {-609'882'352, 0, 0, 808'163'265, 609'882'352, 0}}},
      {"a DCX page that states no dpi: 200",
       image_of(1728, 2200, 0, 0),
       {},
       true,
       {622'080'000, 792 * kPoint, {622'080'000, 0, 0, 792 * kPoint, 0, 0}}},
      {"a PCX file that states none: -r",
       image_of(600, 300, 0, 0),
       options_of(0, 0, 100, 100, 100, 150),
       false,
       {288 * kPoint, 144 * kPoint, {288 * kPoint, 0, 0, 144 * kPoint, 0, 0}}},
      {"its size in pixels is no dpi",
       image_of(600, 300, 600, 300),
       {},
       false,
       {144 * kPoint, 72 * kPoint, {144 * kPoint, 0, 0, 72 * kPoint, 0, 0}}},
      {"the file's dpi win over -r",
       image_of(600, 300, 600, 600),
       options_of(0, 0, 100, 100, 100, 150),
       false,
       {72 * kPoint, 36 * kPoint, {72 * kPoint, 0, 0, 36 * kPoint, 0, 0}}},
      {"-r0 draws at 72",
       image_of(10, 20, 0, 0),
       options_of(0, 0, 100, 100, 100, 0),
       false,
       {10 * kPoint, 20 * kPoint, {10 * kPoint, 0, 0, 20 * kPoint, 0, 0}}},
      {"margins and scales",
       image_of(300, 300, 300, 300),
       options_of(36, 18, 200, 50, 150, 300),
       false,
       {(36 + 216) * kPoint,
        (18 + 54) * kPoint,
        {216 * kPoint, 0, 0, 54 * kPoint, 36 * kPoint, 18 * kPoint}}},
      {"-a has no effect",
       image_of(300, 300, 100, 100),
       options_of(0, 0, 100, 100, 100, 300, 1),
       false,
       {216 * kPoint, 216 * kPoint, {216 * kPoint, 0, 0, 216 * kPoint, 0, 0}}},
      {"a negative scale mirrors in place",
       image_of(300, 150, 300, 300),
       options_of(10, 20, -100, 100, 100, 300),
       false,
       {82 * kPoint, 56 * kPoint, {-72 * kPoint, 0, 0, 36 * kPoint, 82 * kPoint, 20 * kPoint}}},
      {"both ways",
       image_of(300, 150, 300, 300),
       options_of(0, 0, 100, 100, -100, 300),
       false,
       {72 * kPoint, 36 * kPoint, {-72 * kPoint, 0, 0, -36 * kPoint, 72 * kPoint, 36 * kPoint}}},
      {"a negative -r mirrors too",
       image_of(300, 150, 0, 0),
       options_of(0, 0, 100, 100, 100, -300),
       false,
       {72 * kPoint, 36 * kPoint, {-72 * kPoint, 0, 0, -36 * kPoint, 72 * kPoint, 36 * kPoint}}},
      {"a small image on the smallest page, whole pixels of it",
       image_of(13, 5, 300, 300),
       {},
       false,
       {3'120'000, 3'120'000, {3'120'000, 0, 0, 1'200'000, 0, 1'920'000}}},
      {"a point of a pixel: exactly 3",
       image_of(1, 1, 72, 72),
       {},
       false,
       {3 * kPoint, 3 * kPoint, {kPoint, 0, 0, kPoint, 0, 2 * kPoint}}},
      {"a margin beyond 3 points holds the page",
       image_of(1, 1, 72, 72),
       options_of(5, 3, 100, 100, 100, 300),
       false,
       {6 * kPoint, 4 * kPoint, {kPoint, 0, 0, kPoint, 5 * kPoint, 3 * kPoint}}},
      {"a margin that leaves a short side grows by pixels",
       image_of(1, 1, 72, 72),
       options_of(0, 1, 100, 100, 100, 300),
       false,
       {3 * kPoint, 3 * kPoint, {kPoint, 0, 0, kPoint, 0, 2 * kPoint}}},
      {"growing to the right and below: the drawing at the top",
       image_of(2, 2, 72, 72),
       options_of(0, 0, 100, -100, 100, 300),
       false,
       {3 * kPoint, 3 * kPoint, {2 * kPoint, 0, 0, -2 * kPoint, 0, 3 * kPoint}}},
      {"no scale: nothing drawn on 3 points",
       image_of(100, 100, 300, 300),
       options_of(0, 0, 0, 100, 100, 300),
       false,
       {3 * kPoint, 24 * kPoint, {0, 0, 0, 24 * kPoint, 0, 0}}},
      {"the largest drawing",
       image_of(65535, 65535, 1, 1),
       options_of(32767, 32767, 32767, 32767, 32767, 300),
       false,
       {506'616'304'317'228'000 + 32767 * kPoint,
        506'616'304'317'228'000 + 32767 * kPoint,
        {506'616'304'317'228'000, 0, 0, 506'616'304'317'228'000, 32767 * kPoint, 32767 * kPoint}}},
      {"a negative margin cuts the image",
       image_of(300, 300, 300, 300),
       options_of(-36, 0, 100, 100, 100, 300),
       false,
       {36 * kPoint, 72 * kPoint, {72 * kPoint, 0, 0, 72 * kPoint, -36 * kPoint, 0}}},
  };
  for (const GeometryCase& c : cases) {
    // Only the last of the three source values varies. With it set, 1728 pixels without a dpi come
    // to 1728 x 72 / 200 = 622.08 points.
    const pdf::PageGeometry page = page_geometry(c.image, c.options, {0, 1, c.dcx});
    // Sides and matrix are compared apart, so a failure shows whether the page or the placing of
    // the drawing went wrong.
    EXPECT_EQ(page.width, c.want.width) << c.what;
    EXPECT_EQ(page.height, c.want.height) << c.what;
    EXPECT_EQ(page.image, c.want.image) << c.what;
  }
}

// A page side grown to 3 points, found the slow way: drawings of 1, 2, 3... pixels, each
// measured as a page of its own, until the margin and the drawing reach 3 points.
pdf::MicroPoints grown_by_pixels(pdf::MicroPoints margin, std::int16_t scale, std::int16_t overall,
                                 std::int32_t dpi) {
  // Only the horizontal fields are filled in: the height of 1 pixel and the vertical defaults
  // cannot affect the one value read back, the matrix's a.
  pdf::RealSizeLayout layout;
  layout.x_dpi = dpi;
  layout.scx = scale;
  layout.scg = overall;
  // The bound stays below 65535 because the counter is 16 bits wide: with <= it would wrap to 0
  // and the loop would have no end.
  for (std::uint16_t pixels = 1; pixels < 65535; ++pixels) {
    // The matrix is read and not the page's width, which is already raised to 3 points and would
    // end the search at the first pixel. Each count is measured afresh, so the length is rounded
    // once, not once per pixel.
    const pdf::MicroPoints a = pdf::real_size_page(pixels, 1, layout).image.a;
    // A mirrored drawing has a negative a, but takes up the same length on the page.
    const pdf::MicroPoints length = margin + (a < 0 ? -a : a);
    if (length >= 3 * kPoint) return length;
  }
  // No page has a negative width, so a search that runs out of pixels fails the comparison instead
  // of passing by chance.
  return -1;
}

TEST(PdfGeometry, SmallestPageGrownByWholePixels) {
  // A short side grown to the fewest whole pixels of its drawing that reach 3 points, as
  // adding one pixel at a time finds it.
  const struct {
    // The extent must not exceed the count the search arrives at, since grown_by_pixels starts
    // from one pixel and knows nothing of the image's real width. That count must also stay under
    // 65535: 1% of 1% at 72 dpi is 0.0001 points a pixel, which needs 30000.
    std::uint16_t extent;
    std::int16_t margin, scale, overall;
    std::int32_t dpi;
  } cases[] = {
      {13, 0, 100, 100, 300},    {5, 0, 100, 100, 300},   {1, 0, 100, 100, 72},
      {1, 1, 100, 100, 72},      {2, 0, 100, 100, 204},   {3, 0, 100, 100, 196},
      {7, 1, 37, 100, 203},      {1, 2, 100, 100, 32767}, {2, 0, -100, 100, 300},
      {9, 0, 100, -50, -300},    {1, 0, 1, 1, 72},        {3, -1, 100, 100, 97},
      {11, 0, 250, 100, 1200},   {4, -2, 3, 100, 600},    {1, 0, 100, 100, 1},
  };
  for (const auto& c : cases) {
    pdf::RealSizeLayout layout;
    layout.x_dpi = c.dpi;
    // The layout takes its margin in whole points, while grown_by_pixels expects millionths, hence
    // the multiplication by kPoint in the call below.
    layout.x = c.margin;
    layout.scx = c.scale;
    layout.scg = c.overall;
    // Width alone is checked, with an image one pixel high, as the loop varies only the horizontal
    // values.
    EXPECT_EQ(pdf::real_size_page(c.extent, 1, layout).width,
              grown_by_pixels(pdf::MicroPoints{c.margin} * kPoint, c.scale, c.overall, c.dpi))
        << c.extent << " pixels, margin " << c.margin << ", " << c.scale << "% of " << c.overall
        << "% at " << c.dpi << " dpi";
  }
}

// Runs the whole program, so the options, the page's arithmetic and the numbers printed in the PDF
// are checked together. Across, 3 pixels x 72 / 32767 x 1% x 1% is less than a millionth of a
// point and rounds to 0; up, where only -s1 applies, a length remains to grow by.
TEST(PdfGeometry, SmallestPageOfATinyDrawingFoundAtOnce) {
  // A margin of -32768 points and a drawing of 0.00002 points a pixel: 1.5 billion pixels to
  // reach 3 points, found in one step (adding them one at a time took minutes). The width's
  // drawing is no millionth long: nothing drawn, a page of 3 points.
  test::TempDir dir;
  // Both dpi fields are 0 so that -r32767 sets the resolution; a dpi stated by the file would win
  // over it.
  test::write_file(dir / "w3.pcx", test::pcx_file({.xmax = 2, .ymax = 2, .hdpi = 0, .vdpi = 0,
                                                    .bytes_per_line = 2},
                                                   test::encode_rows({{0x1F, 0}, {0, 0}, {0, 0}})));
  test::RunOptions o;
  o.args = {"--pdf", "-x-32768", "-y-32768", "-s1", "-w1", "-r32767", "-ow3.pdf", "w3.pcx"};
  o.cwd = dir.path();
  // The limit is part of the test: a return to adding pixels singly shows up as a timeout, not as
  // a run that takes minutes.
  o.timeout_seconds = 10;
  const test::RunResult r = test::run_monops(o);
  // Asked before the status, so that a slow run is reported as slow and not as a failed
  // conversion.
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string error;
  const auto doc = test::read_pdf(test::read_file(dir / "w3.pdf"), error);
  ASSERT_TRUE(doc) << error;
  // 1,491,399,107 pixels of 7200 x 10^6 / (32767 x 10^4) millionths each, 32771.000001 points:
  // one fewer falls short of 32771.
  EXPECT_EQ(test::dict_value(doc->page(0).value, "MediaBox"), "[0 0 3 3.000001]");
}

}  // namespace
}  // namespace monops::cli
