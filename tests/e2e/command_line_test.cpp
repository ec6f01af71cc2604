/*
 * Runs the program with whole command lines and checks its exit status, standard output, standard
 * error and the files it leaves. A test puts small input files in a Workspace, describes the run
 * by an argument list or by RunOptions, and compares the RunResult with exact text or with the
 * result of another run. The status alone does not tell the outcomes apart: usage, the -d report
 * and failures end with 1, while a finished job, --help and --version end with 0. So the tests
 * look at the text and the files as well.
 */
#include <gtest/gtest.h>

#include "workspace.hpp"

namespace monops::test {
namespace {

const std::string kUsageText = usage_text();

// Arguments are taken in order and the first that calls for usage decides: "-?" before "-z" leaves
// standard error empty, "-z" before "-?" is reported. The message quotes the whole argument with
// its own dash or slash, so "-Quit" is not cut to "-Q", and an absolute path counts as an unknown
// option.
TEST(CommandLine, UsageForHelpAndUnknownOptionsOpensNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case kCases[] = {
      {{}, ""},
      {{"-?"}, ""},
      {{"/?junk", "file"}, ""},
      {{"-?", "-z"}, ""},
      {{"-z", "-?"}, "Unknown option -z\r\n"},
      {{"-x5", "-Quit", "file"}, "Unknown option -Quit\r\n"},
      {{"-"}, "Unknown option -\r\n"},
      {{"/"}, "Unknown option /\r\n"},
      {{"/usr/picture.pcx"}, "Unknown option /usr/picture.pcx\r\n"},
      {{"-\xff"}, "Unknown option -\xff\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    // Made anew for each case, so that an env.ps left by one could not be blamed on the next.
    Workspace ws;
    RunOptions o;
    o.args = c.args;
    o.monops_env = "env.ps";  // must not be created: nothing is opened before usage
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsageText);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(ws.has("env.ps"));
  }
}

TEST(CommandLine, UsageTextLines) {
  // The workspace is a temporary that is gone after this statement; the result is held by value
  // and outlives it.
  const RunResult r = Workspace().run({"-?"});
  // Spot checks of exact lines, blanks included.
  EXPECT_NE(r.out.find("\r\n   Given a .PCX file, this program creates a PostScript file \r\n"
                       "    which will print the image.\r\n"
                       " MONOPS [-wW] [-hH] [-xX] [-yY] [-sS] [-rR] [-d] [-i] filename\r\n"),
            std::string::npos);
  EXPECT_TRUE(r.out.starts_with("monops"));
}

// An option beats MONOPS wherever it stands, before or after the input name, and among several
// options the last one counts. With neither, the job goes to standard output.
TEST(CommandLine, OutputGoesWhereTheLastOptionOrElseMonopsSays) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> env;
    const char* written;  // the file that gets the job; empty: standard output
  };
  const Case kCases[] = {
      {"stdout", {"p"}, std::nullopt, ""},
      {"option", {"-oa.ps", "p"}, std::nullopt, "a.ps"},
      {"environment", {"p"}, "b.ps", "b.ps"},
      {"option_beats_environment", {"p", "-Oa.ps"}, "b.ps", "a.ps"},
      {"last_option_wins", {"-oa.ps", "p", "/Oc.ps"}, std::nullopt, "c.ps"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ws.put("p.pcx", mono_pcx(8, {{0x3C}}, 1));
    // Present before the run in every case: where another destination wins, the text must survive,
    // which shows in last_option_wins that the overruled -oa.ps was not even truncated.
    ws.put("a.ps", "old");
    RunOptions o;
    o.args = c.args;
    o.monops_env = c.env;
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty name has the terminating null as its first character, so the job is then looked for
    // on standard output.
    const std::string job = *c.written ? ws.get(c.written) : r.out;
    EXPECT_TRUE(job.ends_with(job_ending({"3C"})));
    if (*c.written) {
      EXPECT_EQ(r.out, "");
    }
    // Made a string to compare the characters; two const char pointers would be compared by
    // address.
    if (std::string(c.written) != "a.ps") {
      EXPECT_EQ(ws.get("a.ps"), "old");
    }
  }
}

// An empty name is an error, not a missing one: "-o" does not fall back to the b.ps of the
// environment, and an empty MONOPS does not mean standard output. The messages are compared whole,
// and those without the hint about -o end without a line break.
TEST(CommandLine, OutputOpenFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> env;
    const char* err;
  };
  const Case kCases[] = {
      // An empty name from an option: most often "-o FILE", the name given apart.
      {"empty_option", {"-o", "p"}, "b.ps",
       "Unable to open output file \r\nThe name is empty: -o takes it in the same argument "
       "(-oFILE), --output in the next (--output FILE).\r\n"},
      {"empty_long_option", {"--output=", "p"}, "b.ps",
       "Unable to open output file \r\nThe name is empty: -o takes it in the same argument "
       "(-oFILE), --output in the next (--output FILE).\r\n"},
      {"empty_environment", {"p"}, "", "Unable to open output file "},
      {"missing_directory", {"-onowhere/x.ps", "p"}, std::nullopt,
       "Unable to open output file nowhere/x.ps"},
      {"directory", {"-o.", "missing"}, std::nullopt, "Unable to open output file ."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    // A readable input, so that in the cases that name p only the output can be at fault. The
    // directory case names an input that does not exist, and must still report the output alone.
    ws.put("p.pcx", mono_pcx(8, {{0x3C}}, 1));
    RunOptions o;
    o.args = c.args;
    o.monops_env = c.env;
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(ws.has("b.ps"));
  }
}

TEST(CommandLine, NamedOutputIsKeptWhenTheInputCannotBeOpened) {
  Workspace ws;
  ws.put("out.ps", "previous job");
  const RunResult missing = ws.run({"-oout.ps", "absent"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Unable to open 'absent.pcx'\r\n");
  EXPECT_EQ(ws.get("out.ps"), "previous job");

  // The same failure with a name that did not exist before: no empty new.ps may stay behind.
  const RunResult created = ws.run({"-onew.ps", "absent"});
  EXPECT_EQ(created.status, 1);
  EXPECT_FALSE(ws.has("new.ps"));

  // The output is still opened first: a name that cannot be written is the only message.
  const RunResult unwritable = ws.run({"-onowhere/new.ps", "absent"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "Unable to open output file nowhere/new.ps");
}

TEST(CommandLine, LastFileNameWinsAndEmptyArgumentIsAName) {
  Workspace ws;
  ws.put("b.pcx", mono_pcx(8, {{0xB0}}, 1));
  // No a.pcx exists, so success also shows that the overruled name is not opened.
  const RunResult r = ws.run({"a", "b"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("B0\r\n"), std::string::npos);

  // The empty argument replaces "b" as the input name and gets the extension like any other, hence
  // '.pcx'.
  const RunResult empty = ws.run({"b", ""});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "Unable to open '.pcx'\r\n");
}

// Dash or slash, small or capital letter: both runs must give the same bytes. The values differ
// from each other, so that a mix-up shows: -w30 must reach scx, -h40 scy and -s50 scg.
TEST(CommandLine, OptionSpellingsActAlike) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x3C}}, 1));
  const RunResult lower = ws.run({"-x10", "-y20", "-s50", "-w30", "-h40", "-r72", "-i", "p"});
  const RunResult upper = ws.run({"/X10", "/Y20", "/S50", "/W30", "/H40", "/R72", "/I", "p"});
  EXPECT_EQ(lower.status, 0);
  EXPECT_EQ(lower.out, upper.out);
  EXPECT_NE(lower.out.find("/x 10 def\r\n/y 20 def\r\n\r\n/scy 40 100 div def\r\n"
                           "/scx 30 100 div def\r\n/scg 50 100 div def\r\n"),
            std::string::npos);
  // With -i the row is inverted: 0x3C is 00111100, which becomes 11000011, or C3.
  EXPECT_NE(lower.out.find("C3\r\n"), std::string::npos);
}

