// The Group 4 encoder against libtiff: drawn bitmaps, seeded random ones and every PCX picture
// of the test data, coded with either bit value as white, decode to their own pixels through
// libtiff's decoder, and code to the very bytes libtiff's encoder writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "images.hpp"
#include "libtiff_g4.hpp"
#include "codec/ccitt_g4.hpp"
#include "failing_sink.hpp"

namespace monops::codec_test {
namespace {

using codec::G4Encoder;
using codec::WhiteBits;

std::vector<std::uint8_t> encode(const Image& image, WhiteBits white) {
  io::StringSink sink;
  G4Encoder encoder(sink, image.width, white);
  EXPECT_EQ(encoder.row_bytes(), image.row_bytes());
  for (std::uint32_t y = 0; y < image.height; ++y) encoder.row(image.row(y));
  EXPECT_TRUE(encoder.finish());
  return {sink.text.begin(), sink.text.end()};
}

// Empty when the data end with EOFB (two end-of-line codes) and at most 7 bits of 0 after it.
std::string check_ends_with_eofb(const std::vector<std::uint8_t>& data) {
  if (data.size() < 3) return "fewer than 3 bytes";
  std::uint64_t tail = 0;
  const std::size_t take = std::min<std::size_t>(data.size(), 5);
  for (std::size_t i = data.size() - take; i < data.size(); ++i) tail = tail << 8 | data[i];
  int pad = 0;
  while (pad < 8 && (tail & 1) == 0) {
    tail >>= 1;
    ++pad;
  }
  if (pad == 8) return "a whole byte of padding";
  if ((tail & 0xFFFFFF) != 0x001001) return "no EOFB at the end";
  return {};
}

void check_round_trip(const Image& image) {
  for (const WhiteBits white : {WhiteBits::kOnes, WhiteBits::kZeros}) {
    const bool ones_white = white == WhiteBits::kOnes;
    SCOPED_TRACE(ones_white ? "1 = white" : "0 = white");
    const std::vector<std::uint8_t> data = encode(image, white);
    EXPECT_EQ(check_ends_with_eofb(data), "");
    std::string error;
    const auto decoded = test::decode_g4_libtiff(data, image.width, image.height, error);
    ASSERT_TRUE(decoded) << error;
    // libtiff gives 1 for black: the encoder's rows come back when 0 is their white.
    EXPECT_EQ(compare_rows(image, *decoded, !ones_white), "");
  }
}

class DrawnG4 : public testing::TestWithParam<Image> {};

TEST_P(DrawnG4, LibtiffDecodesThePixels) { check_round_trip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Images, DrawnG4, testing::ValuesIn(drawn_images()),
                         [](const auto& param_info) { return param_info.param.name; });

// Group 4 coding leaves no choice (each step's mode follows from the changes, long runs take
// the longest make-up codes first), so the data must be libtiff's byte for byte.
void check_same_bytes_as_libtiff(const Image& image) {
  if (image.height == 0) return;  // a TIFF needs a row
  for (const WhiteBits white : {WhiteBits::kOnes, WhiteBits::kZeros}) {
    SCOPED_TRACE(white == WhiteBits::kOnes ? "1 = white" : "0 = white");
    // libtiff codes 0 as white.
    std::vector<std::uint8_t> rows = image.rows;
    if (white == WhiteBits::kOnes) {
      for (std::uint8_t& b : rows) b = static_cast<std::uint8_t>(~b);
    }
    std::string error;
    const auto want = test::encode_g4_libtiff(rows, image.width, image.height, error);
    ASSERT_TRUE(want) << error;
    const std::vector<std::uint8_t> got = encode(image, white);
    if (got == *want) continue;
    const auto at = std::mismatch(got.begin(), got.end(), want->begin(), want->end());
    ADD_FAILURE() << got.size() << " bytes, libtiff " << want->size() << "; first difference at "
                  << (at.first - got.begin());
  }
}

TEST_P(DrawnG4, LibtiffEncodesTheSameBytes) { check_same_bytes_as_libtiff(GetParam()); }

TEST(RandomG4, LibtiffDecodesThePixelsAndEncodesTheSameBytes) {
  ASSERT_FALSE(random_images().empty());
  for (const Image& image : random_images()) {
    SCOPED_TRACE(image.name);
    check_round_trip(image);
    check_same_bytes_as_libtiff(image);
  }
}

TEST(CorpusG4, LibtiffEncodesEveryPictureToTheSameBytes) {
  ASSERT_GT(corpus_images().size(), 40u) << "the PCX files of the test data are missing";
  for (const Image& image : corpus_images()) {
    SCOPED_TRACE(image.name);
    check_same_bytes_as_libtiff(image);
  }
}

TEST(CorpusG4, LibtiffDecodesEveryPicture) {
  ASSERT_GT(corpus_images().size(), 40u) << "the PCX files of the test data are missing";
  for (const Image& image : corpus_images()) {
    SCOPED_TRACE(image.name);
    check_round_trip(image);
  }
}

// A blank page codes as one V0 per row (a bit each) and EOFB: the coding is two-dimensional
// from the first row, with no end-of-line codes or byte alignment between rows.
TEST(G4Encoder, BlankRowsCodeAsOneBitEach) {
  struct Case {
    std::uint32_t width, height;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      {8, 1, {0x80, 0x08, 0x00, 0x80}},  // 1 000000000001 000000000001 0000000
      {1728, 8, {0xFF, 0x00, 0x10, 0x01}},
      {3, 0, {0x00, 0x10, 0x01}},  // no rows: EOFB alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    io::StringSink sink;
    G4Encoder encoder(sink, c.width);
    const std::vector<std::uint8_t> white(encoder.row_bytes(), 0xFF);
    for (std::uint32_t y = 0; y < c.height; ++y) encoder.row(white);
    ASSERT_TRUE(encoder.finish());
    EXPECT_EQ(std::vector<std::uint8_t>(sink.text.begin(), sink.text.end()), c.want);
  }
}

TEST(G4Encoder, ReportsAFailedWriteAndStopsWriting) {
  test::FailingSink sink;
  G4Encoder encoder(sink, 1000);
  std::mt19937 rng(5);
  std::vector<std::uint8_t> row(encoder.row_bytes());
  for (std::uint32_t y = 0; y < 200; ++y) {  // noise: many blocks of output
    for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(rng());
    encoder.row(row);
  }
  EXPECT_FALSE(encoder.finish());
  EXPECT_EQ(sink.calls, 1u);
}

}  // namespace
}  // namespace monops::codec_test
