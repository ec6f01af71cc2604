// Hostile and broken input files, each run through the real binary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../e2e/workspace.hpp"

namespace monops::test {
namespace {

// A 20-pixel, 5-row image with 4-byte lines (so two bytes of each line are never written),
// one row per encoding rule: literals, a run, a run crossing the end of the line, a
// zero-count run before literals, two short runs. Two bytes follow the last row.
struct CutFile {
  std::string bytes;
  std::vector<std::size_t> row_ends;  // offset just past each row's encoding
};

CutFile cut_file() {
  PcxFields f;
  f.xmax = 15;
  f.ymax = 4;
  f.bytes_per_line = 4;
  const std::vector<std::vector<std::uint8_t>> rows = {
      {0x01, 0x02, 0x03, 0x04},
      {0xC4, 0xFF},
      {0xC6, 0xAA},
      {0xC0, 0x55, 0x10, 0xC1, 0xC0, 0x20, 0x30},
      {0xC2, 0x0F, 0xC2, 0xF0},
  };
  CutFile file{pcx_header(f), {}};
  for (const auto& row : rows) {
    file.bytes.append(row.begin(), row.end());
    file.row_ends.push_back(file.bytes.size());
  }
  file.bytes += "\x99\x98";
  return file;
}

TEST(Truncation, EveryPrefixFailsCleanlyAndKeepsAPrefixOfTheJob) {
  const CutFile file = cut_file();
  Workspace ws;
  ws.put("p.pcx", file.bytes);
  const RunResult full = ws.run({"p"});
  ASSERT_EQ(full.status, 0) << full.err;
  const std::string job = full.out;
  ASSERT_TRUE(job.ends_with(job_ending({"0102", "FFFF", "AAAA", "10C0", "0F0F"})));
  const std::size_t rows_start = job.find(kRowsStart) + kRowsStart.size();
  constexpr std::size_t kRowLine = 2 * 2 + 2;

  for (std::size_t n = 0; n <= file.bytes.size(); ++n) {
    SCOPED_TRACE("first " + std::to_string(n) + " bytes");
    ws.put("p.pcx", file.bytes.substr(0, n));
    const RunResult r = ws.run({"p"});
    EXPECT_EQ(r.signal, 0);
    if (n < 128) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Unable to read header for file 'p.pcx'.\r\n");
      EXPECT_EQ(r.out, "");
      continue;
    }
    std::size_t complete = 0;
    while (complete < file.row_ends.size() && file.row_ends[complete] <= n) ++complete;
    if (complete == file.row_ends.size()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, job);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Unable to read row " + std::to_string(complete + 1) + " of 5 from 'p.pcx'.\r\n");
    EXPECT_EQ(r.out, job.substr(0, rows_start + complete * kRowLine));
  }
}

// Runs `args` in `ws` and checks status 1 with exactly `err` and no output.
void expect_refused(const Workspace& ws, const std::vector<std::string>& args,
                    const std::string& err) {
  const RunResult r = ws.run(args);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.out, "");
}

TEST(HostileInput, DirectoryIsNotAnInput) {
  Workspace ws;
  std::filesystem::create_directory(ws.path("scans.pcx"));
  std::filesystem::create_directory(ws.path("dir"));
  expect_refused(ws, {"scans"}, "Unable to open 'scans.pcx'\r\n");
  expect_refused(ws, {"dir/."}, "Unable to open 'dir/.'\r\n");
}

