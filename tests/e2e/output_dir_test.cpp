// --output-dir: each input converted into a file of its own in a folder, side by side on
// threads; each file written under a temporary name and renamed when whole, so that a failure,
// a full disk or a signal leaves only whole files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dcx_builder.hpp"
#include "workspace.hpp"

extern char** environ;

namespace monops::test {
namespace {

// The names in `dir`, sorted.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A page of noise, which no coding makes small: slow to convert, big to write.
std::string noise_pcx(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
  const auto bytes_per_line = static_cast<std::uint16_t>((width + 15) / 16 * 2);
  std::mt19937 rng(seed);
  std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(bytes_per_line));
  for (auto& row : rows) {
    for (auto& b : row) b = static_cast<std::uint8_t>(rng());
  }
  return mono_pcx(width, rows, bytes_per_line);
}

// A folder of inputs: three good ones (a DCX among them), one that is no PCX.
struct Inputs : Workspace {
  Inputs() : Workspace(read_file(MONOPS_PROLOG_SOURCE)) {
    std::filesystem::create_directory(dir / "in");
    put("in/one.pcx", numbered_page(20));
    put("in/fax.dcx", dcx_file({numbered_page(30), numbered_page(31), numbered_page(32)}));
    put("in/three.pcx", numbered_page(40));
    put("in/bad.pcx", "A letter, not a picture.\n");
  }
  std::vector<std::string> names() const {
    return {"in/one.pcx", "in/fax.dcx", "in/bad.pcx", "in/three.pcx"};
  }
};

TEST(OutputDir, EachInputItsOwnFileTheFailuresListed) {
  for (const bool pdf : {true, false}) {
    for (const char* jobs : {"--jobs=1", "--jobs=3", ""}) {
      SCOPED_TRACE(std::string(pdf ? "pdf " : "ps ") + jobs);
      Inputs ws;
      const std::string ext = pdf ? ".pdf" : ".ps";
      std::filesystem::create_directory(ws.dir / "out");
      ws.put("out/bad" + ext, "yesterday's");  // kept: its input fails
      std::vector<std::string> args;
      if (pdf) args.push_back("--pdf");
      if (*jobs) args.push_back(jobs);
      args.push_back("--output-dir=out");
      for (const std::string& name : ws.names()) args.push_back(name);
      const RunResult r = ws.run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                "3 converted, 1 failed\r\n"
                "in/bad.pcx: Unable to read header for file 'in/bad.pcx'.\r\n");
      EXPECT_EQ(listing(ws.path("out")),
                (std::vector<std::string>{"bad" + ext, "fax" + ext, "one" + ext, "three" + ext}))
          << "no temporary file is left";
      EXPECT_EQ(ws.get("out/bad" + ext), "yesterday's");
      // Each file the bytes of the input's run alone.
      for (const char* name : {"one", "three", "fax"}) {
        std::vector<std::string> alone;
        if (pdf) alone.push_back("--pdf");
        alone.push_back(std::string("in/") + name + (name == std::string("fax") ? ".dcx" : ".pcx"));
        const RunResult single = ws.run(alone);
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_TRUE(ws.get("out/" + std::string(name) + ext) == single.out) << name;
      }
    }
  }
  // All good: status 0, and a folder that does not exist yet is made.
  Inputs ws;
  const RunResult r = ws.run({"--pdf", "--output", "-", "--output-dir", "new/sub", "in/one.pcx",
                              "in/three"});
  EXPECT_EQ(r.status, 1) << "--output and --output-dir exclude each other";
  const RunResult good = ws.run({"--pdf", "--output-dir", "new/sub", "in/one.pcx", "in/three"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "2 converted, 0 failed\r\n");
  EXPECT_EQ(listing(ws.path("new/sub")), (std::vector<std::string>{"one.pdf", "three.pdf"}));
}

// Refused before any file is read or written.
TEST(OutputDir, RefusedBeforeAnyWork) {
  Inputs ws;
  std::filesystem::create_directory(ws.dir / "other");
  ws.put("other/one.dcx", dcx_file({numbered_page(50)}));
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"two inputs, one name", {"--pdf", "--output-dir=out", "in/one.pcx", "in/three.pcx",
                                "other/one.dcx"},
       "Inputs 'in/one.pcx' and 'other/one.dcx' would both become out/one.pdf\r\n"},
      {"standard input", {"--pdf", "--output-dir=out", "in/one.pcx", "--", "-"},
       "--output-dir names each file after its input: standard input has no name\r\n"},
      {"with -o", {"--pdf", "--output-dir=out", "-ox.pdf", "in/one.pcx"},
       "--output-dir makes a file for each input: it takes neither -d nor -o nor --output\r\n"},
      {"an output is an input", {"--pdf", "--output-dir=in", "in/one.pdf"},
       "Output file in/one.pdf is an input file\r\n"},
  };
  ws.put("in/one.pdf", "an input too");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = ws.run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(ws.has("out")) << "the folder is not even made";
    EXPECT_EQ(ws.get("in/one.pdf"), "an input too");
  }
}

