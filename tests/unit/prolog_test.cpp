#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>

#include "files.hpp"
#include "monops/driver/message.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/builtin_prolog.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcx_builder.hpp"

namespace monops::postscript {
namespace {

// A copier whose prolog is `text`, counting how often it is opened.
struct Fixture {
  std::string text;
  bool exists = true;
  int opens = 0;
  std::string opened_path;
  io::StringSink out_sink;
  io::TextWriter out{out_sink};
  PrologCopier copier{Prolog{"monops.ps", "/made/up/monops.ps"},
                      [this](const std::string& path) -> std::unique_ptr<io::ByteSource> {
                        opened_path = path;
                        if (!exists) return nullptr;
                        ++opens;
                        return std::make_unique<io::ByteSource>(test::bytes_of(text));
                      }};

  std::string output() {
    out.flush();
    return out_sink.text;
  }
  // A copy with `replacement` in place of the marker piece, which must be found.
  std::string run(std::string_view replacement) {
    EXPECT_EQ(copy(replacement), io::StatusCode::kOk);
    return output();
  }
  io::StatusCode copy(std::string_view replacement = "BOX\n") {
    const LineRewrite box[] = {{"%%BoundingBox", std::string(replacement), true}};
    return copier.copy(out, box).code;
  }
};

TEST(Copier, ReplacesTheFirstMarkerPieceOnly) {
  Fixture f;
  f.text = "%!PS\r\n%%Title: t\n%%BoundingBox: 0 0 1 1\n%%BoundingBox: again\nrest\n";
  EXPECT_EQ(f.run("BOX\n"), "%!PS\r\n%%Title: t\r\nBOX\r\n%%BoundingBox: again\r\nrest\r\n");
  EXPECT_EQ(f.opens, 1);
  EXPECT_EQ(f.opened_path, "/made/up/monops.ps");
}

TEST(Copier, MarkerMatchesByPrefix) {
  Fixture atend;
  atend.text = "%%BoundingBox: (atend)\nx\n";
  EXPECT_EQ(atend.run("B\n"), "B\r\nx\r\n");

  Fixture shorter;
  shorter.text = "%%Bounding\n%%BoundingBo\n";
  EXPECT_EQ(shorter.copy(), io::StatusCode::kPrologNoMarker);
  EXPECT_EQ(shorter.output(), "%%Bounding\r\n%%BoundingBo\r\n");
}

TEST(Copier, LongLinesPassWholeAndLongMarkerLinesLoseOnlyTheirFirstPiece) {
  const std::string long_line(250, 'L');
  const std::string marker_line = "%%BoundingBox: " + std::string(100, 'm');  // 115 characters
  Fixture f;
  f.text = long_line + "\n" + marker_line + "\nend";
  // The marker piece is the first 99 characters; the other 16 follow the new line.
  EXPECT_EQ(f.run("BOX\n"), long_line + "\r\nBOX\r\n" + std::string(16, 'm') + "\r\nend");
}

TEST(Copier, EveryPieceIsTestedAlsoOneContinuingALine) {
  Fixture f;
  f.text = std::string(99, 'a') + "%%BoundingBox: inside\nafter\n";
  EXPECT_EQ(f.run("BOX\n"), std::string(99, 'a') + "BOX\r\nafter\r\n");
}

TEST(Copier, WithoutMarkerCopiesWholeAndOpensAnewNextTime) {
  Fixture f;
  f.text = "one\ntwo";
  EXPECT_EQ(f.copy(), io::StatusCode::kPrologNoMarker);
  EXPECT_EQ(f.copy(), io::StatusCode::kPrologNoMarker);
  EXPECT_EQ(f.output(), "one\r\ntwoone\r\ntwo");
  EXPECT_EQ(f.opens, 2);
}

TEST(Copier, MissingFileIsTriedEachTimeAndWritesNothing) {
  Fixture f;
  f.exists = false;
  EXPECT_EQ(f.copy(), io::StatusCode::kPrologCannotOpen);
  EXPECT_EQ(f.copy(), io::StatusCode::kPrologCannotOpen);
  EXPECT_EQ(f.output(), "");

  io::StringSink sink;
  io::TextWriter out(sink);
  PrologCopier not_found(Prolog{"monops.ps", std::nullopt});
  EXPECT_EQ(not_found.copy(out, {}).code, io::StatusCode::kPrologCannotOpen);
}

// A read that fails is told apart from the end of the file, with or without a marker to find.
TEST(Copier, ReadErrorIsNotTheEndOfTheFile) {
  test::TempDir dir;  // reading a directory's descriptor fails with EISDIR
  const auto open_directory = [&](const std::string&) {
    return std::make_unique<io::ByteSource>(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY),
                                            io::CloseFd::kYes);
  };
  io::StringSink sink;
  io::TextWriter out(sink);
  PrologCopier copier(Prolog{"monops.ps", "any"}, open_directory);
  const LineRewrite box[] = {{"%%BoundingBox", "B\n", true}};
  EXPECT_EQ(copier.copy(out, box).code, io::StatusCode::kPrologReadError);
  EXPECT_EQ(copier.copy(out, {}).code, io::StatusCode::kPrologReadError);
}

// The job names each way the prolog can fail, in its own words, and stops there.
TEST(Copier, JobReportsEachStatusInItsOwnWords) {
  test::PcxFields f;
  f.xmax = 7;
  f.bytes_per_line = 1;
  const std::string pcx = test::pcx_file(f, {0x42});
  test::TempDir dir;
  struct Case {
    const char* name;
    PrologOpener opener;
    std::string text;
    const char* err;
  };
  const std::string marker_less = "%!PS\n";
  const Case kCases[] = {
      {"cannot_open", [](const std::string&) { return std::unique_ptr<io::ByteSource>(); }, "",
       "Unable to open PostScript header file 'monops.ps'\r\n"},
      {"read_error",
       [&](const std::string&) {
         return std::make_unique<io::ByteSource>(
             ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), io::CloseFd::kYes);
       },
       "", "Error reading PostScript header file 'monops.ps'.\r\n"},
      {"no_marker",
       [&](const std::string&) { return std::make_unique<io::ByteSource>(test::bytes_of(marker_less)); },
       "%!PS\r\n", "No %%BoundingBox line in PostScript header file 'monops.ps'.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    io::StringSink job;
    io::TextWriter job_writer(job);
    PrologCopier copier(Prolog{"monops.ps", "anywhere"}, c.opener);
    io::ByteSource input(test::bytes_of(pcx));
    pcx::Image image;
    ASSERT_TRUE(pcx::open_image(input, image).ok());
    const io::Status status =
        write_job(input, image, Placement{"300", "0", "0", "100", "100", "100", {0, 0, 1, 1}},
                  JobSettings{}, copier, job_writer);
    EXPECT_FALSE(status.ok());
    job_writer.flush();
    EXPECT_EQ(test::crlf(driver::message_text(status, {"p.pcx", "monops.ps", {}}) + "\n"), c.err);
    EXPECT_EQ(job.text, c.text);
  }
}

// The built-in prolog is the shipped file byte for byte, and the copier reads it from memory
// as it reads the file: the same job text, never an opener call.
TEST(BuiltinProlog, IsTheShippedFileAndCopiesLikeIt) {
  const std::string shipped = test::read_file(MONOPS_PROLOG_SOURCE);
  const auto bytes = builtin_prolog();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), shipped);

  const auto copy = [](PrologCopier& copier) {
    io::StringSink sink;
    io::TextWriter out(sink);
    const LineRewrite box[] = {{"%%BoundingBox", "%%BoundingBox: 1 2 3 4\n", true}};
    EXPECT_TRUE(copier.copy(out, box).ok());
    out.flush();
    return sink.text;
  };
  int opens = 0;
  PrologCopier builtin(Prolog::builtin(), [&](const std::string&) {
    ++opens;
    return std::unique_ptr<io::ByteSource>();
  });
  EXPECT_EQ(builtin.name(), "monops.ps");
  PrologCopier file(Prolog{"monops.ps", MONOPS_PROLOG_SOURCE});
  const std::string from_file = copy(file);
  EXPECT_NE(from_file.find("\r\n%%BoundingBox: 1 2 3 4\r\n"), std::string::npos);
  EXPECT_EQ(copy(builtin), from_file);
  EXPECT_EQ(copy(builtin), from_file) << "a second run starts again from the first byte";
  EXPECT_EQ(opens, 0);
}