TEST(HostileInput, FifoWhoseWriterClosesAtOnceHasNoHeader) {
  Workspace ws;
  ASSERT_EQ(::mkfifo(ws.path("pipe.pcx").c_str(), 0600), 0);
  // Opens the FIFO for writing as soon as the program has it open for reading, then closes it.
  std::thread writer([path = ws.path("pipe.pcx")] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  RunOptions o;
  o.args = {"pipe"};
  o.timeout_seconds = 30;
  const RunResult r = ws.run(o);
  writer.join();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unable to read header for file 'pipe.pcx'.\r\n");
  EXPECT_EQ(r.out, "");
}

TEST(HostileInput, PlaneCountsOtherThanOneAreRefusedButReported) {
  for (const int planes : {0, 2, 4, 255}) {
    SCOPED_TRACE(planes);
    Workspace ws;
    PcxFields f;
    f.planes = static_cast<std::uint8_t>(planes);
    f.xmax = 7;
    f.bytes_per_line = 1;
    ws.put("p.pcx", pcx_file(f, {0xC0, 0xC0}));
    expect_refused(ws, {"p"}, "Only able to read monochrome .PCX files.\r\n");
    const RunResult report = ws.run({"-d", "p"});
    EXPECT_EQ(report.status, 1);
    const std::string line = "The image contains " + std::to_string(planes) + " image planes.";
    EXPECT_NE(report.out.find(line + "\r\n"), std::string::npos);
  }
}

// The largest header there is, with a few bytes of data: refused or stopped at the first row,
// at once and within a small address space (the line buffer is one line, never the image).
TEST(HostileInput, HugeHeaderWithLittleDataEndsAtOnce) {
  struct Case {
    const char* name;
    std::uint16_t bytes_per_line;
    std::string err;
  };
  const Case kCases[] = {
      {"line_too_short", 1, "Image width 65535 does not fit in 1 bytes per line.\r\n"},
      {"no_line", 0, "Image width 65535 does not fit in 0 bytes per line.\r\n"},
      {"longest_line", 65535, "Unable to read row 1 of 65535 from 'p.pcx'.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    PcxFields f;
    f.xmax = 65534;
    f.ymax = 65534;
    f.bytes_per_line = c.bytes_per_line;
    ws.put("p.pcx", pcx_file(f, {0xFF, 0x00, 0xC1, 0xFF, 0x12}));
    RunOptions o;
    o.args = {"-oout.ps", "p"};
    o.timeout_seconds = 10;
#if !defined(__SANITIZE_ADDRESS__)
    // 64 MiB of address space is far more than one line of 64 KiB needs.
    o.binary = "/usr/bin/prlimit";
    o.args.insert(o.args.begin(), {"--as=67108864", MONOPS_BINARY});
#endif
    const RunResult r = ws.run(o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    if (c.bytes_per_line == 65535) {
      EXPECT_TRUE(ws.get("out.ps").ends_with(kRowsStart)) << "no row is written";
    } else {
      EXPECT_FALSE(ws.has("out.ps")) << "nothing written, nothing left";
    }
  }
}

TEST(HostileInput, LinesShortOfTheWidthRefusedTheLongestRead) {
  // A line of no bytes cannot be decoded, even for rows of no bytes.
  Workspace ws;
  PcxFields f;
  f.xmin = 1;
  f.xmax = 0;  // width 0
  f.ymax = 1;
  f.bytes_per_line = 0;
  ws.put("p.pcx", pcx_file(f, {0x01, 0x02}));
  const RunResult zero = ws.run({"p"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.err, "Unable to read row 1 of 2 from 'p.pcx'.\r\n");

  // 65535 bytes per line, two rows of 1040 runs of 63 and a literal; 2 bytes of each written.
  f.xmin = 0;
  f.xmax = 15;
  f.bytes_per_line = 65535;
  std::vector<std::uint8_t> data;
  for (const std::uint8_t value : {std::uint8_t{0x5A}, std::uint8_t{0x3C}}) {
    for (int run = 0; run < 1040; ++run) data.insert(data.end(), {0xFF, value});
    data.push_back(0x00);  // 1040 x 63 = 65520; 15 more
    data.insert(data.end(), {0xCE, value});
  }
  ws.put("p.pcx", pcx_file(f, data));
  const RunResult longest = ws.run({"p"});
  EXPECT_EQ(longest.status, 0) << longest.err;
  EXPECT_TRUE(longest.out.ends_with(std::string(kRowsStart) + job_ending({"5A5A", "3C3C"})));
}

// A large image whose data turn to garbage: zero-count runs, which consume input and store
// nothing, then the end. The run must end promptly, not spin: it takes at most ten times the
// processor time of the same image cut after as many bytes of good runs, which it decodes and
// writes out (processor time, not the wall clock's, so that a busy machine slows neither).
TEST(Hangs, LargeImageWithCorruptTailEndsPromptly) {
  Workspace ws;
  PcxFields f;
  f.xmax = 4095;
  f.ymax = 65534;
  f.bytes_per_line = 512;
  std::vector<std::uint8_t> good_rows;
  for (int row = 0; row < 100; ++row) {
    for (int run = 0; run < 8; ++run) good_rows.insert(good_rows.end(), {0xC0 | 63, 0x81});
    good_rows.insert(good_rows.end(), {0xC8, 0x81});
  }
  // Two million pairs: zero-count runs, or runs of one byte (3,906 rows and a quarter).
  const auto tail = [&](std::uint8_t count) {
    std::vector<std::uint8_t> data = good_rows;
    for (int pair = 0; pair < 2'000'000; ++pair) data.insert(data.end(), {count, 0x00});
    return pcx_file(f, data);
  };
  ws.put("p.pcx", tail(0xC0));
  ws.put("good.pcx", tail(0xC1));
  RunOptions o;
  o.args = {"-oout.ps", "p"};
  const RunResult r = ws.run(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unable to read row 101 of 65535 from 'p.pcx'.\r\n");
  const std::string out = ws.get("out.ps");
  EXPECT_TRUE(out.ends_with("8181\r\n")) << "the hundred good rows stay";

  o.args = {"-ogood.ps", "good"};
  const RunResult good = ws.run(o);
  EXPECT_EQ(good.err, "Unable to read row 4007 of 65535 from 'good.pcx'.\r\n");
  // A kernel may count processor time in ticks: a floor of 10 ms keeps a fast run's zero
  // from deciding.
  EXPECT_LE(r.cpu_seconds, 10 * std::max(good.cpu_seconds, 0.01))
      << "seconds of processor time: " << r.cpu_seconds << " for the zero-count runs, "
      << good.cpu_seconds << " for as many bytes of good runs";
}

}  // namespace
}  // namespace monops::test
