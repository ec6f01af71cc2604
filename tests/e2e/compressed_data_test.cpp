// Compressed jobs of pages whose coded data outgrow memory: kept in a temporary file until the
// choice, and when that file cannot be had (TMPDIR cannot take it, the disk is full), the job
// still comes out, or fails with a clear message; and the program's memory stays the same
// whatever the size of the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "workspace.hpp"

namespace monops::test {
namespace {

// A PCX file of `height` rows made by `row(y, bytes)`, encoded with runs of up to 63 equal
// bytes, so that a large white page stays a small file.
template <typename Row>
std::string big_pcx(std::uint16_t width, std::uint16_t height, Row row) {
  PcxFields f;
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = static_cast<std::uint16_t>(height - 1);
  f.bytes_per_line = static_cast<std::uint16_t>((width + 7) / 8);
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> bytes(f.bytes_per_line);
  for (std::uint16_t y = 0; y < height; ++y) {
    row(y, bytes);
    for (std::size_t x = 0; x < bytes.size();) {
      std::size_t n = 1;
      while (x + n < bytes.size() && n < 63 && bytes[x + n] == bytes[x]) ++n;
      if (n > 1 || bytes[x] >= 0xC0) data.push_back(static_cast<std::uint8_t>(0xC0 | n));
      data.push_back(bytes[x]);
      x += n;
    }
  }
  return pcx_file(f, data);
}

// Bands of 16 equal rows, each byte one of four patterns: Group 4 codes a band's later rows
// in a bit a change, run-length data carry nearly every byte.
std::string bands(std::uint16_t width, std::uint16_t height) {
  std::mt19937 rng(5);
  return big_pcx(width, height, [&](std::uint16_t y, std::vector<std::uint8_t>& bytes) {
    if (y % 16 != 0) return;
    static constexpr std::uint8_t kPatterns[] = {0x00, 0xFF, 0x0F, 0xF0};
    for (std::uint8_t& b : bytes) b = kPatterns[rng() % 4];
  });
}

// White, with short spans of noise: run-length data win.
std::string halftone(std::uint16_t width, std::uint16_t height) {
  std::mt19937 rng(6);
  return big_pcx(width, height, [&](std::uint16_t, std::vector<std::uint8_t>& bytes) {
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    for (std::size_t x = rng() % 40; x < bytes.size(); x += 10 + rng() % 50) {
      for (std::size_t i = x; i < std::min(bytes.size(), x + 1 + rng() % 5); ++i) {
        bytes[i] = static_cast<std::uint8_t>(rng());
      }
    }
  });
}

bool group4(const std::string& job) { return job.find("/CCITTFaxDecode filter image") != job.npos; }
bool run_length(const std::string& job) {
  return job.find("/RunLengthDecode filter image") != job.npos;
}

struct Runs {
  Workspace ws;
  TempDir tmp;

  // The compressed job of `name`, named or on standard input, with TMPDIR as given.
  RunResult run(const std::string& name, bool piped, const std::string& tmpdir,
                std::optional<long> max_file_size = std::nullopt) const {
    RunOptions o;
    o.args = {"--compress"};
    if (piped) {
      o.args.insert(o.args.end(), {"--", "-"});
      o.stdin_data = ws.get(name);
    } else {
      o.args.push_back(name);
    }
    o.env = {{"TMPDIR", tmpdir}};
    o.max_file_size = max_file_size;
    return ws.run(o);
  }
};

// With TMPDIR that takes the spill, the file's job and the pipe's are the same, the smaller
// data. Where it cannot be made there, both get run-length data, coded as the rows come (the
// file read again): the same job whichever the input. Where it cannot grow (a full disk), the
// file is read again for run-length data, and a pipe, which cannot be read again, fails with
// a message that says so.
TEST(CompressedData, TheJobSurvivesASpillThatCannotBeWritten) {
  Runs runs;
  // Pages whose coded data outgrow the spill's memory.
  runs.ws.put("bands.pcx", bands(4000, 8000));
  runs.ws.put("halftone.pcx", halftone(4000, 8000));
  struct Case {
    const char* name;
    bool group4;
  };
  for (const Case c : {Case{"bands.pcx", true}, Case{"halftone.pcx", false}}) {
    SCOPED_TRACE(c.name);
    const RunResult plain = runs.ws.run({c.name});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const RunResult chosen = runs.run(c.name, false, runs.tmp.path());
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(group4(chosen.out), c.group4);
    EXPECT_EQ(run_length(chosen.out), !c.group4);
    EXPECT_LT(chosen.out.size(), plain.out.size());
    const RunResult piped = runs.run(c.name, true, runs.tmp.path());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == chosen.out);

    const std::string missing = runs.tmp / "missing";
    const RunResult fallback = runs.run(c.name, false, missing);
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.err, "");
    EXPECT_TRUE(run_length(fallback.out));
    EXPECT_LT(fallback.out.size(), plain.out.size());
    if (!c.group4) {
      EXPECT_TRUE(fallback.out == chosen.out) << "the same choice";
    }
    const RunResult piped_fallback = runs.run(c.name, true, missing);
    EXPECT_EQ(piped_fallback.status, 0) << piped_fallback.err;
    EXPECT_TRUE(piped_fallback.out == fallback.out);

