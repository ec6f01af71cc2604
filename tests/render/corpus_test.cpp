// The corpus itself: independent decoders agree on every picture, the header report matches
// the recorded fields, and files of several planes are refused.

#include "corpus.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "bitmap.hpp"
#include "files.hpp"
#include "process.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

std::string param_name(const testing::TestParamInfo<CorpusFile>& info) {
  return case_name(info.param.name);
}

// Files whose palette puts the lighter colour first: netpbm applies the palette and shows
// them as the negative of what GraphicsMagick reads from the bits (bit 1 = white), and monops
// follows the palette as netpbm does.
const std::set<std::string> kPaletteWhiteFirst = {
    "checker1_65x33.im-png8.pcx", "checker8_96x96.im-png8.pcx", "odd_12x2.im-png8.pcx",
    "text_r300.im-png8.pcx",      "text_r72.im-png8.pcx",       "white_200x50.ppmtopcx.pcx",
    "white_200x50.im-png8.pcx",
};

std::string differences(const Bitmap& have, const Bitmap& want) {
  if (have.width != want.width || have.height != want.height) {
    return std::to_string(have.width) + "x" + std::to_string(have.height) + ", want " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  }
  return compare_placed(have, want, 0, 0);
}

class Decoders : public testing::TestWithParam<CorpusFile> {};

TEST_P(Decoders, NetpbmAndTruthAgreeWithGraphicsMagick) {
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed";
  const CorpusFile& f = GetParam();
  std::string error;
  const auto gm = decode_gm(corpus_dir(), f.name, error);
  ASSERT_TRUE(gm) << error;
  const auto netpbm = decode_netpbm(corpus_dir(), f.name, error);
  ASSERT_TRUE(netpbm) << error;

  // Each disagreement is explained by the palette: entry 0 white, entry 1 black.
  const std::string header = test::read_file(corpus_dir() + "/" + f.name).substr(0, 128);
  const bool listed = kPaletteWhiteFirst.count(f.name) != 0;
  EXPECT_EQ(listed, f.white_first()) << "palette entries 0 and 1 lighter first";
  if (listed) {
    EXPECT_EQ(header.substr(16, 6), std::string("\xFF\xFF\xFF\0\0\0", 6));
  }
  const Bitmap want = listed ? inverted(*gm) : *gm;
  EXPECT_EQ(differences(*netpbm, want), "") << (listed ? "palette puts white first" : "");

  const std::string truth = corpus_dir() + "/truth/" + f.name.substr(0, f.name.size() - 4) + ".pbm";
  if (test::file_exists(truth)) {
    const auto recorded = parse_netpbm(test::read_file(truth), error);
    ASSERT_TRUE(recorded) << error;
    EXPECT_EQ(differences(*recorded, *netpbm), "") << "truth";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Decoders, testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture() && f.encoding == 1;  // netpbm refuses encoding 0
                         })),
                         param_name);

std::string version_text(int version) {
  switch (version) {
    case 0:
      return "2.5";
    case 2:
      return "2.8 with palette info.";
    case 3:
      return "2.8 without palette info.";
    case 5:
      return "3.0";
    default:
      return "unknown.";
  }
}

class Report : public testing::TestWithParam<CorpusFile> {};

TEST_P(Report, AgreesWithTheRecordedHeaderFields) {
  const CorpusFile& f = GetParam();
  ASSERT_EQ(f.manufacturer, 10);
  const auto n = [](int v) { return std::to_string(v); };
  const std::string want =
      "PCX Version " + version_text(f.version) + "\n" +
      "Compression: " + (f.encoding == 1 ? "Run length" : "Unknown") + "\n" + n(f.bits_per_pixel) +
      " bits per pixel\n" + "Image from (" + n(f.xmin) + ", " + n(f.ymin) + ") to (" + n(f.xmax) +
      ", " + n(f.ymax) + ") pixels.\n" + "Created on a device with " + n(f.hdpi) + " x " +
      n(f.vdpi) + " dpi resolution.\n" + "The image contains " + n(f.planes) + " image planes.\n" +
      "There are " + n(f.bytes_per_line) + " bytes per line of data after decompression.\n" +
      "There are " + n(f.bytes_per_line * f.height()) + " total bytes in the image.\n";
  const test::RunResult r = test::run_monops({"-d", f.name}, corpus_dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, test::crlf(want));
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, Report, testing::ValuesIn(corpus()), param_name);

// The manifest and the folder hold the same files, so no file escapes the tests above.
TEST(CorpusManifest, ListsEveryFileInTheFolder) {
  std::set<std::string> listed, present;
  for (const CorpusFile& f : corpus()) listed.insert(f.name);
  for (const auto& entry : std::filesystem::directory_iterator(corpus_dir())) {
    if (entry.path().extension() == ".pcx") present.insert(entry.path().filename().string());
  }
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(listed, present);
}

}  // namespace
}  // namespace monops::render
