// Compressed jobs (--compress) drawn by Ghostscript: every corpus picture, the benchmark pages
// and a dithered ramp (where Group 4 grows and run-length data stands in) give the very bitmap
// of the plain job, and never a larger job.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "files.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"
#include "render_check.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

std::string param_name(const testing::TestParamInfo<CorpusFile>& info) {
  return case_name(info.param.name);
}

// The image data a job carries.
std::string data_of(const std::string& job) {
  if (job.find("/CCITTFaxDecode filter image") != std::string::npos) return "Group 4";
  if (job.find("/RunLengthDecode filter image") != std::string::npos) return "run-length";
  return "hexadecimal";
}

// Converts `name` in `dir` with and without --compress under each of `sets`, draws every job
// on pages laid out for `f`'s size, and compares each pair. Returns the data each compressed
// job carries.
std::vector<std::string> compare_jobs(const std::string& dir, const std::string& name,
                                      const CorpusFile& f, const std::vector<OptionSet>& sets) {
  test::TempDir tmp;
  std::vector<Page> pages;
  std::vector<std::string> data;
  for (const OptionSet& set : sets) {
    SCOPED_TRACE(label(set));
    Page page = geometry(f, set).page("", set.res);
    const std::string n = std::to_string(pages.size());
    page.job = "plain" + n + ".ps";
    EXPECT_EQ(convert_into(dir, name, set.args, tmp / page.job), "");
    pages.push_back(page);
    page.job = "compressed" + n + ".ps";
    std::vector<std::string> args = set.args;
    args.insert(args.begin(), "--compress");
    EXPECT_EQ(convert_into(dir, name, args, tmp / page.job), "");
    pages.push_back(page);
    const std::string plain = test::read_file(tmp / ("plain" + n + ".ps"));
    const std::string compressed = test::read_file(tmp / page.job);
    EXPECT_LE(compressed.size(), plain.size());
    data.push_back(data_of(compressed));
    EXPECT_NE(compressed.find("%%LanguageLevel: 2"), std::string::npos);
  }
  std::string error;
  const auto drawn = render(tmp.path(), pages, error);
  EXPECT_TRUE(drawn) << error;
  if (!drawn) return data;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(label(sets[i]) + ", " + data[i]);
    const Bitmap& plain = (*drawn)[2 * i];
    const Bitmap& compressed = (*drawn)[2 * i + 1];
    EXPECT_EQ(compressed.width, plain.width);
    EXPECT_EQ(compressed.height, plain.height);
    EXPECT_TRUE(compressed.pixels == plain.pixels) << "the pages differ";
  }
  return data;
}

// Placements, inversion and automatic scaling, and a scale of 0, which draws nothing.
std::vector<OptionSet> compared_sets() {
  std::vector<OptionSet> sets;
  for (const OptionSet& set : option_sets()) {
    if (set.args.empty() || set.args == std::vector<std::string>{"-i"} ||
        set.args == std::vector<std::string>{"-w300", "-h200"} || set.args.size() > 4 ||
        set.args == std::vector<std::string>{"-a"}) {
      sets.push_back(set);
    }
  }
  sets.push_back({.args = {"-s0"}});
  return sets;
}

class Compressed : public testing::TestWithParam<CorpusFile> {};

TEST_P(Compressed, DrawsWhatThePlainJobDraws) {
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed";
  compare_jobs(corpus_dir(), GetParam().name, GetParam(), compared_sets());
}

INSTANTIATE_TEST_SUITE_P(Corpus, Compressed,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture() && f.width() > 0 && f.height() > 0;
                         })),
                         param_name);

// The header fields geometry() reads, for a file made here.
CorpusFile made(const std::string& name, int width, int height, int dpi) {
  CorpusFile f;
  f.name = name;
  f.planes = f.bits_per_pixel = 1;
  f.xmax = width - 1;
  f.ymax = height - 1;
  f.hdpi = f.vdpi = dpi;
  return f;
}

// The benchmark's pages of text, made as bench/compare.sh makes them: Group 4 on both.
TEST(CompressedPages, BenchmarkPagesDrawAsThePlainJobs) {
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed";
  struct Case {
    const char* name;
    int dpi, width, height;
  };
  for (const Case& c : {Case{"page300", 300, 2550, 3300}, Case{"page1200", 1200, 10200, 13200}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string pcx = std::string(c.name) + ".pcx";
    const test::RunResult made_page = run_program(
        tools()->gs,
        {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pcxmono", "-r" + std::to_string(c.dpi),
         "-sPAPERSIZE=letter", "-sOutputFile=" + pcx, MONOPS_BENCH_PAGE},
        dir.path());
    ASSERT_EQ(made_page.status, 0) << made_page.err;
    OptionSet set{.args = {"-r" + std::to_string(c.dpi)}, .res = c.dpi};
    const auto data = compare_jobs(dir.path(), pcx, made(pcx, c.width, c.height, c.dpi), {set});
    EXPECT_EQ(data, std::vector<std::string>{"Group 4"});
  }
}

// A ramp from black to white dithered by error diffusion: Group 4 codes it larger than
// hexadecimal digits, and the job falls back to run-length data.
TEST(CompressedPages, ADitherFallsBackToRunLengthData) {
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed";
  const std::size_t width = 320, height = 240, row_bytes = width / 8;
  std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(row_bytes));
  // Each pixel's error goes on to the pixels right of and below it (index x + 1 is pixel x).
  std::vector<int> error(width + 2, 0), next(width + 2, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const int want = static_cast<int>(255 * x / (width - 1)) + error[x + 1];
      const bool white = want >= 128;
      const int err = want - (white ? 255 : 0);
      if (white) rows[y][x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      error[x + 2] += err * 7 / 16;
      next[x] += err * 3 / 16;
      next[x + 1] += err * 5 / 16;
      next[x + 2] += err / 16;
    }
    error.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
  test::TempDir dir;
  test::PcxFields fields;
  fields.xmax = static_cast<std::uint16_t>(width - 1);
  fields.ymax = static_cast<std::uint16_t>(height - 1);
  fields.bytes_per_line = static_cast<std::uint16_t>(row_bytes);
  test::write_file(dir / "dither.pcx", test::pcx_file(fields, test::encode_rows(rows)));
  const auto data =
      compare_jobs(dir.path(), "dither.pcx", made("dither.pcx", 320, 240, 300),
                   {OptionSet{.args = {}}, OptionSet{.args = {"-i"}, .invert = true}});
  EXPECT_EQ(data, (std::vector<std::string>{"run-length", "run-length"}));
}

}  // namespace
}  // namespace monops::render