// A write that fails (a file size limit, as a full disk fails it): that file fails, no
// temporary file stays, the others are converted.
TEST(OutputDir, FullDiskLeavesNoTemporaryFile) {
  Inputs ws;
  ws.put("in/big.pcx", noise_pcx(1000, 1000, 1));  // about 125 KB of data, kept in memory
  RunOptions o;
  o.args = {"--pdf", "--output-dir=out", "in/one.pcx", "in/big.pcx", "in/three.pcx"};
  o.max_file_size = 64 * 1024;
  const RunResult r = ws.run(o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "2 converted, 1 failed\r\nin/big.pcx: Error writing output file out/big.pdf\r\n");
  EXPECT_EQ(listing(ws.path("out")), (std::vector<std::string>{"one.pdf", "three.pdf"}));
}

// SIGTERM or SIGINT while a big input is being written: the process dies by the signal, and
// the folder holds only whole files, no temporary one.
TEST(OutputDir, SignalLeavesOnlyWholeFiles) {
  Inputs ws;
  ws.put("in/big.pcx", noise_pcx(12000, 6000, 2));
  const std::string one = ws.run({"--pdf", "in/one.pcx"}).out;
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove_all(ws.dir / "out");
    const std::string out_dir = ws.path("out");
    std::vector<std::string> args = {"monops", "--pdf", "--jobs=2", "--output-dir=" + out_dir,
                                     "--", ws.path("in/one.pcx"), ws.path("in/big.pcx")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string err_path = ws.path("err");
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // SIGINT as a shell's foreground job gets it: not ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, MONOPS_BINARY, &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Until the big input's temporary file is there.
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      for (const std::string& name : listing(out_dir)) {
        writing = writing || name.starts_with(".big.pdf");
      }
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(writing) << "the big input was never seen being written";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "status " << status << ": " << ws.get("err");
    for (const std::string& name : listing(out_dir)) {
      EXPECT_FALSE(name.starts_with(".")) << name << " was left";
      if (name == "one.pdf") {
        EXPECT_TRUE(ws.get("out/one.pdf") == one);
      }
    }
    EXPECT_FALSE(ws.has("out/big.pdf")) << "it was still being written";
  }
}

// Where no thread can be started (one process allowed), the calling thread converts every
// file: the same files as on one thread by choice.
TEST(OutputDir, OneThreadWhenNoMoreCanBeHad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the leak checker's own thread cannot start under the limit either";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the leak checker's own thread cannot start under the limit either";
#endif
#endif
  if (!file_exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit (util-linux)";
  const bool root = ::geteuid() == 0;
  // Root's processes are not limited: the run drops to nobody, so the folder is open to all.
  if (root && !file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv (util-linux)";
  Inputs ws;
  std::filesystem::permissions(ws.dir.path(), std::filesystem::perms::all);
  for (const char* name : {"in", "in/one.pcx", "in/fax.dcx", "in/three.pcx", "in/bad.pcx"}) {
    std::filesystem::permissions(ws.dir / name, std::filesystem::perms::all);
  }
  const RunResult one = ws.run({"--pdf", "--jobs=1", "--output-dir=one", "in/one.pcx",
                                "in/fax.dcx", "in/bad.pcx", "in/three.pcx"});
  RunOptions o;
  o.binary = root ? "/usr/bin/setpriv" : "/usr/bin/prlimit";
  o.argv0 = root ? "setpriv" : "prlimit";
  if (root) o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/prlimit"};
  for (const std::string arg : {"--nproc=1", MONOPS_BINARY, "--pdf", "--jobs=8",
                                "--output-dir=many", "in/one.pcx", "in/fax.dcx", "in/bad.pcx",
                                "in/three.pcx"}) {
    o.args.push_back(arg);
  }
  const RunResult limited = ws.run(o);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, one.err);
  for (const char* name : {"one.pdf", "fax.pdf", "three.pdf"}) {
    EXPECT_TRUE(ws.get(std::string("many/") + name) == ws.get(std::string("one/") + name)) << name;
  }
  EXPECT_EQ(listing(ws.path("many")), listing(ws.path("one")));
}

// On a terminal a progress line, rewritten in place; on anything else no progress at all.
TEST(OutputDir, ProgressOnlyOnATerminal) {
  if (!file_exists("/usr/bin/script")) GTEST_SKIP() << "no script (util-linux)";
  Inputs ws;
  const std::string command = std::string("'") + MONOPS_BINARY +
                              "' --pdf --output-dir=out in/one.pcx in/fax.dcx in/three.pcx";
  RunOptions o;
  o.binary = "/usr/bin/script";
  o.argv0 = "script";
  o.args = {"-qec", command, "/dev/null"};
  const RunResult terminal = ws.run(o);
  ASSERT_EQ(terminal.status, 0) << terminal.err << terminal.out;
  EXPECT_NE(terminal.out.find("\r0/3 files, 0/5 pages"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("\r3/3 files, 5/5 pages, "), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find(" pages/s, 0:00 left"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("3 converted, 0 failed"), std::string::npos) << terminal.out;

  const RunResult piped = ws.run({"--pdf", "--output-dir=out", "in/one.pcx", "in/fax.dcx",
                                  "in/three.pcx"});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "3 converted, 0 failed\r\n");
}

}  // namespace
}  // namespace monops::test
