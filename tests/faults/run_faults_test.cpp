// Hostile argument vectors, failing output streams, and what a run leaves in a named output
// file that held something before.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../e2e/workspace.hpp"

namespace monops::test {
namespace {

const std::string kUsageText = usage_text();

TEST(HostileArguments, TenThousandArguments) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));
  RunOptions o;
  for (int i = 0; i < 5000; ++i) o.args.push_back(i % 2 == 0 ? "-i" : "/I");  // even: off
  for (int i = 0; i < 4999; ++i) o.args.push_back("absent" + std::to_string(i));
  o.args.push_back("p");
  ASSERT_EQ(o.args.size(), 10000u);
  const RunResult r = ws.run(o);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
  EXPECT_TRUE(r.out.ends_with("\r\n" + job_ending({"0F"})));
}

TEST(HostileArguments, HundredKilobyteArguments) {
  const std::string name(100 * 1024, 'n');
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));

  const RunResult input = ws.run({name});
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.err, "Unable to open '" + name + ".pcx'\r\n");

  const RunResult output = ws.run({"-o" + name, "p"});
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.err, "Unable to open output file " + name);

  // A value of 100 KiB digits still wraps at 16 bits: 0...07 is 7.
  const RunResult value = ws.run({"-x" + std::string(100 * 1024 - 1, '0') + "7", "p"});
  EXPECT_EQ(value.status, 0) << value.err;
  EXPECT_NE(value.out.find("\r\n/x 7 def\r\n"), std::string::npos);

  const RunResult unknown = ws.run({"-q" + name});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "Unknown option -q" + name + "\r\n");
}

TEST(HostileArguments, HighBytesAreNeverOptionLetters) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));
  for (int c = 0x80; c <= 0xFF; ++c) {
    SCOPED_TRACE(c);
    const std::string arg = std::string(c % 2 ? "-" : "/") + static_cast<char>(c) + "72";
    const RunResult r = ws.run({arg, "p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unknown option " + arg + "\r\n");
    EXPECT_EQ(r.out, kUsageText);
  }
}

// A start with no argument at all, not even the program's name: the usage text, and the
// output named by MONOPS is not created.
TEST(HostileArguments, EmptyArgumentVector) {
  Workspace ws;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(ws.path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::dup2(out, 1) < 0 || ::chdir(ws.dir.path().c_str()) != 0) ::_exit(127);
    char* const argv[] = {nullptr};
    char env_entry[] = "MONOPS=env.ps";
    char* const envp[] = {env_entry, nullptr};
    ::execve(MONOPS_BINARY, argv, envp);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ws.get("stdout"), kUsageText);
  EXPECT_FALSE(ws.has("env.ps"));
}

// A job of about 16 KB a row: 10 rows are more than the writer holds, so that writes fail
// during the run and not only when the output is closed; 200 rows fill many buffers.
std::string large_image(std::uint16_t rows = 10) {
  PcxFields f;
  f.xmax = 65527;  // 8191 bytes a row
  f.ymax = static_cast<std::uint16_t>(rows - 1);
  f.bytes_per_line = 8192;
  std::vector<std::uint8_t> row;
  for (int run = 0; run < 130; ++run) row.insert(row.end(), {0xFF, 0x42});
  row.insert(row.end(), {0xC2, 0x42});
  std::vector<std::uint8_t> data;
  for (int i = 0; i < rows; ++i) data.insert(data.end(), row.begin(), row.end());
  return pcx_file(f, data);
}

