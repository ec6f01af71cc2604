// Corpus files converted by the real binary and drawn by Ghostscript: every picture under the
// whole option table, and the files that print wrong for reasons of their own.

#include <gtest/gtest.h>

#include "bitmap.hpp"
#include "corpus.hpp"
#include "files.hpp"
#include "render_check.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

std::string param_name(const testing::TestParamInfo<CorpusFile>& info) {
  return case_name(info.param.name);
}

#define MONOPS_NEED_TOOLS() \
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed"

// One bit, one plane, run-length encoded: each job draws what GraphicsMagick decodes.
class Picture : public testing::TestWithParam<CorpusFile> {};

TEST_P(Picture, RendersAsDecodedUnderEveryOptionSet) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  std::string error;
  const auto decoded = decode_gm(corpus_dir(), f.name, error);
  ASSERT_TRUE(decoded) << error;
  ASSERT_EQ(decoded->width, f.width());
  ASSERT_EQ(decoded->height, f.height());
  run_option_table(f, Check::picture, &*decoded);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Picture, testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture();
                         })),
                         param_name);

// Two, four or eight bits per pixel in one plane: converted, the rows are drawn as grey
// samples, and nothing lands outside the image's box.
class OtherDepth : public testing::TestWithParam<CorpusFile> {};

TEST_P(OtherDepth, StaysInsideTheImageBoxUnderEveryOptionSet) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  test::TempDir tmp;
  ASSERT_EQ(convert_into(corpus_dir(), f.name, {}, tmp / "job.ps"), "");
  EXPECT_NE(test::read_file(tmp / "job.ps")
                .find("\n/bpp " + std::to_string(f.bits_per_pixel) + " def\r\n"),
            std::string::npos);
  run_option_table(f, Check::inside, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Corpus, OtherDepth,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.planes == 1 && f.bits_per_pixel != 1;
                         })),
                         param_name);

// Converts and draws `name` in `dir` with the default resolution, once per argument list.
std::vector<Bitmap> draw(const std::string& dir, const std::string& name, const Geometry& g,
                         const std::vector<std::vector<std::string>>& arg_lists,
                         const test::TempDir& tmp) {
  std::vector<Page> pages;
  for (const auto& args : arg_lists) {
    pages.push_back(g.page("job" + std::to_string(pages.size()) + ".ps", 300));
    EXPECT_EQ(convert_into(dir, name, args, tmp / pages.back().job), "");
  }
  std::string error;
  auto drawn = render(tmp.path(), pages, error);
  EXPECT_TRUE(drawn) << error;
  return drawn ? std::move(*drawn) : std::vector<Bitmap>{};
}

// ImageMagick's own 1-bit files store bit 1 = black. monops reads bit 1 as white, as the
// format has it, so they print as negatives; -i prints them right. The picture they should
// show is the Ghostscript encoder's file of the same source.
class StoredNegative : public testing::TestWithParam<CorpusFile> {};

TEST_P(StoredNegative, PrintsAsNegativeAndRightWithInvert) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  const auto reference = corpus_where([&](const CorpusFile& other) {
    return other.source == f.source && other.encoder.starts_with("gs-pcxmono");
  });
  ASSERT_FALSE(reference.empty());
  std::string error;
  const auto source = decode_gm(corpus_dir(), reference.front().name, error);
  ASSERT_TRUE(source) << error;

  const Geometry g = geometry(f, OptionSet{});
  test::TempDir tmp;
  const auto pages = draw(corpus_dir(), f.name, g, {{}, {"-i"}}, tmp);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(check_picture(pages[0], carried(*source, g, true), g), "") << "as stored";
  EXPECT_EQ(check_picture(pages[1], carried(*source, g, false), g), "") << "with -i";
}

INSTANTIATE_TEST_SUITE_P(Corpus, StoredNegative,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture() && f.encoder == "im-png8";
                         })),
                         param_name);

// Encoding 0 stores the rows raw. monops decodes every file as run-length data, so these
// print wrong (still inside their box); saved again compressed, they print right.
class Uncompressed : public testing::TestWithParam<CorpusFile> {};

TEST_P(Uncompressed, PrintsWrongAsStoredAndRightResavedCompressed) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  std::string error;
  const auto decoded = decode_gm(corpus_dir(), f.name, error);
  ASSERT_TRUE(decoded) << error;
  const Geometry g = geometry(f, OptionSet{});
  const Bitmap want = carried(*decoded, g, false);

  test::TempDir tmp;
  const auto stored = draw(corpus_dir(), f.name, g, {{}}, tmp);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(check_picture(stored[0], want, g), "") << "raw rows read as run-length data";
  EXPECT_EQ(check_inside(stored[0], g), "");

  test::TempDir resaved_dir;
  const test::RunResult r =
      run_program(tools()->gm, {"convert", f.name, resaved_dir / "resaved.pcx"}, corpus_dir());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string resaved = test::read_file(resaved_dir / "resaved.pcx");
  ASSERT_GT(resaved.size(), 2u);
  ASSERT_EQ(resaved[2], 1) << "saved run-length encoded";
  const auto fixed = draw(resaved_dir.path(), "resaved.pcx", g, {{}}, tmp);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_EQ(check_picture(fixed[0], want, g), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, Uncompressed,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.planes == 1 && f.bits_per_pixel == 1 && f.encoding == 0;
                         })),
                         param_name);

// The tests draw many jobs in one Ghostscript run, each page's resolution set by
// setpagedevice; that must give the raster `-r<res>` on the command line gives.
TEST(GhostscriptPages, PerPageResolutionDrawsLikeTheCommandLineOption) {
  MONOPS_NEED_TOOLS();
  const auto files = corpus_where([](const CorpusFile& f) { return f.name == "text_r72.gm.pcx"; });
  ASSERT_EQ(files.size(), 1u);
  struct Case {
    std::vector<std::string> args;
    int res;
  };
  const Case cases[] = {{{"-r600", "-x100", "-y250"}, 600}, {{"-r150", "-s33"}, 150}};
  test::TempDir tmp;
  std::vector<Page> pages;
  for (const Case& c : cases) {
    OptionSet set;
    set.res = c.res;
    pages.push_back(
        geometry(files[0], set).page("job" + std::to_string(pages.size()) + ".ps", c.res));
    ASSERT_EQ(convert_into(corpus_dir(), files[0].name, c.args, tmp / pages.back().job), "");
  }
  std::string error;
  const auto together = render(tmp.path(), pages, error);
  ASSERT_TRUE(together) << error;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].job);
    const auto alone = render_alone(tmp.path(), pages[i], error);
    ASSERT_TRUE(alone) << error;
    ASSERT_EQ(alone->width, (*together)[i].width);
    ASSERT_EQ(alone->height, (*together)[i].height);
    EXPECT_EQ(black_bounds(*alone).right, black_bounds((*together)[i]).right);
    EXPECT_TRUE(alone->pixels == (*together)[i].pixels);
  }
}

}  // namespace
}  // namespace monops::render
