// Pages of a size given: the page options scanned (their refusals), and the geometry of an image laid on the page by the command line's options: centred, shrunk,
// fitted, cut, turned, mirrored, within margins, exact to the millionth.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli/document.hpp"
#include "cli/options.hpp"
#include "cli/page_options.hpp"
#include "files.hpp"
#include "monops/pdf/real_size.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"

namespace monops::cli {
namespace {

using pdf::kPoint;
using pdf::MicroPoints;

// The options of `args` (a file name added), scanned.
struct Scanned {
  // What the scan stored, page layout included; page_geometry takes it as it stands.
  OptionRecord options;
  // The action tells whether the program would run or refuse; the problem holds the refusal's
  // text.
  ScanResult result;
};
// Takes the arguments by value because it adds the file name to its own copy.
Scanned scan(std::vector<std::string> args) {
  args.push_back("in.pcx");
  // The views are made after the last push_back: growing the vector moves its strings, and views
  // taken earlier could point at freed storage.
  std::vector<std::string_view> views(args.begin(), args.end());
  Scanned s;
  s.result = scan_arguments(views, s.options);
  s.result.input_name = {};  // a view into `args`, gone on return
  s.result.unknown = {};
  return s;
}

// A null message means that only the refusal is checked, not its wording. A margin is refused once
// twice its length uses up the shorter side: 2 x 297.637795 is 595.27559 points, exactly A4's
// width in millionths.
TEST(PageOptions, Refused) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--pdf", "--page-size=a7"},
       "Unknown page size 'a7' (a4, a3, a5, letter, legal or WIDTHxHEIGHT, each side a number of "
       "pt (the default), mm or in from 3 to 14400 points, as 210x297mm or 8.5x11in)."},
      {{"--pdf", "--page-size="}, nullptr},
      {{"--pdf", "--page-size=a4", "--fit=inside"}, "Unknown fit 'inside' (shrink, into or none)."},
      {{"--pdf", "--page-size=a4", "--margin=1cm"},
       "Unknown margin '1cm' (a number of pt, the default, mm or in, as 10mm)."},
      {{"--pdf", "--page-size=a4", "--margin=-1"}, nullptr},
      {{"--pdf", "--page-size=a4", "--margin=297.637795"}, "The margin leaves no room on the page."},
      {{"--pdf", "--page-size=100x100", "--margin=50"}, "The margin leaves no room on the page."},
      {{"--pdf", "--fit=into"}, "--fit, --margin and --no-rotate need --page-size."},
      {{"--pdf", "--margin=5"}, "--fit, --margin and --no-rotate need --page-size."},
      {{"--pdf", "--no-rotate"}, "--fit, --margin and --no-rotate need --page-size."},
      {{"--page-size=a4"}, "--page-size is for PDF documents (--pdf)."},
  };
  for (const auto& c : cases) {
    const Scanned s = scan(c.args);
    EXPECT_EQ(s.result.action, ScanResult::Action::kRefused) << c.args.back();
    if (c.message != nullptr) {
      EXPECT_EQ(s.result.problem, c.message) << c.args.back();
    }
  }
  // Held: a margin that leaves a millionth; the last of each option wins.
  const Scanned held = scan({"--pdf", "--page-size=100x200", "--margin=49.999999", "--fit=none",
                             "--fit=into", "--page-size=a4"});
  // Fatal on failure, because the layout is dereferenced next. The size expected is A4's 210 x 297
  // mm at 72 / 25.4 points a millimetre, 595.2755905... x 841.8897637..., cut to millionths.
  ASSERT_EQ(held.result.action, ScanResult::Action::kRun) << held.result.problem;
  ASSERT_TRUE(held.options.page.layout);
  EXPECT_EQ(*held.options.page.layout,
            (pdf::FitLayout{595'275'590, 841'889'763, 49'999'999, pdf::Fit::kInto, true}));
  // Without --page-size the layout is absent, not filled with defaults; its absence is what says
  // that no page size was given.
  EXPECT_FALSE(scan({"--pdf"}).options.page.layout);
}