TEST(Copier, NulBytesAndCtrlZPassAsText) {
  Fixture f;
  f.text = std::string("a\0b\n%%BoundingBox\n\x1a\n\x1a\x1a", 22);
  EXPECT_EQ(f.run("B\n"), std::string("a\0b\r\nB\r\n\x1a\r\n", 11));
}

// Several rewrites in one pass, each on the first piece that begins with its prefix; a
// replacement may be longer than a piece, or empty to drop the piece; an optional rewrite that
// finds nothing leaves the copy complete.
TEST(Copier, RewritesApplyInOnePass) {
  Fixture f;
  f.text = "%!PS\n%%Pages: 1\n%%BoundingBox: 0 0 1 1\n%%Page: 1 1\n%%Page: 2 2\nend\n";
  const std::string long_line = "%%BoundingBox: " + std::string(200, '7') + "\n";
  const LineRewrite rewrites[] = {
      {"%%BoundingBox", long_line, true},
      {"%%Pages:", "%%Pages: 3\n"},
      {"%%Page:", ""},
      {"%%LanguageLevel:", "%%LanguageLevel: 2\n"},
  };
  EXPECT_TRUE(f.copier.copy(f.out, rewrites).ok());
  EXPECT_EQ(f.output(), test::crlf("%!PS\n%%Pages: 3\n" + long_line + "%%Page: 2 2\nend\n"));
}

}  // namespace
}  // namespace monops::postscript
