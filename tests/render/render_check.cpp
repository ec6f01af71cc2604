/*
 * Converts files under many option sets and compares the resulting PostScript jobs with what those
 * options should give. For drawn pages, geometry() turns a row of option_sets() into device pixels
 * and check_picture() compares the page with a reference bitmap. For bounding boxes, the job's own
 * box decides how its page is laid out, and check_ink() holds it against the measured ink. The
 * checks return an empty string on success, so a test comparing with "" prints the mismatch. Jobs
 * are converted first, since one Ghostscript run takes the whole batch.
 */
#include "render_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "files.hpp"
#include "process.hpp"

namespace monops::render {

// The program sees only args while geometry() sees only the other fields, so both halves of a row
// must say the same. The order must stay fixed, because run_option_table() looks rows up again by
// index.
const std::vector<OptionSet>& option_sets() {
  static const std::vector<OptionSet> sets = {
      {.args = {}},
      {.args = {"-x36", "-y72"}, .x = 36, .y = 72},
      {.args = {"-x100", "-y250"}, .x = 100, .y = 250},
      {.args = {"-r72"}, .res = 72},
      {.args = {"-r150"}, .res = 150},
      {.args = {"-r600"}, .res = 600},
      {.args = {"-s200"}, .scg = 200},
      {.args = {"-w300", "-h200"}, .scx = 300, .scy = 200},
      {.args = {"-s400"}, .scg = 400},
      {.args = {"-i"}, .invert = true},
      {.args = {"-r72", "-x36", "-y72", "-w300", "-h200", "-i"},
       .res = 72,
       .x = 36,
       .y = 72,
       .scx = 300,
       .scy = 200,
       .invert = true},
      {.args = {"-a"}, .autoscale = true},
      {.args = {"-a", "-r144"}, .res = 144, .autoscale = true},
      {.args = {"-a", "-i", "-r600", "-x36", "-y36"},
       .res = 600,
       .x = 36,
       .y = 36,
       .invert = true,
       .autoscale = true},
      {.args = {"-s33"}, .scg = 33},
      {.args = {"-w150"}, .scx = 150},
  };
  return sets;
}

std::vector<std::vector<std::string>> box_option_args() {
  std::vector<std::vector<std::string>> all;
  for (const OptionSet& set : option_sets()) all.push_back(set.args);
  const std::vector<std::vector<std::string>> more = {
      {"-s-100"},                       // mirrored about the origin on both axes
      {"-w-150", "-h200", "-x50"},      // mirrored left of x only
      {"-r0"},                          // drawn as at 72 dpi
      {"-r72", "-x-20", "-y-30"},       // off the page's corner
      {"-r1200", "-s70"},
      {"-r-300"},                       // a negative resolution mirrors too
      {"-h65586", "-w70000"},           // past 16 bits: 50 % and 4464 %
      {"-a", "-r-600", "-s-50"},
  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

std::string label(const OptionSet& set) {
  if (set.args.empty()) return "defaults (-r300)";
  std::string text;
  for (const std::string& a : set.args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// 100 % times 100 % is stored as 10000, so -s200 gives 20000 and is whole, while -w150 gives 15000
// and is not. The sign tests are needed because 0 and negative multiples also leave no remainder.
bool Geometry::integral() const {
  return kx_percent2 > 0 && ky_percent2 > 0 && kx_percent2 % 10000 == 0 && ky_percent2 % 10000 == 0;
}

// Rounds the far edges up and adds the margin at the right and top. With -x36 at 300 dpi, ox is
// 150, so 45 columns at scale 1 need 150 + 45 + 8 = 203 pixels.
Page Geometry::page(std::string job, int res) const {
  const int margin = 8;
  return {.job = std::move(job),
          .res = res,
          .width = static_cast<int>(std::ceil(ox + columns * kx())) + margin,
          .height = static_cast<int>(std::ceil(oy + rows * ky())) + margin};
}

namespace {

// The scale the program settles on for one axis: with -a, scale x res / dpi, truncated,
// unless the dpi field is 0.
int auto_scaled(int scale, int res, int dpi) { return dpi == 0 ? scale : scale * res / dpi; }

}  // namespace

// With -a the integer division comes before scg is multiplied in: scale 100 at 600 dpi for a file
// of 204 dpi becomes 294, and scg 100 makes that 29400, or 2.94 device pixels per image pixel.
Geometry geometry(const CorpusFile& f, const OptionSet& set) {
  Geometry g;
  const int scx = set.autoscale ? auto_scaled(set.scx, set.res, f.hdpi) : set.scx;
  const int scy = set.autoscale ? auto_scaled(set.scy, set.res, f.vdpi) : set.scy;
  g.kx_percent2 = scx * set.scg;
  g.ky_percent2 = scy * set.scg;
  // x and y count points of 1/72 inch. Dividing by 72.0 keeps the fraction: -x100 at 300 dpi gives
  // 416.67 pixels.
  g.ox = set.x * set.res / 72.0;
  g.oy = set.y * set.res / 72.0;
  g.columns = f.width();
  g.rows = f.height();
  return g;
}

namespace {

int nearest(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// The picture as the job should show it: every pixel, negated with -i.
Bitmap carried(const Bitmap& decoded, bool invert) { return invert ? inverted(decoded) : decoded; }

namespace {

// The black pixels' extent on a page of `page_height` rows, when a device pixel takes the
// colour of the image pixel under its centre.
Box sampled_bounds(const Bitmap& picture, const Geometry& g, int page_height) {
  // Offsets count up from the bottom of the page but bitmap rows count down from the top. On a
  // page of 60 rows, 21 picture rows at scale 1 with oy 0 start at row 39.
  const double top = page_height - g.oy - g.rows * g.ky();
  // Starts inside out so that the first black pixel sets all four sides. If none is found, the
  // return replaces these extremes with a default Box.
  Box box{1 << 30, 1 << 30, -1, -1};
  const int x0 = static_cast<int>(std::floor(g.ox));
  const int x1 = static_cast<int>(std::ceil(g.ox + picture.width * g.kx()));
  const int y0 = static_cast<int>(std::floor(top));
  const int y1 = static_cast<int>(std::ceil(top + picture.height * g.ky()));
  for (int y = y0; y < y1; ++y) {
    // Adding 0.5 samples at the device pixel's centre. With ky 0.33 and top 10, device row 10
    // reads picture row 1 and device row 11 reads row 4, so rows 2 and 3 leave no mark.
    const int row = static_cast<int>(std::floor((y + 0.5 - top) / g.ky()));
    // The range was rounded outwards, so a centre may lie outside the picture and must be skipped
    // before at() is called.
    if (row < 0 || row >= picture.height) continue;
    for (int x = x0; x < x1; ++x) {
      const int column = static_cast<int>(std::floor((x + 0.5 - g.ox) / g.kx()));
      if (column < 0 || column >= picture.width || picture.at(column, row) == 0) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box.empty() ? Box{} : box;
}

bool sliver(const Box& b) { return b.right - b.left <= 1 || b.bottom - b.top <= 1; }

}  // namespace

// Pixel for pixel where the scales are whole numbers; elsewhere the extent of the black
// pixels must match within one device pixel.
std::string check_picture(const Bitmap& page, const Bitmap& picture, const Geometry& g) {
  if (g.integral()) {
    const int kx = g.kx_percent2 / 10000, ky = g.ky_percent2 / 10000;
    const Bitmap want = enlarged(picture, kx, ky);
    // The top is counted from the drawn page's own height, because the page may be larger than
    // requested and the picture is anchored at the bottom.
    return compare_placed(page, want, nearest(g.ox), page.height - nearest(g.oy) - want.height);
  }
  const Box got = black_bounds(page);
  const Box want = sampled_bounds(picture, g, page.height);
  if (got.empty() || want.empty()) {
    // Detail thinner than a device pixel may fall between pixel centres.
    if ((got.empty() || sliver(got)) && (want.empty() || sliver(want))) return {};
    return got.empty() ? "nothing drawn" : "marks on a page that should be white";
  }
  const int have[4] = {got.left, got.top, got.right, got.bottom};
  const int need[4] = {want.left, want.top, want.right, want.bottom};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // A wanted edge of 100 accepts 99 to 101. The loop goes on after a mismatch so that the
    // message names each edge that is off.
    if (std::abs(have[i] - need[i]) > 1) {
      static const char* const edge[4] = {"left", "top", "right", "bottom"};
      out += std::string(edge[i]) + " edge at " + std::to_string(have[i]) + ", want " +
             std::to_string(need[i]) + "; ";
    }
  }
  return out;
}

std::optional<std::array<long long, 4>> job_box(const std::string& job) {
  // The leading newline ties the match to the start of a line, so the same text further along a
  // line is passed over.
  const std::size_t at = job.find("\n%%BoundingBox: ");
  if (at == std::string::npos) return std::nullopt;
  std::array<long long, 4> box{};
  if (std::sscanf(job.c_str() + at, "\n%%%%BoundingBox: %lld %lld %lld %lld", &box[0], &box[1],
                  &box[2], &box[3]) != 4) {
    return std::nullopt;
  }
  return box;
}

std::string check_ink(const std::string& job, const InkBox& ink) {
  const auto box = job_box(job);
  if (!box) return "no %%BoundingBox line";
  // The device's own numbers carry single-precision noise of a few millionths of a point.
  constexpr double kNoise = 0.01;
  const double have[4] = {ink.left, ink.bottom, ink.right, ink.top};
  const double sign[4] = {1, 1, -1, -1};  // how far inside the box each side lies
  std::string out;
  for (std::size_t i = 0; i < 4; ++i) {
    // The sign turns each side into a distance inwards: left ink 10.4 with box 10 gives 0.4, right
    // ink 99.2 with box 100 gives 0.8, and right ink 100.5 gives -0.5, which fails.
    const double inside = sign[i] * (have[i] - static_cast<double>((*box)[i]));
    if (inside < -kNoise || inside > 1 + kNoise) {
      static const char* const side[4] = {"left", "bottom", "right", "top"};
      out += std::string(side[i]) + " ink at " + std::to_string(have[i]) + ", box at " +
             std::to_string((*box)[i]) + "; ";
    }
  }
  return out;
}

std::string convert_into(const std::string& dir, const std::string& name,
                         const std::vector<std::string>& args, const std::string& job) {
  test::RunOptions run;
  run.args = args;
  run.args.push_back(name);
  run.cwd = dir;
  run.stdout_path = job;
  const test::RunResult r = test::run_monops(run);
  // Text on standard error counts as a failure even when the status is 0.
  if (r.status == 0 && r.err.empty()) return {};
  return "monops status " + std::to_string(r.status) + ": " + r.err;
}

void run_option_table(const CorpusFile& f, const Bitmap& reference) {
  test::TempDir tmp;
  std::vector<Geometry> geometries;
  std::vector<Page> pages;
  for (const OptionSet& set : option_sets()) {
    SCOPED_TRACE(label(set));
    const Geometry g = geometry(f, set);
    Page page = g.page("job" + std::to_string(pages.size()) + ".ps", set.res);
    // A failed ASSERT leaves the function, so geometries and pages cannot fall out of step with
    // the option table.
    ASSERT_EQ(convert_into(corpus_dir(), f.name, set.args, tmp / page.job), "");
    geometries.push_back(g);
    pages.push_back(std::move(page));
  }
  std::string error;
  const auto drawn = render(tmp.path(), pages, error);
  ASSERT_TRUE(drawn) << error;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const OptionSet& set = option_sets()[i];
    const Bitmap& page = (*drawn)[i];
    SCOPED_TRACE(label(set));
    ASSERT_GE(page.width, pages[i].width);
    ASSERT_GE(page.height, pages[i].height);
    EXPECT_EQ(check_picture(page, carried(reference, set.invert), geometries[i]), "");
  }
}

void run_box_table(const CorpusFile& f) {
  test::TempDir tmp;
  const auto sets = box_option_args();
  std::vector<BoxJob> jobs;
  for (const auto& args : sets) {
    const std::string name = "job" + std::to_string(jobs.size()) + ".ps";
    ASSERT_EQ(convert_into(corpus_dir(), f.name, args, tmp / name), "");
    const auto box = job_box(test::read_file(tmp / name));
    ASSERT_TRUE(box) << name;
    // A page that holds the box with a margin of 10 points all round.
    const long long margin = 10;
    // A box of -50 -30 150 170 gets a page of 220 by 220 and a shift of 60 and 40. That brings its
    // lower left corner to 10, 10, so ink at negative positions lands on the page.
    jobs.push_back({name, static_cast<long>((*box)[2] - (*box)[0] + 2 * margin),
                    static_cast<long>((*box)[3] - (*box)[1] + 2 * margin),
                    static_cast<long>(margin - (*box)[0]), static_cast<long>(margin - (*box)[1])});
  }
  std::string error;
  const auto ink = measure_ink(tmp.path(), jobs, error);
  ASSERT_TRUE(ink) << error;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::string args;
    for (const std::string& a : sets[i]) args += a + " ";
    SCOPED_TRACE(args.empty() ? "defaults" : args);
    ASSERT_TRUE((*ink)[i]) << "nothing drawn";
    EXPECT_EQ(check_ink(test::read_file(tmp / jobs[i].job), *(*ink)[i]), "");
  }
}

}  // namespace monops::render
