/*
 * Runs the real binary in scratch directories and checks how it ends when something is wrong or
 * unusual: no input, no usable prolog, image data that stop early, a width the lines cannot hold,
 * very long names, or an output that is also an input. A test fills a Workspace, passes arguments
 * or a RunOptions to its run, then compares the exit status, the error text, standard output and
 * the files left behind. Tests that control where a prolog is found run a copy from
 * install_binary, because the program also searches around its own executable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "workspace.hpp"

namespace monops::test {
namespace {

namespace fs = std::filesystem;

const std::string kUsageText = usage_text();

// A copy of the binary at `path`, with no prolog beside it.
std::string install_binary(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  // The permissions are copied too, so the copy can be executed. copy_file does not create missing
  // directories, hence the call before it.
  fs::copy_file(MONOPS_BINARY, path, fs::copy_options::overwrite_existing);
  return path;
}

TEST(NoInputFile, ReportsAndTouchesNoOutput) {
  Workspace ws;
  ws.put("keep.ps", "keep");
  // The first element spells out its type because a range-for cannot deduce one from nested braces
  // alone; the others are converted to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-d"}, {"-okeep.ps", "-x5"}, {"-onew.ps"}}) {
    SCOPED_TRACE(args.front());
    RunOptions o;
    o.args = args;
    // MONOPS supplies the output name when no -o does, as in the -d case, so env.ps must not
    // appear either.
    o.monops_env = "env.ps";
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No input file given.\r\n");
    EXPECT_EQ(r.out, kUsageText);
  }
  EXPECT_EQ(ws.get("keep.ps"), "keep");
  EXPECT_FALSE(ws.has("new.ps"));
  EXPECT_FALSE(ws.has("env.ps"));
}

// The prolog is looked up before the output is opened: a named output is neither created nor
// truncated when there is none.
TEST(MissingProlog, StopsBeforeOpeningTheOutput) {
  Workspace ws("");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  ws.put("kept.ps", "kept");
  RunOptions o;
  // Run from a bin directory of its own, so that a prolog near the built binary cannot be found
  // and hide the failure.
  o.binary = install_binary(ws.path("bin/monops"));
  for (const std::string output : {"out.ps", "kept.ps"}) {
    SCOPED_TRACE(output);
    o.args = {"-o" + output, "p"};
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open PostScript header file 'monops.ps'\r\n");
  }
  EXPECT_FALSE(ws.has("out.ps"));
  EXPECT_EQ(ws.get("kept.ps"), "kept");
  o.args = {"p"};
  EXPECT_EQ(ws.run(o).out, "") << "nothing on standard output either";
}

TEST(PrologWithoutMarker, CopiesItThenStops) {
  // The second line is only the start of the marker, so it does not count as one. The text still
  // reaches the output, with LF turned into CR LF and nothing added after the unterminated last
  // line.
  Workspace ws("%!PS\n%%Bounding\nrest");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  RunOptions o;
  o.args = {"p"};
  // The directory and .exe are dropped and .ps is added, which gives the monops.ps named in the
  // error.
  o.argv0 = "dir/monops.exe";
  const RunResult r = ws.run(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "No %%BoundingBox line in PostScript header file 'monops.ps'.\r\n");
  EXPECT_EQ(r.out, "%!PS\r\n%%Bounding\r\nrest");
}

TEST(ShortImageData, KeepsWrittenRowsAndStops) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint16_t bytes_per_line;
    std::string rows;
    std::string err;
  };
  // Three rows of one byte are expected. In the first case 0x11 and 0x22 are literals that fill
  // rows 1 and 2, and row 3 finds no code byte. In the second, 0xC1 announces a run of one whose
  // value byte is missing, so row 2 fails and only row 1 is kept.
  const Case kCases[] = {
      {"ends_on_code_byte", {0x11, 0x22}, 1, "11\r\n22\r\n", "Unable to read row 3 of 3"},
      {"ends_on_value_byte", {0x11, 0xC1}, 1, "11\r\n", "Unable to read row 2 of 3"},
      {"no_data", {}, 1, "", "Unable to read row 1 of 3"},
      {"zero_length_line", {0x11}, 0, "", "Unable to read row 1 of 3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    PcxFields f;
    f.xmax = 7;
    f.ymax = 2;
    f.bytes_per_line = c.bytes_per_line;
    // The width is xmax - xmin + 1, here 0 - 1 + 1 = 0. Left at 8 pixels, the file would be
    // refused by the width check before any row was tried.
    if (c.bytes_per_line == 0) {  // a zero-byte row (width 0) fits a zero-byte line
      f.xmin = 1;
      f.xmax = 0;
    }
    ws.put("p.pcx", pcx_file(f, c.data));
    const RunResult r = ws.run({"p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err + std::string(" from 'p.pcx'.\r\n"));
    // Matching the end of the output also proves that neither a partial row nor the closing showit
    // follows the last whole row.
    EXPECT_TRUE(r.out.ends_with(std::string(kRowsStart) + c.rows)) << r.out;
  }
}

TEST(WidthBeyondLine, RefusedBeforeAnyOutput) {
  struct Case {
    const char* name;
    std::uint16_t xmin, xmax, ymax, bytes_per_line;
    std::uint8_t planes;
    const char* err;
  };
  // 24 - 0 + 1 is 25 pixels, but 2 bytes hold 16. 5 - 10 + 1 is -4, which wraps in 16 bits to
  // 65532, far above the 640 pixels of 80 bytes.
  const Case kCases[] = {
      {"too_wide", 0, 24, 0, 2, 1, "Image width 25 does not fit in 2 bytes per line.\r\n"},
      {"wrapped_width", 10, 5, 0, 80, 1, "Image width 65532 does not fit in 80 bytes per line.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    PcxFields f;
    f.xmin = c.xmin;
    f.xmax = c.xmax;
    f.ymax = c.ymax;
    f.bytes_per_line = c.bytes_per_line;
    f.planes = c.planes;
    // 200 literal bytes are more than the single row of either case needs, so the refusal cannot
    // come from short data.
    ws.put("p.pcx", pcx_file(f, std::vector<std::uint8_t>(200, 0x01)));
    const RunResult r = ws.run({"-oout.ps", "p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(ws.has("out.ps")) << "nothing written, nothing left";
  }
  // With no rows there is nothing to take from a line: the job is written.
  Workspace ws;
  PcxFields f;
  // 100 pixels against a line of one byte would be refused, but ymax - ymin + 1 is 0 - 1 + 1 = 0
  // rows.
  f.xmax = 99;
  f.ymin = 1;
  f.ymax = 0;
  f.bytes_per_line = 1;
  ws.put("p.pcx", pcx_file(f, {}));
  EXPECT_EQ(ws.run({"p"}).status, 0);
}

TEST(LongNames, UsedWhole) {
  Workspace ws("");
  const std::string stem(150, 'n');
  ws.put(stem + ".pcx", mono_pcx(8, {{0x01}}, 1));
  const std::string program(120, 'p');
  ws.put(program + ".ps", "%!PS long\n%%BoundingBox: 0 0 0 0\n" + std::string(300, '%') + "\n");
  RunOptions o;
  o.args = {stem};
  // The prolog name follows the program name, so this run looks for the 120-letter name with .ps,
  // the only prolog in the workspace.
  o.argv0 = "x/" + program + ".exe";
  const RunResult r = ws.run(o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("%!PS long\r\n%%BoundingBox: 0 0 2 1\r\n" +
                                std::string(300, '%') + "\r\n"));

  const RunResult missing = ws.run({stem + "x"});
  EXPECT_EQ(missing.err, "Unable to open '" + stem + "x.pcx'\r\n");
}

TEST(OutputIsAnInput, RefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
  };
  const Case kCases[] = {
      {"input", {"-op.pcx", "p"}, "p.pcx"},
      {"input_by_hard_link", {"-olink.pcx", "p"}, "link.pcx"},
      {"prolog", {"-omonops.ps", "p"}, "monops.ps"},
      {"prolog_in_report_mode", {"-d", "-omonops.ps", "p"}, "monops.ps"},
      {"prolog_named_with_its_directory", {"-o./monops.ps", "p"}, "./monops.ps"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    const std::string pcx = mono_pcx(8, {{0x01}}, 1);
    ws.put("p.pcx", pcx);
    // The link is a second name for the same file, so comparing names alone would miss that
    // writing to link.pcx destroys p.pcx.
    ASSERT_EQ(::link(ws.path("p.pcx").c_str(), ws.path("link.pcx").c_str()), 0);
    const std::string before = ws.get(c.output);
    const RunResult r = ws.run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Output file " + c.output + " is an input file\r\n");
    EXPECT_EQ(ws.get(c.output), before);
  }
}

// An output named like the prolog in the current directory would become the prolog of this
// run and of every later one there: it is refused even when no such file exists yet, and in
// any mode. Elsewhere the name is an ordinary output.
TEST(OutputIsAnInput, ThePrologsNameInTheCurrentDirectoryEvenWhenAbsent) {
  TempDir root;
  const std::string binary = install_binary(root / "bin/monops");
  // With a prolog beside the executable the runs could succeed, so a failure below comes from the
  // output name and not from a missing prolog.
  write_file(root / "bin/monops.ps", std::string(kProlog));
  Workspace ws("");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  // Must exist for sub/../monops.ps to resolve, and for the later output into sub to be created.
  fs::create_directories(ws.path("sub"));
  RunOptions o;
  o.binary = binary;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-omonops.ps", "p"}, {"-d", "-omonops.ps", "p"},
        {"-o" + ws.path("monops.ps"), "p"}, {"-osub/../monops.ps", "p"}}) {
    SCOPED_TRACE(args.front());
    o.args = args;
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 1);
    // The -o argument is the last but one in each case, and substr(2) strips the -o: for -d,
    // -omonops.ps, p it is args[1], giving monops.ps. The message repeats the name as it was
    // typed.
    EXPECT_EQ(r.err, "Output file " + args[args.size() - 2].substr(2) + " is an input file\r\n");
    EXPECT_FALSE(ws.has("monops.ps"));
  }
  o.args = {"-osub/monops.ps", "p"};
  EXPECT_EQ(ws.run(o).status, 0);
  EXPECT_TRUE(ws.get("sub/monops.ps").starts_with("%!PS-Adobe-3.0\r\n"));
  o.args = {"p"};
  o.monops_env = "monops.ps";
  EXPECT_EQ(ws.run(o).status, 1) << "the name from MONOPS is checked the same way";
  EXPECT_FALSE(ws.has("monops.ps"));
}

// Prologs are added from the lowest priority to the highest and the earlier ones stay, so each run
// shows that the new place wins over those before it. Adding them in another order would prove
// less.
TEST(PrologLookup, CurrentDirectoryThenExecutableDirectoryThenShare) {
  TempDir root;
  const std::string binary = install_binary(root / "prefix/bin/monops");
  fs::create_directories(root / "prefix/share/monops");
  write_file(root / "prefix/share/monops/monops.ps", "%!PS share\n%%BoundingBox\n");
  Workspace ws("");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  RunOptions o;
  o.binary = binary;
  o.args = {"p"};

  EXPECT_TRUE(ws.run(o).out.starts_with("%!PS share\r\n"));
  write_file(root / "prefix/bin/monops.ps", "%!PS beside\n%%BoundingBox\n");
  EXPECT_TRUE(ws.run(o).out.starts_with("%!PS beside\r\n"));
  ws.put("monops.ps", "%!PS local\n%%BoundingBox\n");
  EXPECT_TRUE(ws.run(o).out.starts_with("%!PS local\r\n"));
}

// A name that is not a regular file is passed over, and never waited on: a FIFO (whose plain
// open waits for a writer that never comes) or a directory in the current directory, a FIFO
// beside the executable.
TEST(PrologLookup, PassesOverWhatIsNotARegularFileWithoutWaiting) {
  TempDir root;
  const std::string binary = install_binary(root / "prefix/bin/monops");
  fs::create_directories(root / "prefix/share/monops");
  write_file(root / "prefix/share/monops/monops.ps", "%!PS share\n%%BoundingBox\n");
  Workspace ws("");
  ws.put("p.pcx", mono_pcx(8, {{0x01}}, 1));
  RunOptions o;
  o.binary = binary;
  o.args = {"p"};
  // Turns an open that blocks on a FIFO into a reported timeout.
  o.timeout_seconds = 10;
  // The share directory has the only regular prolog, so its first line in the output proves that
  // the other places were passed over.
  const auto expect_share = [&](const char* why) {
    SCOPED_TRACE(why);
    const RunResult r = ws.run(o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("%!PS share\r\n")) << r.out.substr(0, 40);
  };

  ASSERT_EQ(::mkfifo(ws.path("monops.ps").c_str(), 0644), 0);
  expect_share("a FIFO in the current directory");
  ASSERT_EQ(::mkfifo((root / "prefix/bin/monops.ps").c_str(), 0644), 0);
  expect_share("FIFOs in the current directory and beside the executable");
  // The FIFO has to go first, since a directory cannot be created under a name in use. The one
  // beside the executable stays for the last run.
  ASSERT_EQ(::unlink(ws.path("monops.ps").c_str()), 0);
  fs::create_directory(ws.path("monops.ps"));
  expect_share("a directory in the current directory");
}

}  // namespace
}  // namespace monops::test