// One dpi serves both axes. Passing 0 leaves the resolution to -r, which the case with -r-100
// needs for its negative value to count.
pcx::Image image_of(std::uint16_t width, std::uint16_t height, std::uint16_t dpi) {
  pcx::Image image;
  image.width = width;
  image.height = height;
  image.hdpi = image.vdpi = dpi;
  return image;
}

// An upright drawing has its sizes in a and d; a quarter turn puts them in b and c and leaves a
// and d at 0. Turned into 612 x 792, the image's width runs up the page as b = 792 and its height
// leftward as c = -396. From e = 504 it therefore covers 108 to 504, with 108 points of white on
// both sides.
TEST(PageOptions, Geometry) {
  // 600 x 300 pixels at 100 dpi: 432 x 216 points.
  const pcx::Image wide = image_of(600, 300, 100);
  const MicroPoints p = kPoint;
  // With a page of 300 x 500 and a margin of 10 the room is 280 x 480. Upright, 432 points would
  // have to shrink to 280; turned, 216 x 432 fits at real size, so the turn wins. For the A4 scan
  // the white left over is 595'275'590 - 595'178'623 = 96'967, and half of it, rounded toward
  // zero, is 48'483.
  const struct {
    const char* what;
    std::vector<std::string> args;
    pcx::Image image;
    pdf::PageGeometry want;
  } cases[] = {
      {"smaller than the page: real size, centred",
       {"--page-size=612x792"}, wide, {612 * p, 792 * p, {432 * p, 0, 0, 216 * p, 90 * p, 288 * p}}},
      {"into: turned, which shows it larger (792 / 432 over 612 / 432)",
       {"--page-size=612x792", "--fit=into"}, wide,
       {612 * p, 792 * p, {0, 792 * p, -396 * p, 0, 504 * p, 0}}},
      {"into, never turned",
       {"--page-size=612x792", "--fit=into", "--no-rotate"}, wide,
       {612 * p, 792 * p, {612 * p, 0, 0, 306 * p, 0, 243 * p}}},
      {"shrunk alike either way: upright",
       {"--page-size=3x3in"}, wide, {216 * p, 216 * p, {216 * p, 0, 0, 108 * p, 0, 54 * p}}},
      {"shrunk upright, or turned at real size within the margins: turned",
       {"--page-size=300x500", "--margin=10"}, wide,
       {300 * p, 500 * p, {0, 432 * p, -216 * p, 0, 258 * p, 34 * p}}},
      {"at real size, turned where more of it shows",
       {"--page-size=300x500", "--fit=none"}, wide,
       {300 * p, 500 * p, {0, 432 * p, -216 * p, 0, 258 * p, 34 * p}}},
      {"at real size, cut alike either way: upright, centred off the page's corner",
       {"--page-size=200x200", "--fit=none", "--margin=90"}, wide,
       {200 * p, 200 * p, {432 * p, 0, 0, 216 * p, -116 * p, -8 * p}}},
      {"mirrored across",
       {"--page-size=612x792", "--fit=into", "--no-rotate", "-w-100"}, wide,
       {612 * p, 792 * p, {-612 * p, 0, 0, 306 * p, 612 * p, 243 * p}}},
      {"mirrored up, turned",
       {"--page-size=612x792", "--fit=into", "-h-100"}, wide,
       {612 * p, 792 * p, {0, 792 * p, 396 * p, 0, 108 * p, 0}}},
      {"mirrored across, turned",
       {"--page-size=612x792", "--fit=into", "-r-100"}, image_of(600, 300, 0),
       {612 * p, 792 * p, {0, -792 * p, 396 * p, 0, 108 * p, 792 * p}}},
      {"scales count as the real size",
       {"--page-size=612x792", "-s50"}, wide,
       {612 * p, 792 * p, {216 * p, 0, 0, 108 * p, 198 * p, 342 * p}}},
      // 2480 x 3508 at 300 dpi is 595.2 x 841.92 points: A4's height holds it, its width
      // 2480 x 841.889763 / 3508 rounded toward zero, centred toward zero.
      {"an A4 scan onto A4, exact to the millionth",
       {"--page-size=a4", "--fit=into"}, image_of(2480, 3508, 300),
       {595'275'590, 841'889'763, {595'178'623, 0, 0, 841'889'763, 48'483, 0}}},
      {"an odd white divided toward zero",
       {"--page-size=100.000001x100", "--fit=into", "--no-rotate"}, wide,
       {100'000'001, 100 * p, {100'000'001, 0, 0, 50'000'000, 0, 25 * p}}},
      {"scaled to nothing: not drawn",
       {"--page-size=a4", "-w0"}, wide, {595'275'590, 841'889'763, {0, 0, 0, 0, 0, 0}}},
      {"-x and -y play no part",
       {"--page-size=612x792", "-x100", "-y-50"}, wide,
       {612 * p, 792 * p, {432 * p, 0, 0, 216 * p, 90 * p, 288 * p}}},
  };
  for (const auto& c : cases) {
    // --pdf is added here for every case, since --page-size is refused without it.
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Scanned s = scan(args);
    ASSERT_EQ(s.result.action, ScanResult::Action::kRun) << c.what << ": " << s.result.problem;
    const pdf::PageGeometry page = page_geometry(c.image, s.options, {0, 1, false});
    EXPECT_EQ(page.width, c.want.width) << c.what;
    EXPECT_EQ(page.height, c.want.height) << c.what;
    // Short names for the failure message, which prints all six numbers of both matrices: a miss
    // may be one millionth in a single one.
    const pdf::Matrix& m = page.image;
    const pdf::Matrix& w = c.want.image;
    EXPECT_EQ(m, w) << c.what << ": [" << m.a << " " << m.b << " " << m.c << " " << m.d << " "
                    << m.e << " " << m.f << "], want [" << w.a << " " << w.b << " " << w.c << " "
                    << w.d << " " << w.e << " " << w.f << "]";
  }
}

// Checks rules that hold for whatever is drawn, where the table above checks exact results.
TEST(PageOptions, EveryFitWithinItsRoomAndCentred) {
  // Images, resolutions, scales and pages drawn at random (the same every run), the largest
  // among them: the page exactly as given; the drawing centred to a millionth; fitted, within
  // the room with one side filling it (into) or at real size where it fits (shrink); at real
  // size with --fit=none; turned only where allowed.
  std::mt19937 random(26);
  // Every value comes from the one generator in turn, so adding, removing or moving a pick changes
  // all the cases after it, and the number printed on failure then names another case. Both bounds
  // are included.
  const auto pick = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const auto magnitude = [](MicroPoints v) { return v < 0 ? -v : v; };
  for (int i = 0; i < 20000; ++i) {
    // Every tenth case takes the widest image at 1 dpi with the largest scales. That drawing is
    // about 5 x 10^17 millionths of a point long: it fits 64 bits, but a product of it with a page
    // side does not.
    const bool extreme = i % 10 == 0;
    const auto width = static_cast<std::uint16_t>(extreme ? 65535 : pick(1, 5000));
    const auto height = static_cast<std::uint16_t>(pick(1, extreme ? 65535 : 5000));
    pdf::RealSizeLayout size;
    // One resolution in ten or so is negative, which mirrors the image as a negative scale does.
    size.x_dpi = static_cast<std::int32_t>(pick(1, extreme ? 1 : 2400) * (pick(0, 9) == 0 ? -1 : 1));
    size.y_dpi = static_cast<std::int32_t>(pick(1, 2400));
    // The range includes 0, so some cases have nothing to draw and reach the early continue below.
    size.scx = static_cast<std::int16_t>(extreme ? 32767 : pick(-300, 300));
    size.scy = static_cast<std::int16_t>(pick(-300, 300));
    size.scg = static_cast<std::int16_t>(extreme ? -32768 : pick(1, 200));
    pdf::FitLayout fit;
    fit.page_width = pick(pdf::kSmallestPageSide, pdf::kLargestPageSide);
    fit.page_height = pick(pdf::kSmallestPageSide, pdf::kLargestPageSide);
    // The largest margin still leaves room: a short side of 3'000'001 gives at most 1'500'000,
    // twice which leaves one millionth.
    fit.margin = pick(0, (std::min(fit.page_width, fit.page_height) - 1) / 2);
    // Relies on Fit having exactly the values 0 to 2; a new kind of fit needs a wider range here
    // to be tested.
    fit.fit = static_cast<pdf::Fit>(pick(0, 2));
    fit.rotate = pick(0, 1) == 1;
    const pdf::PageGeometry page = pdf::fitted_page(width, height, size, fit);
    const pdf::Matrix& m = page.image;
    const std::string what = std::to_string(i);
    ASSERT_EQ(page.width, fit.page_width) << what;
    ASSERT_EQ(page.height, fit.page_height) << what;
    if (!fit.rotate) {
      ASSERT_TRUE(m.b == 0 && m.c == 0) << what;
    }
    // The turn is read back from the matrix, as the page does not report it. Asking for a nonzero
    // b or c keeps an all-zero matrix from counting as turned.
    const bool turned = m.a == 0 && m.d == 0 && (m.b != 0 || m.c != 0);
    // One of the two terms is 0 whether the drawing is upright or turned, so the sum is its extent
    // across the page.
    const MicroPoints across = magnitude(m.a) + magnitude(m.c);
    const MicroPoints up = magnitude(m.b) + magnitude(m.d);
    // The same image laid out without a page size serves as the yardstick. Only its matrix is
    // used, since its page may have been grown to 3 points.
    const pdf::Matrix real = pdf::real_size_page(width, height, size).image;
    // When one side comes to nothing the whole matrix must be zero, offsets included, and the
    // checks of room and centring have nothing to measure.
    if (real.a == 0 || real.d == 0) {
      ASSERT_EQ(m, (pdf::Matrix{0, 0, 0, 0, 0, 0})) << what;
      continue;
    }
    const MicroPoints own_w = turned ? up : across;  // the image's own width, drawn
    const MicroPoints own_h = turned ? across : up;
    const MicroPoints room_w = fit.page_width - 2 * fit.margin;
    const MicroPoints room_h = fit.page_height - 2 * fit.margin;
    // Magnitudes are compared, because a turn together with mirroring may change the signs but not
    // the lengths.
    const bool real_size = own_w == magnitude(real.a) && own_h == magnitude(real.d);
    // Without fitting, the drawing may reach beyond the margins and the page, so the room is not
    // checked.
    if (fit.fit == pdf::Fit::kNone) {
      ASSERT_TRUE(real_size) << what;
    } else {
      ASSERT_TRUE(across <= room_w && up <= room_h) << what;
      // A shrunk drawing that is not at real size must fill the room as tightly as --fit=into
      // does. The equality is exact: the side that limits the scale has to be the room itself, not
      // a rounded neighbour of it.
      if (fit.fit == pdf::Fit::kInto || !real_size) {
        ASSERT_TRUE(across == room_w || up == room_h) << what;
      }
    }
    // Centred: as much white left as right, and below as above, to a millionth.
    const MicroPoints left = std::min({m.e, m.e + m.a, m.e + m.c, m.e + m.a + m.c});
    const MicroPoints bottom = std::min({m.f, m.f + m.b, m.f + m.d, m.f + m.b + m.d});
    // Twice the left white plus the drawing equals the page when centred. An odd white leaves 1
    // over: 2 x 48'483 + 595'178'623 is one less than 595'275'590.
    ASSERT_LE(magnitude(2 * left + across - fit.page_width), 1) << what;
    ASSERT_LE(magnitude(2 * bottom + up - fit.page_height), 1) << what;
  }
}

// The input is valid and the output already exists, so the refusal can come only from the option,
// and any early opening of the output would show in its contents.
TEST(PageOptions, RefusedByTheProgram) {
  // A value refused: the message, status 1, and no output touched.
  test::TempDir dir;
  test::write_file(dir / "in.pcx", test::numbered_page(40));
  test::write_file(dir / "out.pdf", "yesterday's");
  const test::RunResult r =
      test::run_monops({"--pdf", "--page-size=a4", "--fit=big", "-oout.pdf", "in.pcx"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unknown fit 'big' (shrink, into or none).\r\n");
  EXPECT_EQ(r.out, "");
  // The old contents prove that the options are judged before the output is opened for writing.
  EXPECT_EQ(test::read_file(dir / "out.pdf"), "yesterday's");
}

}  // namespace
}  // namespace monops::cli