    const RunResult full = runs.run(c.name, false, runs.tmp.path(), 20000);
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_TRUE(full.out == fallback.out);
    const RunResult piped_full = runs.run(c.name, true, runs.tmp.path(), 20000);
    EXPECT_NE(piped_full.status, 0);
    EXPECT_NE(piped_full.err.find("Unable to write a temporary file for '-' (in TMPDIR, else "
                                  "/tmp)."),
              std::string::npos)
        << piped_full.err;
  }
}

// Text, roughly: white, with lines of short bars.
std::string text_page(std::uint16_t width, std::uint16_t height) {
  std::mt19937 rng(8);
  return big_pcx(width, height, [&](std::uint16_t y, std::vector<std::uint8_t>& bytes) {
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    if (y % 40 > 24) return;
    for (std::size_t x = rng() % 8; x < bytes.size(); x += 3 + rng() % 9) {
      bytes[x] = static_cast<std::uint8_t>(rng() | 0x81);
    }
  });
}

// The program's memory does not grow with the page: a job or document of a page 30000 pixels
// wide and 12000 high (45 MB of pixels, and data of more than twice the margin whichever the
// coding), from a file or a pipe, peaks within 3 MiB of the same mode's peak on a page of 300
// by 300; and a job's within 1.5 MB of the same program's report on the poster (-d), which
// holds the program itself and no image data. Each is measured in the same test as what it is
// compared with, so that what the machine adds (its load, its libraries, the threads' stacks)
// is in both; holding the page, its data or a row for every row would be many megabytes more.
// GNU time measures the program alone: the test's own memory, which a child of it holds until
// it starts the program, does not count there. Sanitizers' shadow memory grows with what the
// program touches, so the figures mean nothing under them.
TEST(CompressedData, PeakMemoryDoesNotGrowWithThePage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memory is measured without sanitizers";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "memory is measured without sanitizers";
#endif
#endif
  const std::string time = "/usr/bin/time";
  if (!file_exists(time)) GTEST_SKIP() << "GNU time is not installed";
  constexpr long kMarginKb = 3 * 1024;
  constexpr std::size_t kMarginBytes = 3 * 1024 * 1024;
  Runs runs;
  runs.ws.put("poster.pcx", text_page(30000, 12000));
  runs.ws.put("small.pcx", text_page(300, 300));
  // The peak resident memory in KiB of the program's run on `name` with `mode`. The report
  // ends with status 1, as it always does; GNU time says so before the figure.
  const auto peak_kb = [&](const char* mode, const std::string& name, bool piped,
                           int status = 0) {
    RunOptions o;
    o.binary = time;
    o.args = {"-f", "%M", "-o", runs.ws.path("peak"), MONOPS_BINARY};
    if (*mode != '\0') o.args.push_back(mode);
    o.args.push_back("-o" + runs.ws.path("out"));
    if (piped) {
      o.args.insert(o.args.end(), {"--", "-"});
      o.stdin_data = runs.ws.get(name);
    } else {
      o.args.push_back(name);
    }
    o.env = {{"TMPDIR", runs.tmp.path()}};
    const RunResult r = runs.ws.run(o);
    EXPECT_EQ(r.status, status) << r.err;
    const std::string figures = runs.ws.get("peak");
    const std::size_t last = figures.find_last_of('\n', figures.size() - 2);
    return std::stol(figures.substr(last == std::string::npos ? 0 : last + 1));
  };
  const long report = peak_kb("-d", "poster.pcx", false, 1);
  for (const char* mode : {"", "--compress", "--pdf"}) {
    for (const bool piped : {false, true}) {
      SCOPED_TRACE(std::string(*mode != '\0' ? mode : "plain") + (piped ? ", piped" : ""));
      const long small = peak_kb(mode, "small.pcx", piped);
      const long poster = peak_kb(mode, "poster.pcx", piped);
      EXPECT_LE(poster, small + kMarginKb) << "KiB at peak: " << poster << " for the poster, "
                                           << small << " for the small page";
      if (std::string_view(mode) != "--pdf") {
        EXPECT_LE(poster, report + 1536) << "KiB at peak: " << poster << " for the poster, "
                                         << report << " for its report";
      }
      const std::string out = runs.ws.get("out");
      EXPECT_GT(out.size(), 2 * kMarginBytes) << "the output alone outgrows the margin";
      if (std::string_view(mode) == "--compress") {
        EXPECT_TRUE(group4(out)) << "the poster's data are the Group 4 coding";
      }
    }
  }
}

}  // namespace
}  // namespace monops::test
