/*
 * Checks how a PostScript header file is copied to the job with one marker piece swapped for text
 * of the caller's. A run takes two calls on the same copier: the first copies up to the marker and
 * hands back a held line to overwrite, the second writes that line and the rest. The fixture
 * serves the header from a string and collects job and console text in memory, so tests compare
 * exact bytes, line ends included.
 */
#include <gtest/gtest.h>

#include <string>

#include "postscript/header_file.hpp"

namespace monops::postscript {
namespace {

// A copier whose header file is `text`, counting how often it is opened.
struct Fixture {
  std::string text;
  bool exists = true;
  int opens = 0;
  std::string opened_name;
  // The sinks stand before the writers, and the writers before the console, because members are
  // built in declaration order and each refers to the one before.
  io::StringSink out_sink, console_out, console_err;
  io::TextWriter out{out_sink}, std_out{console_out}, std_err{console_err};
  io::Console console{std_out, std_err};
  // The lambda holds this fixture's address, so a copied or moved fixture would still open the old
  // one's text.
  HeaderCopier copier{[this](const std::string& name) -> std::unique_ptr<io::ByteSource> {
    opened_name = name;
    if (!exists) return nullptr;
    ++opens;
    return std::make_unique<io::ByteSource>(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }};

  std::string output() {
    out.flush();
    return out_sink.text;
  }
  // Both calls of a run, with `replacement` in place of the marker piece.
  std::string run(std::string_view replacement) {
    HeldLine* held = copier.copy("monops", out, console, "%%BoundingBox");
    EXPECT_NE(held, nullptr);
    // EXPECT_NE does not stop the function, so a null line has to be caught here before it is
    // used.
    if (!held) return output();
    held->assign(replacement);
    // With no marker given, a later marker line passes as plain text.
    EXPECT_EQ(copier.copy("monops", out, console, std::nullopt), nullptr);
    return output();
  }
};

TEST(HeaderFileName, CutAtTheFirstDot) {
  EXPECT_EQ(header_file_name("monops"), "monops.ps");
  EXPECT_EQ(header_file_name("monops.exe"), "monops.ps");
  EXPECT_EQ(header_file_name("mono.ps.exe"), "mono.ps");
  EXPECT_EQ(header_file_name(""), ".ps");
}

TEST(Copier, ReplacesTheFirstMarkerPieceOnly) {
  Fixture f;
  f.text = "%!PS\r\n%%Title: t\n%%BoundingBox: 0 0 1 1\n%%BoundingBox: again\nrest\n";
  EXPECT_EQ(f.run("BOX\n"), "%!PS\r\n%%Title: t\r\nBOX\r\n%%BoundingBox: again\r\nrest\r\n");
  EXPECT_EQ(f.opens, 1);
  EXPECT_EQ(f.opened_name, "monops.ps");
}

TEST(Copier, MarkerMatchesByPrefix) {
  Fixture atend;
  atend.text = "%%BoundingBox: (atend)\nx\n";
  EXPECT_EQ(atend.run("B\n"), "B\r\nx\r\n");

  // The marker has to be a prefix of the piece, not the piece a prefix of the marker.
  Fixture shorter;
  shorter.text = "%%Bounding\n%%BoundingBo\n";
  EXPECT_EQ(shorter.copier.copy("monops", shorter.out, shorter.console, "%%BoundingBox"),
            nullptr);
  EXPECT_EQ(shorter.output(), "%%Bounding\r\n%%BoundingBo\r\n");
}

TEST(Copier, LongLinesPassWholeAndLongMarkerLinesLoseOnlyTheirFirstPiece) {
  // At 99 characters a piece, this line is copied as 99, 99 and 52, with no line end put between
  // them.
  const std::string long_line(250, 'L');
  const std::string marker_line = "%%BoundingBox: " + std::string(100, 'm');  // 115 characters
  Fixture f;
  f.text = long_line + "\n" + marker_line + "\nend";
  // The marker piece is the first 99 characters; the other 16 follow the new line.
  EXPECT_EQ(f.run("BOX\n"), long_line + "\r\nBOX\r\n" + std::string(16, 'm') + "\r\nend");
}

TEST(Copier, EveryPieceIsTestedAlsoOneContinuingALine) {
  Fixture f;
  // The 99 letters fill the first piece exactly, so the marker text opens the second one.
  f.text = std::string(99, 'a') + "%%BoundingBox: inside\nafter\n";
  EXPECT_EQ(f.run("BOX\n"), std::string(99, 'a') + "BOX\r\nafter\r\n");
}

TEST(Copier, WithoutMarkerCopiesWholeAndOpensAnewNextTime) {
  Fixture f;
  f.text = "one\ntwo";
  EXPECT_EQ(f.copier.copy("monops", f.out, f.console, "%%BoundingBox"), nullptr);
  // Null comes back both for a missing marker and for a failed open; this flag tells them apart.
  EXPECT_FALSE(f.copier.open_failed());
  EXPECT_EQ(f.copier.copy("monops", f.out, f.console, std::nullopt), nullptr);
  // The last line has no line end and gets none, so the second copy starts right after "two".
  EXPECT_EQ(f.output(), "one\r\ntwoone\r\ntwo");
  EXPECT_EQ(f.opens, 2);
}

TEST(Copier, MissingFileReportsEachTimeItIsTried) {
  Fixture f;
  f.exists = false;
  EXPECT_EQ(f.copier.copy("mono.exe", f.out, f.console, "%%BoundingBox"), nullptr);
  EXPECT_TRUE(f.copier.open_failed());
  EXPECT_EQ(f.copier.copy("mono.exe", f.out, f.console, "%%BoundingBox"), nullptr);
  EXPECT_EQ(f.console_err.text, "Unable to open PostScript header file 'mono.ps'\r\n"
                                "Unable to open PostScript header file 'mono.ps'\r\n");
  EXPECT_EQ(f.output(), "");
}

TEST(Copier, NulBytesAndCtrlZPassAsText) {
  Fixture f;
  // The explicit lengths keep the strings from ending at the NUL byte.
  f.text = std::string("a\0b\n%%BoundingBox\n\x1a\n\x1a\x1a", 22);
  EXPECT_EQ(f.run("B\n"), std::string("a\0b\r\nB\r\n\x1a\r\n", 11));
}

}  // namespace
}  // namespace monops::postscript
