#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>

#include "files.hpp"
#include "pcx_builder.hpp"
#include "postscript/builtin_prolog.hpp"
#include "postscript/convert.hpp"
#include "postscript/prolog.hpp"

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
  // Both steps of a run, with `replacement` in place of the marker piece.
  std::string run(std::string_view replacement) {
    const CopyStatus found = copier.copy_to_marker(out, "%%BoundingBox");
    EXPECT_EQ(found, CopyStatus::kMarker);
    if (found != CopyStatus::kMarker) return output();
    copier.held_line().assign(replacement);
    EXPECT_EQ(copier.copy_rest(out), CopyStatus::kEnd);
    return output();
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
  EXPECT_EQ(shorter.copier.copy_to_marker(shorter.out, "%%BoundingBox"), CopyStatus::kEnd);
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
  EXPECT_EQ(f.copier.copy_to_marker(f.out, "%%BoundingBox"), CopyStatus::kEnd);
  EXPECT_EQ(f.copier.copy_to_marker(f.out, "%%BoundingBox"), CopyStatus::kEnd);
  EXPECT_EQ(f.output(), "one\r\ntwoone\r\ntwo");
  EXPECT_EQ(f.opens, 2);
}

TEST(Copier, MissingFileIsTriedEachTimeAndWritesNothing) {
  Fixture f;
  f.exists = false;
  EXPECT_EQ(f.copier.copy_to_marker(f.out, "%%BoundingBox"), CopyStatus::kCannotOpen);
  EXPECT_EQ(f.copier.copy_to_marker(f.out, "%%BoundingBox"), CopyStatus::kCannotOpen);
  EXPECT_EQ(f.output(), "");

  io::StringSink sink;
  io::TextWriter out(sink);
  PrologCopier not_found(Prolog{"monops.ps", std::nullopt});
  EXPECT_EQ(not_found.copy_to_marker(out, "%%BoundingBox"), CopyStatus::kCannotOpen);
}

// A read that fails is told apart from the end of the file, before and after the marker.
TEST(Copier, ReadErrorIsNotTheEndOfTheFile) {
  test::TempDir dir;  // reading a directory's descriptor fails with EISDIR
  const auto open_directory = [&](const std::string&) {
    return std::make_unique<io::ByteSource>(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  };
  io::StringSink sink;
  io::TextWriter out(sink);
  PrologCopier copier(Prolog{"monops.ps", "any"}, open_directory);
  EXPECT_EQ(copier.copy_to_marker(out, "%%BoundingBox"), CopyStatus::kReadError);
  EXPECT_EQ(copier.copy_rest(out), CopyStatus::kReadError);
}

// The conversion run names each way the prolog can fail, and stops there.
TEST(Copier, ConvertReportsEachStatusInItsOwnWords) {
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
         return std::make_unique<io::ByteSource>(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
       },
       "", "Error reading PostScript header file 'monops.ps'.\r\n"},
      {"no_marker",
       [&](const std::string&) { return std::make_unique<io::ByteSource>(test::bytes_of(marker_less)); },
       "%!PS\r\n", "No %%BoundingBox line in PostScript header file 'monops.ps'.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    io::StringSink job, out, err;
    io::TextWriter job_writer(job), out_writer(out), err_writer(err);
    io::Console console{out_writer, err_writer};
    PrologCopier copier(Prolog{"monops.ps", "anywhere"}, c.opener);
    io::ByteSource input(test::bytes_of(pcx));
    OptionRecord options;
    EXPECT_EQ(convert(input, "p.pcx", options, copier, job_writer, console), 1);
    job_writer.flush();
    EXPECT_EQ(err.text, c.err);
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
    EXPECT_EQ(copier.copy_to_marker(out, "%%BoundingBox"), CopyStatus::kMarker);
    copier.held_line().assign("%%BoundingBox: 1 2 3 4\n");
    EXPECT_EQ(copier.copy_rest(out), CopyStatus::kEnd);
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

}  // namespace
}  // namespace monops::postscript
