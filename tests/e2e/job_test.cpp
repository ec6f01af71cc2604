/*
 * Converts small PCX images built in memory and checks the PostScript job that comes out, together
 * with the messages and the exit status. A test puts its input into a Workspace first, since the
 * run looks for it there, then reads status, err and out from the RunResult. Expected text is
 * compared whole, by its end, or by a piece that must occur in it; row_lines cuts out the
 * hexadecimal rows where just the pixels matter. The last test goes further and has Ghostscript
 * draw the job, so that the position and polarity of the pixels are checked on a page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "workspace.hpp"

namespace monops::test {
namespace {

// The text between "imagedata\r\n\r\n" and the trailer: the row lines.
std::vector<std::string> row_lines(const std::string& job) {
  const std::size_t begin = job.find(kRowsStart);
  EXPECT_NE(begin, std::string::npos);
  EXPECT_TRUE(job.ends_with(kTrailer));
  // A failed EXPECT does not leave the function, so both conditions are tested again here; without
  // this the subtraction below could wrap around.
  if (begin == std::string::npos || !job.ends_with(kTrailer)) return {};
  const std::size_t rows = begin + kRowsStart.size();
  std::string body = job.substr(rows, job.size() - kTrailer.size() - rows);
  std::vector<std::string> lines;
  // Takes one line off the front per turn, with its CR LF. An empty body gives no lines, and a
  // last line without CR LF stays in body for the check after the loop.
  for (std::size_t at; (at = body.find("\r\n")) != std::string::npos; body.erase(0, at + 2)) {
    lines.push_back(body.substr(0, at));
  }
  EXPECT_EQ(body, "") << "text after the last row line";
  return lines;
}

TEST(Job, WorkedExampleByteForByte) {
  Workspace ws;
  ws.put("pic.pcx", mono_pcx(12, {{0xFF, 0x00}, {0x0F, 0x00}}, 2));
  const RunResult r = ws.run({"-x72", "-y72", "pic"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The box is rounded outward to whole points: 72 + 2.88 = 74.88 becomes 75, and 72 + 0.48 =
  // 72.48 becomes 73.
  EXPECT_EQ(r.out,
            "%!PS-Adobe-3.0\r\n"
            "%%BoundingBox: 72 72 75 73\r\n"  // 2.88 x 0.48 points
            "%%EndComments\r\n"
            "% procedures\r\n"
            "/bmap_wid 12 def\r\n"
            "/bmap_hgt 2 def\r\n"
            "/bpp 1 def\r\n"
            "/res 300 def\r\n"
            "\r\n"
            "/x 72 def\r\n"
            "/y 72 def\r\n"
            "\r\n"
            "/scy 100 100 div def\r\n"
            "/scx 100 100 div def\r\n"
            "/scg 100 100 div def\r\n"
            "\r\n"
            "scaleit\r\n"
            "imagedata\r\n"
            "\r\n"
            "FF00\r\n"
            "0F00\r\n"
            "\r\n"
            "showit\r\n"
            "\x04");
}

// A row is written as width / 8 bytes, rounded up, however long the stored line is: 9 pixels take
// 2 of the 3 stored bytes. Bits after the last pixel are kept as they were, so 15 pixels still
// give AB and not AA.
TEST(Job, RowsCarryEveryPixel) {
  struct Case {
    std::uint16_t width;
    std::vector<std::vector<std::uint8_t>> rows;
    std::uint16_t bytes_per_line;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {16, {{0x12, 0xAB}}, 2, {"12AB"}},
      {15, {{0x12, 0xAB}}, 2, {"12AB"}},  // the last byte holds the last 7 pixels
      {9, {{0x12, 0xAB, 0x34}}, 3, {"12AB"}},
      {1, {{0x80}, {0x00}, {0xFF}}, 1, {"80", "00", "FF"}},  // xmax == xmin
      {7, {{0x7F}}, 1, {"7F"}},
      {8, {{0x0A, 0xC0, 0xFF}}, 3, {"0A"}},  // bytes past the row are never written
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    Workspace ws;
    ws.put("p.pcx", mono_pcx(c.width, c.rows, c.bytes_per_line));
    const RunResult r = ws.run({"p"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(row_lines(r.out), c.want);
    EXPECT_NE(r.out.find("/bmap_wid " + std::to_string(c.width) + " def\r\n"), std::string::npos);
  }
}

// Whole bytes are complemented, padding included: at 12 pixels the low half of the second byte
// holds no pixel, yet 55 becomes AA.
TEST(Job, InvertComplementsOnlyTheWrittenBytesAndNothingElse) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(12, {{0xF0, 0x55}, {0x00, 0xFF}}, 2));
  const RunResult plain = ws.run({"p"});
  const RunResult inverted = ws.run({"-i", "p"});
  EXPECT_EQ(row_lines(plain.out), (std::vector<std::string>{"F055", "00FF"}));
  EXPECT_EQ(row_lines(inverted.out), (std::vector<std::string>{"0FAA", "FF00"}));
  // The prolog, the box and the definitions are the same with and without -i.
  const auto head = [](const std::string& job) { return job.substr(0, job.find("imagedata")); };
  // Were "imagedata" absent, find would give npos and head the whole job, so the differing rows
  // would fail this comparison.
  EXPECT_EQ(head(plain.out), head(inverted.out));
}

// The height is ymax - ymin + 1, here 4 - 5 + 1 = 0. The trailer must follow the start of the rows
// directly, which leaves no room for even an empty row line.
TEST(Job, HeightZeroWritesNoRows) {
  Workspace ws;
  PcxFields f;
  f.xmax = 15;
  f.ymin = 5;
  f.ymax = 4;
  f.bytes_per_line = 0;  // never decoded, so no complaint about it
  ws.put("p.pcx", pcx_file(f, {}));
  const RunResult r = ws.run({"p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("/bmap_hgt 0 def\r\n"
                              "/bpp 1 def\r\n/res 300 def\r\n\r\n/x 0 def\r\n/y 0 def\r\n\r\n"
                              "/scy 100 100 div def\r\n/scx 100 100 div def\r\n"
                              "/scg 100 100 div def\r\n\r\nscaleit\r\n" +
                              std::string(kRowsStart) + std::string(kTrailer)));
}

TEST(Job, DefinitionsFollowOptionsAndHeader) {
  Workspace ws;
  PcxFields f;
  f.manufacturer = 0x00;  // not checked for a conversion
  f.xmin = 100;
  f.xmax = 99 + 40000;  // 40000 pixels wide: written as a negative number
  f.ymax = 0;
  f.hdpi = 0;
  f.vdpi = 150;
  f.bytes_per_line = 5000;
  std::vector<std::uint8_t> data;  // one line of 5000 bytes 0xAA, in runs of up to 63
  // A run byte has its top two bits set and the count in the low six, hence the limit of 63. 5000
  // bytes make 79 full runs and one of 23, whose count byte is 0xD7.
  for (int left = 5000; left > 0; left -= 63) {
    data.push_back(static_cast<std::uint8_t>(0xC0 | std::min(left, 63)));
    data.push_back(0xAA);
  }
  ws.put("p.pcx", pcx_file(f, data));
  const RunResult r = ws.run({"-a", "-w50", "-h-20", "-s250", "-x-3", "-Y40000", "-r600", "p"});
  EXPECT_EQ(r.status, 0) << r.err;
  // hdpi 0 leaves scx alone; scy becomes -20 x 600 / 150. The image is 40000 x 72 x 0.5 x 2.5
  // / 600 = 6000 points wide and 72 x -0.8 x 2.5 / 600 = -0.24 high, mirrored below y.
  EXPECT_NE(r.out.find("%%BoundingBox: -3 -25537 5997 -25536\r\n"), std::string::npos);
  // Width and y are printed as signed 16-bit numbers: 40000 - 65536 = -25536. The box above takes
  // y wrapped but the width unwrapped, since -3 + 6000 = 5997.
  EXPECT_NE(r.out.find("/bmap_wid -25536 def\r\n/bmap_hgt 1 def\r\n/bpp 1 def\r\n"
                       "/res 600 def\r\n\r\n/x -3 def\r\n/y -25536 def\r\n\r\n"
                       "/scy -80 100 div def\r\n/scx 50 100 div def\r\n"
                       "/scg 250 100 div def\r\n\r\n"),
            std::string::npos);
  // All 5000 bytes belong to pixels (40000 / 8) and must come out as a single line of 10000
  // digits, never broken.
  const auto rows = row_lines(r.out);
  ASSERT_EQ(rows.size(), 1u);
  std::string want;
  for (int i = 0; i < 5000; ++i) want += "AA";
  EXPECT_EQ(rows[0], want);
}

// ".pcx" is added when the argument has no dot anywhere, and the bare name is not tried as well:
// "picture" fails even though a file of that name exists.
TEST(Job, InputNameCompletion) {
  struct Case {
    std::string arg;
    std::string file;  // what is made before the run; empty: nothing
    std::string err;   // empty: the run succeeds
  };
  const Case kCases[] = {
      {"picture", "picture.pcx", ""},
      {"picture.img", "picture.img", ""},
      {"picture.", "picture.", ""},
      {"sub.d/page", "sub.d/page", ""},  // the dot in the directory part counts
      {"missing", "", "Unable to open 'missing.pcx'\r\n"},
      {"picture", "picture", "Unable to open 'picture.pcx'\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arg + " with " + c.file);
    Workspace ws;
    ASSERT_EQ(std::system(("mkdir -p '" + ws.path("sub.d") + "'").c_str()), 0);
    if (!c.file.empty()) ws.put(c.file, mono_pcx(8, {{0x01}}, 1));
    const RunResult r = ws.run({c.arg});
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (!c.err.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// The directory and what follows the name are dropped from argv0, while its letter case is kept:
// MONO.EXE reads MONO.ps, not mono.ps.
TEST(Job, PrologIsNamedAfterTheProgram) {
  Workspace ws("");
  ws.put("mono.ps", "%!PS mono\n%%BoundingBox: x\n");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  for (const std::string argv0 : {"mono.ps.exe", "mono", "some/dir/MONO.EXE"}) {
    RunOptions o;
    o.args = {"p"};
    o.argv0 = argv0;
    if (argv0 == "some/dir/MONO.EXE") ws.put("MONO.ps", "%!PS MONO\n%%BoundingBox: x\n");
    const RunResult r = ws.run(o);
    SCOPED_TRACE(argv0);
    EXPECT_EQ(r.status, 0) << r.err;
    // The prolog files end their lines with LF alone; the job must carry CR LF.
    EXPECT_TRUE(r.out.starts_with(argv0 == "some/dir/MONO.EXE" ? "%!PS MONO\r\n"
                                                                : "%!PS mono\r\n"));
  }
}

TEST(Job, EmptyOrShortHeaderIsRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* err;
  };
  // The second case is one byte short of the 128-byte header. Standard output stays empty, so no
  // part of the prolog may be written before the header has been read.
  const Case kCases[] = {
      {"empty", "", "Unable to read header for file 'p.pcx'.\r\n"},
      {"short", pcx_header(PcxFields{}).substr(0, 127),
       "Unable to read header for file 'p.pcx'.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ws.put("p.pcx", c.bytes);
    const RunResult r = ws.run({"p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Job, HeaderReportGoesToStandardOutput) {
  Workspace ws("");  // a report needs no prolog
  PcxFields f;
  // Four planes are reported without complaint, although a conversion accepts monochrome files
  // alone. The total in the report is 80 x 480 = 38400 bytes, not multiplied by the planes.
  f.planes = 4;
  f.xmax = 639;
  f.ymax = 479;
  f.bytes_per_line = 80;
  ws.put("p.pcx", pcx_file(f, {}));
  const RunResult r = ws.run({"-d", "-oout.ps", "p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, crlf("PCX Version 3.0\nCompression: Run length\n1 bits per pixel\n"
                        "Image from (0, 0) to (639, 479) pixels.\n"
                        "Created on a device with 300 x 300 dpi resolution.\n"
                        "The image contains 4 image planes.\n"
                        "There are 80 bytes per line of data after decompression.\n"
                        "There are 38400 total bytes in the image.\n"));
  EXPECT_FALSE(ws.has("out.ps")) << "the named output, never written, is not left behind";
}

TEST(Job, SampleRendersInGhostscript) {
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
  Workspace ws(read_file(MONOPS_PROLOG_SOURCE));
  // 16 x 4 pixels: the top row is black on its left half, the others white.
  ws.put("p.pcx", mono_pcx(16, {{0x00, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}}, 2));
  // At 72 dpi and 200 percent each pixel covers 2 x 2 points, so the 8 black pixels of the top row
  // become 16 x 2 points.
  const RunResult r = ws.run({"-x72", "-y144", "-s200", "-r72", "-op.ps", "p"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Drawing at 72 dpi makes one device pixel per point, which lets the checks below use the job's
  // own coordinates. The fixed page of 200 x 200 points sets the size of the bitmap.
  const std::string cmd = "cd '" + ws.dir.path() +
                          "' && gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbm -r72 "
                          "-dDEVICEWIDTHPOINTS=200 -dDEVICEHEIGHTPOINTS=200 -dFIXEDMEDIA "
                          "-sOutputFile=page.pbm p.ps 2>gs.err";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ws.get("gs.err");
  EXPECT_EQ(ws.get("gs.err"), "");
  // Plain PBM: header, then one digit per pixel. Black pixels are exactly the 16 x 2 block
  // at x 72..87 and, from the top of a 200-point page, y 200 - 144 - 8 = 48..49.
  std::istringstream pbm(ws.get("page.pbm"));
  std::vector<int> bits;
  std::string line;
  int header_fields = 0;  // "P1" and the size, each on its own line
  // Digits are gathered regardless of line breaks, so a bitmap row may span several text lines;
  // comment lines do not count as header lines.
  while (std::getline(pbm, line)) {
    if (line.starts_with("#")) continue;
    if (header_fields < 2) {
      ++header_fields;
      continue;
    }
    for (const char ch : line) {
      if (ch == '0' || ch == '1') bits.push_back(ch - '0');
    }
  }
  // Must stop the test on a mismatch, because the loops below index bits without a check of their
  // own.
  ASSERT_EQ(bits.size(), 200u * 200u);
  int black = 0, misplaced = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (bits[static_cast<std::size_t>(y * 200 + x)] == 0) continue;
      ++black;
      // Adds one for a black pixel outside the expected block. Both totals are needed: a blank
      // page has nothing misplaced, and 32 black pixels could lie elsewhere.
      misplaced += !(x >= 72 && x < 88 && y >= 48 && y < 50);
    }
  }
  EXPECT_EQ(black, 32);
  EXPECT_EQ(misplaced, 0);
}

}  // namespace
}  // namespace monops::test
