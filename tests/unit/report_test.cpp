/*
 * Checks the text printed to describe a PCX header. Each test sets header fields, and a shared
 * helper encodes them as bytes, parses them back and returns the printed report, so an expected
 * string covers both the parsing and the printing. One test pins the whole report; the others look
 * for single lines, mostly at the limits of the field widths. Expected line ends are CR LF.
 */
#include <gtest/gtest.h>

#include "files.hpp"
#include "monops/pcx/header.hpp"
#include "pcx/report.hpp"
#include "pcx_builder.hpp"

namespace monops::pcx {
namespace {

std::string report(const test::PcxFields& f) {
  const std::string text = test::pcx_header(f);
  io::ByteSource src(test::bytes_of(text));
  PcxHeader h;
  EXPECT_TRUE(read_header(src, h).ok());
  io::StringSink sink;
  io::TextWriter out(sink);
  report_header(h, out);
  // The sink is read directly, so text still held by the writer must be pushed out first.
  out.flush();
  return sink.text;
}

TEST(ReportHeader, EightLinesInTheirOrder) {
  // The total counts rows inclusively: (479 - 0 + 1) x 80 = 38400.
  test::PcxFields f;
  f.version = 5;
  f.xmax = 639;
  f.ymax = 479;
  f.hdpi = 75;
  f.vdpi = 150;
  f.bytes_per_line = 80;
  EXPECT_EQ(report(f), test::crlf("PCX Version 3.0\n"
                                  "Compression: Run length\n"
                                  "1 bits per pixel\n"
                                  "Image from (0, 0) to (639, 479) pixels.\n"
                                  "Created on a device with 75 x 150 dpi resolution.\n"
                                  "The image contains 1 image planes.\n"
                                  "There are 80 bytes per line of data after decompression.\n"
                                  "There are 38400 total bytes in the image.\n"));
  f.planes = 4;  // one plane's worth of bytes all the same
  EXPECT_NE(report(f).find("There are 38400 total bytes"), std::string::npos);
}

TEST(ReportHeader, NotAPcxFileIsOneLine) {
  test::PcxFields f;
  // The helper expects read_header to succeed even with this byte, so it is the report that tells
  // the file is not PCX.
  f.manufacturer = 0x0B;
  EXPECT_EQ(report(f), "Not a PCX file.\r\n");
}

TEST(ReportHeader, VersionAndCompressionTexts) {
  struct Case {
    std::uint8_t version;
    const char* text;
  };
  // The period belongs to "unknown." itself; the check below adds the line end, so each text must
  // fill the rest of its line.
  const Case kCases[] = {{0, "2.5"}, {1, "unknown."}, {2, "2.8 with palette info."},
                         {3, "2.8 without palette info."}, {4, "unknown."}, {5, "3.0"},
                         {6, "unknown."}, {255, "unknown."}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.version});
    test::PcxFields f;
    f.version = c.version;
    EXPECT_TRUE(report(f).starts_with(std::string("PCX Version ") + c.text + "\r\n"));
  }
  for (const int encoding : {0, 2, 255}) {
    test::PcxFields f;
    f.encoding = static_cast<std::uint8_t>(encoding);
    EXPECT_NE(report(f).find("Compression: Unknown\r\n"), std::string::npos);
  }
}

// Coordinates, resolution and bytes per line print as signed 16-bit values: 65535 becomes -1 and
// 40000 becomes 40000 - 65536 = -25536. The total still uses the unsigned 40000, times one row.
TEST(ReportHeader, SixteenBitFieldsPrintSignedBytesUnsigned) {
  test::PcxFields f;
  f.bits_per_pixel = 200;
  f.planes = 255;
  f.xmin = 65535;
  f.ymin = 0;
  f.xmax = 32768;
  f.ymax = 0;
  f.hdpi = 40000;
  f.vdpi = 32767;
  f.bytes_per_line = 40000;
  const std::string r = report(f);
  EXPECT_NE(r.find("200 bits per pixel"), std::string::npos);
  EXPECT_NE(r.find("Image from (-1, 0) to (-32768, 0) pixels."), std::string::npos);
  EXPECT_NE(r.find("with -25536 x 32767 dpi"), std::string::npos);
  EXPECT_NE(r.find("contains 255 image planes"), std::string::npos);
  EXPECT_NE(r.find("There are -25536 bytes per line"), std::string::npos);
  EXPECT_NE(r.find("There are 40000 total bytes"), std::string::npos);
}

TEST(ReportHeader, TotalIsThirtyTwoBitArithmeticOnUnsignedFields) {
  struct Case {
    std::uint16_t ymin, ymax, bytes_per_line;
    const char* total;
  };
  // Rows are ymax - ymin + 1, so 10 to 9 gives none and 10 to 5 gives -4 x 80 = -320. The third
  // product, 4294901760, less 2^32 is -65536.
  const Case kCases[] = {
      {10, 9, 80, "0"},
      {10, 5, 80, "-320"},
      {0, 65535, 65535, "-65536"},  // 65535 x 65536 wraps past 2^31
      {0, 479, 80, "38400"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.total);
    test::PcxFields f;
    f.ymin = c.ymin;
    f.ymax = c.ymax;
    f.bytes_per_line = c.bytes_per_line;
    // The words on both sides keep a total of 0 from matching the end of a longer number.
    EXPECT_NE(report(f).find(std::string("There are ") + c.total + " total bytes"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace monops::pcx