// A small job fails when the output is closed, a large one during the run (a huge one while
// many buffers are written behind the conversion): either way, to a named file, to a full
// standard output or to a closed one, the failure is reported once.
TEST(OutputFaults, WriteFailuresAreReportedOnceWithStatusOne) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Workspace ws;
  ws.put("small.pcx", mono_pcx(8, {{0x01}}, 1));
  ws.put("big.pcx", large_image());
  ws.put("huge.pcx", large_image(200));
  const RunResult ok = ws.run({"big"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  ASSERT_GT(ok.out.size(), 150'000u);

  enum class To { kNamedFile, kFullStdout, kClosedStdout };
  struct Case {
    const char* input;
    To to;
    const char* err;
  };
  const Case kCases[] = {
      {"small", To::kNamedFile, "Error writing output file /dev/full\r\n"},
      {"small", To::kFullStdout, "Error writing standard output\r\n"},
      {"small", To::kClosedStdout, "Error writing standard output\r\n"},
      {"big", To::kNamedFile, "Error writing output file /dev/full\r\n"},
      {"big", To::kFullStdout, "Error writing standard output\r\n"},
      {"big", To::kClosedStdout, "Error writing standard output\r\n"},
      {"huge", To::kNamedFile, "Error writing output file /dev/full\r\n"},
      {"huge", To::kFullStdout, "Error writing standard output\r\n"},
      {"huge", To::kClosedStdout, "Error writing standard output\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.input << " " << static_cast<int>(c.to));
    RunOptions o;
    o.args = {c.input};
    if (c.to == To::kNamedFile) o.args.insert(o.args.begin(), "-o/dev/full");
    if (c.to == To::kFullStdout) o.stdout_path = "/dev/full";
    o.close_stdout = c.to == To::kClosedStdout;
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// A standard output whose reader has gone, for a job that fails when it is closed and for one
// of many buffers: with SIGPIPE at its default the program ends by that signal and says
// nothing, as a program in a pipeline does; with SIGPIPE ignored the failure is reported once.
TEST(OutputFaults, StandardOutputNobodyReads) {
  Workspace ws;
  ws.put("small.pcx", mono_pcx(8, {{0x01}}, 1));
  ws.put("huge.pcx", large_image(200));
  ASSERT_GT(ws.run({"huge"}).out.size(), 3'000'000u);
  for (const char* input : {"small", "huge"}) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(testing::Message() << input << (ignored ? ", SIGPIPE ignored" : ""));
      RunOptions o;
      o.args = {input};
      o.stdout_unread = true;
      o.sigpipe_ignored = ignored;
      const RunResult r = ws.run(o);
      EXPECT_EQ(r.signal, ignored ? 0 : SIGPIPE);
      EXPECT_EQ(r.status, ignored ? 1 : -1);
      EXPECT_EQ(r.err, ignored ? "Error writing standard output\r\n" : "");
    }
  }
}

// A standard output marked O_NONBLOCK (its reader set the flag, which the program shares)
// whose reader lags: the pipe fills, and the program waits for room instead of failing.
TEST(OutputFaults, StandardOutputThatDoesNotBlockIsWaitedFor) {
  Workspace ws;
  ws.put("huge.pcx", large_image(200));
  const RunResult plain = ws.run({"huge"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunOptions o;
  o.args = {"huge"};
  o.stdout_nonblocking = true;
  o.stdout_pause_ms = 300;
  const RunResult waited = ws.run(o);
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_TRUE(waited.out == plain.out)
      << waited.out.size() << " of " << plain.out.size() << " bytes";
}

// A standard stream closed at the start stays unusable, and no file opened later takes its
// place: the job goes only to its file, and a message that cannot be written changes nothing.
TEST(OutputFaults, ClosedStandardStreams) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));
  const std::string job = ws.run({"p"}).out;

  RunOptions o;
  o.close_stdout = true;
  o.args = {"-oout.ps", "p"};
  const RunResult named = ws.run(o);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ws.get("out.ps"), job);
  o.args = {"-d", "p"};
  const RunResult report = ws.run(o);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "Error writing standard output\r\n");

  // Standard error closed by a shell in front of the program.
  RunOptions shell;
  shell.binary = "/bin/sh";
  shell.argv0 = "sh";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"absent"}, {"-o/dev/full", "p"}, {"-q"}}) {
    SCOPED_TRACE(args.front());
    shell.args = {"-c", "exec \"$0\" \"$@\" 2>&-", MONOPS_BINARY};
    shell.args.insert(shell.args.end(), args.begin(), args.end());
    const RunResult r = ws.run(shell);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
  }
  shell.args = {"-c", "exec \"$0\" \"$@\" 2>&-", MONOPS_BINARY, "-oout.ps", "p"};
  EXPECT_EQ(ws.run(shell).status, 0);
  EXPECT_EQ(ws.get("out.ps"), job);
}

// A named output is opened just before the input, but emptied only when the run writes to it:
// a run that stops before its first byte, early or at the input, leaves the file alone.
TEST(OutputFaults, NamedOutputIsTouchedOnlyByRunsThatOpenIt) {
  const std::string kOld = "previous job";
  PcxFields two_planes;
  two_planes.planes = 2;
  two_planes.xmax = 7;
  two_planes.bytes_per_line = 1;
  PcxFields wide;
  wide.xmax = 31;
  wide.bytes_per_line = 2;
  PcxFields cut;
  cut.xmax = 7;
  cut.ymax = 1;
  cut.bytes_per_line = 1;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string pcx;
    std::string argv0;
    bool replaced;    // false: the file keeps its old contents
    std::string ends;  // what the replaced file ends with ("" for an empty file)
  };
  const Case kCases[] = {
      {"usage", {"-oout.ps", "-?", "p"}, "", "monops", false, ""},
      {"unknown_option", {"-oout.ps", "-k", "p"}, "", "monops", false, ""},
      {"no_input", {"-oout.ps", "-i"}, "", "monops", false, ""},
      {"output_is_input", {"-oout.ps", "out.ps"}, "", "monops", false, ""},
      {"missing_input", {"-oout.ps", "absent"}, "", "monops", false, ""},
      {"short_header", {"-oout.ps", "p"}, std::string(127, '\x0A'), "monops", false, ""},
      {"report", {"-d", "-oout.ps", "p"}, mono_pcx(8, {{1}}, 1), "monops", false, ""},
      {"planes", {"-oout.ps", "p"}, pcx_file(two_planes, {1, 2}), "monops", false, ""},
      {"width_beyond_line", {"-oout.ps", "p"}, pcx_file(wide, {1, 2}), "monops", false, ""},
      {"missing_prolog", {"-oout.ps", "p"}, mono_pcx(8, {{1}}, 1), "other", false, ""},
      {"short_data", {"-oout.ps", "p"}, pcx_file(cut, {0xC1, 0x77}), "monops", true,
       std::string(kRowsStart) + "77\r\n"},
      {"complete", {"-oout.ps", "p"}, pcx_file(cut, {0xC1, 0x77, 0x01}), "monops", true,
       job_ending({"77", "01"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ws.put("out.ps", kOld);
    if (!c.pcx.empty()) ws.put("p.pcx", c.pcx);
    RunOptions o;
    o.args = c.args;
    o.argv0 = c.argv0;
    const RunResult r = ws.run(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, std::string_view(c.name) == "complete" ? 0 : 1) << r.err;
    const std::string after = ws.get("out.ps");
    if (!c.replaced) {
      EXPECT_EQ(after, kOld);
    } else if (c.ends.empty()) {
      EXPECT_EQ(after, "");
    } else {
      EXPECT_TRUE(after.ends_with(c.ends)) << after;
      EXPECT_EQ(after.find(kOld), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace monops::test
