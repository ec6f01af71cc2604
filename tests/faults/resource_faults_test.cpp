// Runs short of what the program uses to be fast (threads, temporary files) and inputs that
// change while they are read: the run falls back and writes the same bytes, or fails with the
// row's message and status 1, never a damaged page with status 0.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <random>
#include <string>
#include <vector>

#include "../e2e/workspace.hpp"

namespace monops::test {
namespace {

// A page of bands: lines of text-like strokes, noise, and blank rows, `height` rows high.
std::string mixed_page(std::uint16_t width, std::uint16_t height) {
  std::mt19937 rng(27);
  return runs_pcx(width, height, [&](std::uint16_t y, std::vector<std::uint8_t>& bytes) {
    const int band = y / 200 % 3;
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    if (band == 0 && y % 20 < 12) {
      for (std::size_t x = (y / 20) % 7; x < bytes.size(); x += 3 + rng() % 4) bytes[x] = 0xE7;
    } else if (band == 1) {
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng() | rng());
    }
  });
}

// The run of the binary with `args`, limited to one process (so that no thread can be
// started). Root is not held to the limit: as root the program runs as a user id of no account.
RunOptions one_process(const Workspace& ws, std::vector<std::string> args) {
  RunOptions o;
  o.binary = "/usr/bin/prlimit";
  o.args = {"--nproc=1"};
  if (geteuid() == 0) {
    const std::string id = std::to_string(60000 + getpid() % 5000);
    o.args.insert(o.args.end(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                 "--clear-groups"});
    // The user of no account reads the workspace.
    chmod(ws.dir.path().c_str(), 0755);
  }
  o.args.push_back(MONOPS_BINARY);
  o.args.insert(o.args.end(), args.begin(), args.end());
  return o;
}

// Whether the limit binds here: a shell under it cannot start a second process.
bool one_process_binds(const Workspace& ws) {
  if (access("/usr/bin/prlimit", X_OK) != 0) return false;
  if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) return false;
  RunOptions o = one_process(ws, {});
  o.args.back() = "/bin/sh";
  o.args.insert(o.args.end(), {"-c", "/bin/true & wait $!"});
  const RunResult r = ws.run(o);
  return r.status != 0 && r.status != 127;
}

TEST(ResourceFaults, NoThreadToBeHadCodesOnTheCallersThread) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the leak checker needs a thread of its own at exit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the leak checker needs a thread of its own at exit";
#endif
#endif
  Workspace ws;
  if (!one_process_binds(ws)) GTEST_SKIP() << "a limit of one process does not bind here";
  ws.put("mixed.pcx", mixed_page(1700, 1300));
  ws.put("text.pcx", runs_pcx(900, 700, [](std::uint16_t y, std::vector<std::uint8_t>& bytes) {
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    if (y % 30 < 10) {
      for (std::size_t x = y % 5; x < bytes.size(); x += 6) bytes[x] = 0xC3;
    }
  }));
  chmod(ws.path("mixed.pcx").c_str(), 0644);
  chmod(ws.path("text.pcx").c_str(), 0644);
  chmod(ws.path("monops.ps").c_str(), 0644);
  for (const char* mode : {"--compress", "--pdf"}) {
    for (const char* file : {"mixed", "text"}) {
      SCOPED_TRACE(std::string(mode) + " " + file);
      const RunResult free = ws.run({mode, file});
      ASSERT_EQ(free.status, 0) << free.err;
      const RunResult limited = ws.run(one_process(ws, {mode, file}));
      EXPECT_EQ(limited.status, 0) << limited.err;
      EXPECT_EQ(limited.err, "");
      EXPECT_TRUE(limited.out == free.out) << "the bytes differ: " << limited.out.size()
                                           << " against " << free.out.size();
    }
  }
}

// Where the reading of `path` by process `pid` stands (its descriptor's offset), if it has the
// file open.
std::optional<long long> reading_offset(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                       entry.path().filename().string());
    std::string key;
    long long pos = 0;
    if (info >> key >> pos && key == "pos:") return pos;
  }
  return std::nullopt;
}

struct CutRun {
  int status = -1;
  std::string out;
  std::string err;
  bool cut = false;  // the file was cut while the program ran
};

// Runs `monops --pdf -oout.pdf name` and, while it runs, cuts the file to `keep` bytes once
// its reading has passed `at` bytes, or once it goes back to read the file again.
CutRun run_and_cut(const Workspace& ws, const std::string& name, long long at, long long keep) {
  const std::string path = std::filesystem::canonical(ws.path(name)).string();
  const std::string out = ws.path("out.pdf");
  const std::string err = ws.path("err.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Names that start with a slash are options: the program runs in the workspace.
  posix_spawn_file_actions_addchdir_np(&actions, ws.dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string binary = MONOPS_BINARY;
  std::string pdf = "--pdf";
  std::string output = "-oout.pdf";
  std::string input = name;
  char* argv[] = {binary.data(), pdf.data(), output.data(), input.data(), nullptr};
  pid_t pid = 0;
  CutRun run;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  long long last = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (!run.cut) {
      if (const std::optional<long long> pos = reading_offset(pid, path)) {
        if (*pos >= at || *pos < last) {
          run.cut = truncate(path.c_str(), keep) == 0;
        }
        last = *pos;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

// A large page cut while it is converted: it is read once, so that a cut either falls in that
// reading (the row it leaves short is reported, status 1, the document valid) or after it (the
// page as it was read, whole). Never a page with a white part and status 0.
TEST(ResourceFaults, FileCutWhileItsPageIsConverted) {
  Workspace ws;
  // Noise: no coding shrinks it, the raw bits are its data.
  std::mt19937 rng(26);
  const std::string page =
      runs_pcx(10200, 6600, [&](std::uint16_t, std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
      });
  ws.put("cur.pcx", page);
  const RunResult whole = ws.run({"--pdf", "-owhole.pdf", "cur.pcx"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string want = ws.get("whole.pdf");
  const long long size = static_cast<long long>(page.size());
  struct Case {
    const char* name;
    long long at;  // cut once the reading is past this offset
  };
  for (const Case c : {Case{"while read", size / 2}, Case{"once read", size}}) {
    SCOPED_TRACE(c.name);
    ws.put("cur.pcx", page);
    const CutRun r = run_and_cut(ws, "cur.pcx", c.at, size / 3);
    ASSERT_TRUE(r.cut) << "the run ended before the file was cut";
    if (r.status == 0) {
      EXPECT_TRUE(r.out == want) << "a page damaged with status 0";
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.err.starts_with("Unable to read row ")) << r.err;
      EXPECT_NE(r.err.find(" of 6600 from '"), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.starts_with("%PDF-1.4") && r.out.ends_with("%%EOF\n"))
          << "the document is closed";
    }
    if (std::string(c.name) == "while read") {
      EXPECT_EQ(r.status, 1) << "a cut in the reading is reported";
    }
  }
}

}  // namespace
}  // namespace monops::test
