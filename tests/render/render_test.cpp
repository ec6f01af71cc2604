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

// Every picture (one bit, one plane, either encoding): each job draws the file's reference
// reading, over its full width.
class Picture : public testing::TestWithParam<CorpusFile> {};

std::optional<Bitmap> reference_of(const CorpusFile& f, std::string& error) {
  return decode_reference(corpus_dir(), f.name, f.encoding, f.white_first(), error);
}

TEST_P(Picture, RendersAsItsReferenceUnderEveryOptionSet) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  std::string error;
  const auto reference = reference_of(f, error);
  ASSERT_TRUE(reference) << error;
  ASSERT_EQ(reference->width, f.width());
  ASSERT_EQ(reference->height, f.height());
  run_option_table(f, *reference);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Picture, testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture();
                         })),
                         param_name);

// The %%BoundingBox encloses the ink the bbox device measures, within a point, also where the
// picture is mirrored, shrunk or moved off the page corner.
class BoundingBox : public testing::TestWithParam<CorpusFile> {};

TEST_P(BoundingBox, HoldsTheInkWithinAPointUnderEveryOptionSet) {
  MONOPS_NEED_TOOLS();
  run_box_table(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Corpus, BoundingBox,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture();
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

// ImageMagick's 1-bit files store bit 1 = black. Where the palette says so (white as entry 0)
// they print as meant; where it does not (both entries black) nothing in the file tells, so
// they print as negatives and need -i. The picture they should show is the Ghostscript
// encoder's file of the same source.
class ImageMagick : public testing::TestWithParam<CorpusFile> {};

TEST_P(ImageMagick, PrintRightWhereThePaletteSaysAndNeedInvertElsewhere) {
  MONOPS_NEED_TOOLS();
  const CorpusFile& f = GetParam();
  const auto source_files = corpus_where([&](const CorpusFile& other) {
    return other.source == f.source && other.encoder.starts_with("gs-pcxmono");
  });
  ASSERT_FALSE(source_files.empty());
  std::string error;
  const auto source = decode_gm(corpus_dir(), source_files.front().name, error);
  ASSERT_TRUE(source) << error;

  const Geometry g = geometry(f, OptionSet{});
  test::TempDir tmp;
  const auto pages = draw(corpus_dir(), f.name, g, {{}, {"-i"}}, tmp);
  ASSERT_EQ(pages.size(), 2u);
  const bool negative = !f.white_first();
  EXPECT_EQ(check_picture(pages[0], carried(*source, negative), g), "") << "as stored";
  EXPECT_EQ(check_picture(pages[1], carried(*source, !negative), g), "") << "with -i";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ImageMagick,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture() && f.encoder.starts_with("im-png8");
                         })),
                         param_name);

// Several planes, or more than one bit per pixel: refused before anything is written.
class Refused : public testing::TestWithParam<CorpusFile> {};

TEST_P(Refused, WithTheMessageAndNoOutput) {
  test::TempDir tmp;
  const test::RunResult r = test::run_monops({"-o" + (tmp / "job.ps"), GetParam().name}, corpus_dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, test::crlf("Only able to read monochrome .PCX files.\n"));
  EXPECT_FALSE(test::file_exists(tmp / "job.ps")) << "nothing written, nothing left";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Refused, testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return !f.picture();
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