// Names that would read as options, after "--".
TEST(EndOfOptions, AbsolutePathsAndNamesStartingWithADash) {
  // Both argument lists name the same file: the full path starts with a slash, and "-scan" still
  // gets its extension after "--".
  Workspace ws;
  ws.put("-scan.pcx", mono_pcx(8, {{0x5A}}, 1));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-x72", "--", ws.path("-scan.pcx")}, {"--", "-scan"}}) {
    SCOPED_TRACE(args.back());
    const RunResult r = ws.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(job_ending({"5A"})));
  }
  // Options ahead of "--" keep their effect.
  EXPECT_NE(ws.run({"-x72", "--", ws.path("-scan.pcx")}).out.find("/x 72 def"), std::string::npos);
}

// "-" after "--" reads the PCX data from standard input, here a pipe from the test process:
// the same job as from the file, the same checks on short data, the report with -d.
TEST(EndOfOptions, StandardInputFromAPipe) {
  Workspace ws;
  const std::string pcx = read_file(data_dir() + "/corpus/text_r72.gs-pcxmono-r72.pcx");
  ws.put("scan.pcx", pcx);
  const RunResult from_file = ws.run({"-i", "scan"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;

  RunOptions o;
  o.args = {"-i", "--", "-"};
  o.stdin_data = pcx;
  const RunResult piped = ws.run(o);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, from_file.out);

  // A pipe marked O_NONBLOCK that is empty when read, and again halfway: the program waits.
  RunOptions waiting = o;
  // Set on a copy, so the later runs of o go back to a plain pipe.
  waiting.stdin_nonblocking = true;
  waiting.stdin_pause_ms = 300;
  const RunResult nonblocking = ws.run(waiting);
  EXPECT_EQ(nonblocking.status, 0) << nonblocking.err;
  EXPECT_EQ(nonblocking.out, from_file.out);

  // A PCX header takes 128 bytes: 400 bytes hold it whole but end within the rows, while the 100
  // bytes further down end within the header itself.
  o.stdin_data = pcx.substr(0, 400);
  const RunResult short_pipe = ws.run(o);
  EXPECT_EQ(short_pipe.status, 1);
  EXPECT_TRUE(short_pipe.err.starts_with("Unable to read row ")) << short_pipe.err;
  EXPECT_TRUE(short_pipe.err.ends_with(" from '-'.\r\n")) << short_pipe.err;

  o.stdin_data = pcx.substr(0, 100);
  EXPECT_EQ(ws.run(o).err, "Unable to read header for file '-'.\r\n");

  o.args = {"-d", "--", "-"};
  o.stdin_data = pcx;
  const RunResult report = ws.run(o);
  // The report ends with 1 even when it succeeds, so its text is what tells it from a failure.
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.out, ws.run({"-d", "scan"}).out);
  EXPECT_TRUE(report.out.starts_with("PCX Version 2.8 with palette info.\r\n"));

  // No ".pcx" is added to "-", and nothing of ours can be standard input.
  o.args = {"-o-", "--", "-"};
  o.stdin_data = pcx;
  // "-o-" names a file called "-" in the workspace, not standard output; the job is read back from
  // there.
  EXPECT_EQ(ws.run(o).status, 0);
  EXPECT_EQ(ws.get("-"), ws.run({"scan"}).out);
}

