// Group 4 data in ASCII85, as a job carries them, drawn by Ghostscript through its
// ASCII85Decode and CCITTFaxDecode filters: every drawn bitmap and every PCX picture of the
// test data, coded with either bit value as white, comes out pixel for pixel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap.hpp"
#include "files.hpp"
#include "images.hpp"
#include "codec/ascii85.hpp"
#include "codec/ccitt_g4.hpp"
#include "tools.hpp"

namespace monops::codec_test {
namespace {

using codec::Ascii85Encoder;
using codec::black_is_1;
using codec::G4Encoder;
using codec::WhiteBits;

// A page of exactly the image, one pixel per point, drawn from its data in the job itself.
// The ASCII85 filter is read to its end after the image, so that the job goes on after "~>".
std::string program(const Image& image, WhiteBits white) {
  const std::string w = std::to_string(image.width), h = std::to_string(image.height);
  std::string job = "%!PS\n/a85 currentfile /ASCII85Decode filter def\n/g4 a85 << /K -1 /Columns " +
                    w + " /Rows " + h + " /BlackIs1 " + (black_is_1(white) ? "true" : "false") +
                    " >> /CCITTFaxDecode filter def\n" + w + " " + h + " scale\n{ " + w + " " + h +
                    " 1 [" + w + " 0 0 -" + h + " 0 " + h + "] g4 image a85 flushfile } exec\n";
  io::StringSink sink;
  Ascii85Encoder ascii85(sink);
  G4Encoder g4(ascii85, image.width, white);
  for (std::uint32_t y = 0; y < image.height; ++y) g4.row(image.row(y));
  EXPECT_TRUE(g4.finish());
  EXPECT_TRUE(ascii85.finish());
  return job + sink.text + "showpage\n";
}

render::Bitmap picture(const Image& image) {
  render::Bitmap b(static_cast<int>(image.width), static_cast<int>(image.height));
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      b.at(static_cast<int>(x), static_cast<int>(y)) = image.white(x, y) ? 0 : 1;
    }
  }
  return b;
}

void draw_and_compare(const std::vector<Image>& images) {
  if (!render::tools()) GTEST_SKIP() << "Ghostscript, GraphicsMagick or netpbm is missing";
  test::TempDir dir;
  std::vector<render::Page> pages;
  for (const Image& image : images) {
    for (const WhiteBits white : {WhiteBits::kOnes, WhiteBits::kZeros}) {
      const std::string name = "job" + std::to_string(pages.size()) + ".ps";
      test::write_file(dir / name, program(image, white));
      pages.push_back({name, 72, static_cast<int>(image.width), static_cast<int>(image.height)});
    }
  }
  std::string error;
  const auto drawn = render::render(dir.path(), pages, error);
  ASSERT_TRUE(drawn) << error;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Image& image = images[i / 2];
    SCOPED_TRACE(testing::Message() << image.name << (i % 2 == 0 ? ", 1 = white" : ", 0 = white"));
    EXPECT_EQ(render::compare_placed((*drawn)[i], picture(image), 0, 0), "");
  }
}

TEST(GhostscriptG4, DrawsEveryDrawnBitmap) { draw_and_compare(drawn_images()); }

TEST(GhostscriptG4, DrawsEveryCorpusPicture) {
  ASSERT_GT(corpus_images().size(), 40u) << "the PCX files of the test data are missing";
  draw_and_compare(corpus_images());
}

}  // namespace
}  // namespace monops::codec_test
