// Runs short of what the program uses to be fast (threads, temporary files) and inputs that
// change while they are read: the run falls back and writes the same bytes, or fails with the
// row's message and status 1, never a damaged page with status 0.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

}  // namespace
}  // namespace monops::test