// A standard input that is a file already read into (a script that consumed a leading part of
// it): the PCX data start where the descriptor stands, not at the file's start.
TEST(EndOfOptions, SeekableStandardInputStartingMidFile) {
  Workspace ws;
  const std::string pcx = read_file(data_dir() + "/corpus/text_r72.gs-pcxmono-r72.pcx");
  ws.put("scan.pcx", pcx);
  // The filler is longer than a PCX header, so a program that went back to the file's start would
  // take its header from the filler. Its length must equal stdin_offset below.
  ws.put("wrapped", std::string(300, '\x0A') + pcx);
  RunOptions o;
  o.stdin_path = ws.path("wrapped");
  o.stdin_offset = 300;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-i", "scan"}, {"-d", "scan"}}) {
    SCOPED_TRACE(args.front());
    const RunResult from_file = ws.run(args);
    o.args = {args.front(), "--", "-"};
    const RunResult from_stdin = ws.run(o);
    // Compared with the file's run rather than with 0, since -d ends with 1 and -i with 0.
    EXPECT_EQ(from_stdin.status, from_file.status);
    EXPECT_EQ(from_stdin.err, "");
    EXPECT_EQ(from_stdin.out, from_file.out);
  }
}

TEST(CommandLine, HelpAndVersionSucceed) {
  Workspace ws;
  // --help ends the reading of arguments: the unknown -q and the absent input after it bring no
  // message. Unlike "-?", it succeeds and has a text of its own.
  const RunResult help = ws.run({"-x5", "--help", "-q", "missing"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, golden("help.txt"));
  EXPECT_EQ(help.err, "");
  const RunResult version = ws.run({"--version", "-q"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "monops 1.0.0\r\n");
  EXPECT_EQ(version.err, "");
  // Shares its first letters with --version but must not be taken for it.
  const RunResult other = ws.run({"--verbose", "f"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, "Unknown option --verbose\r\n");
  EXPECT_EQ(other.out, kUsageText);
}

}  // namespace
}  // namespace monops::test
