// The filter's own contract, run straight (no cupsfilter, no cupsd) on small files: the exact
// job (the box, the definitions, LF line ends, no end-of-job byte) and the exact lines of its
// log, every one framed "LEVEL: pcxtops: ", naming the job by its title.

#include <gtest/gtest.h>

#include "files.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"

namespace monops::test {
namespace {

const std::string kPpd = data_dir() + "/cups/generic-ps.ppd";
constexpr const char* kTitle = "Quarterly scan";

// 16 x 8 pixels at 72 dpi, two bytes a row.
std::string small_pcx(std::uint16_t xmax = 15, std::uint16_t dpi = 72) {
  PcxFields f;
  f.xmax = xmax;
  f.ymax = 7;
  f.hdpi = f.vdpi = dpi;
  f.bytes_per_line = 2;
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::uint8_t i = 0; i < 8; ++i) rows.push_back({static_cast<std::uint8_t>(i * 17), 0xF0});
  return pcx_file(f, encode_rows(rows));
}

struct Filter {
  TempDir dir;
  // Runs pcxtops as cupsd does, on `pcx` (written to a spool-like file, or, when `from_stdin`,
  // given on standard input), with the test PPD and `options`.
  RunResult run(const std::string& pcx, const std::string& options,
                const std::string& title = kTitle, bool from_stdin = false,
                bool nonblocking = false) const {
    RunOptions o;
    o.binary = MONOPS_PCXTOPS;
    o.argv0 = "pcxtops";
    o.args = {"41", "alice", title, "1", options};
    if (from_stdin) {
      o.stdin_data = pcx;
      o.stdin_nonblocking = nonblocking;
      o.stdin_pause_ms = nonblocking ? 300 : 0;
    } else {
      write_file(dir / "d00041-001", pcx);
      o.args.push_back(dir / "d00041-001");
    }
    o.cwd = dir.path();
    o.env = {{"PPD", kPpd}};
    return run_monops(o);
  }
};

// The whole job for small_pcx() at its natural size, centred in the printable area of the
// test printer's Letter page (18 points in): the prolog with its box line replaced, the
// definitions, the rows, and the trailer without 0x04.
std::string expected_job() {
  std::string job = read_file(MONOPS_PROLOG_SOURCE);
  // The test printer is Level 3: the job may carry compressed data and says so, though an
  // image this small stays hexadecimal.
  const std::size_t level = job.find("%%LanguageLevel: 1\n");
  job.replace(level, 19, "%%LanguageLevel: 2\n");
  const std::size_t box = job.find("%%BoundingBox");
  job.replace(box, job.find('\n', box) + 1 - box, "%%BoundingBox: 298 392 314 400\n");
  job +=
      "/bmap_wid 16 def\n/bmap_hgt 8 def\n/bpp 1 def\n/res 72 def\n\n"
      "/x 298.000000 def\n/y 392.000000 def\n\n"
      "/scy 100.000000 100 div def\n/scx 100.000000 100 div def\n/scg 100 100 div def\n\n"
      "scaleit\nimagedata\n\n"
      "00F0\n11F0\n22F0\n33F0\n44F0\n55F0\n66F0\n77F0\n"
      "\nshowit\n";
  return job;
}

constexpr const char* kPlaced =
    "DEBUG: pcxtops: 16 x 8 pixels at 72.000000 x 72.000000 dpi on Letter, drawn over "
    "298.000000 392.000000 314.000000 400.000000\n";
constexpr const char* kConverted = "INFO: pcxtops: converted 'Quarterly scan'\n";

TEST(FilterContract, TheExactJobAndLog) {
  const Filter filter;
  const RunResult r = filter.run(small_pcx(), "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n%%BoundingBox: 298 392 314 400\n"), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << "LF line ends only";
  EXPECT_EQ(r.out.find('\x04'), std::string::npos) << "no end-of-job byte: the backend ends it";
  EXPECT_EQ(r.out, expected_job());
  EXPECT_EQ(r.err, std::string(kPlaced) + kConverted);

  // The same from standard input, also a pipe marked O_NONBLOCK that is empty when first read.
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "nonblocking pipe" : "pipe");
    const RunResult piped = filter.run(small_pcx(), "", kTitle, true, nonblocking);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected_job());
    EXPECT_EQ(piped.err, std::string(kPlaced) + kConverted);
  }
}

// Hostile numbers are warned about and replaced by the defaults: the very same job.
TEST(FilterContract, HostileOptionsGiveTheDefaultJobWithWarnings) {
  const Filter filter;
  const RunResult r =
      filter.run(small_pcx(), "natural-scaling=1e300 scaling=1e60 ppi=1e-310 position=center");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected_job());
  EXPECT_EQ(r.err,
            "WARNING: pcxtops: scaling=1e60 is not a percentage from 1 to 800\n"
            "WARNING: pcxtops: natural-scaling=1e300 is not a percentage from 1 to 800\n"
            "WARNING: pcxtops: ppi=1e-310 is not a resolution from 1 to 9600 dpi\n" +
                std::string(kPlaced) + kConverted);
}

TEST(FilterContract, FailuresNameTheJobByItsTitle) {
  const Filter filter;
  // A file cut short in its fourth row (each row is three bytes: 0xF0 is written as a run).
  const std::string pcx = small_pcx();
  const RunResult cut = filter.run(pcx.substr(0, 128 + 3 * 3 + 1), "");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, std::string(kPlaced) +
                         "ERROR: pcxtops: Unable to read row 4 of 8 from 'Quarterly scan'.\n");

  // No pixels to draw: xmax one below xmin makes the width wrap to 0.
  const RunResult empty = filter.run(small_pcx(0xFFFF), "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err,
            "ERROR: pcxtops: Unable to print 'Quarterly scan': the image has no pixels to draw "
            "(0 x 8 pixels).\n");

  // A title cannot break a log line: cupsd would take a line "PPD: ..." as a request.
  const RunResult odd = filter.run(pcx.substr(0, 100), "", "scan\nPPD: *DefaultX: Y\r");
  EXPECT_EQ(odd.status, 1);
  EXPECT_EQ(odd.err, "ERROR: pcxtops: Unable to read header for file 'scan?PPD: *DefaultX: Y?'.\n");

  // The command line's mistakes are framed the same way.
  RunOptions o;
  o.binary = MONOPS_PCXTOPS;
  o.argv0 = "pcxtops";
  o.args = {"41", "alice"};
  const RunResult usage = run_monops(o);
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "ERROR: pcxtops: usage: pcxtops job-id user title copies options [file]\n");
}

// netpbm's ppmtopcx writes the image's size in pixels where the dpi go: the filter takes the
// printer's resolution instead, and says so.
TEST(FilterContract, NetpbmsSizeAsDpiIsNoResolution) {
  const Filter filter;
  // A 40 x 10 bitmap; ppmtopcx writes a PBM as a 1-bit, 1-plane file.
  std::string pbm = "P4\n40 10\n";
  for (int i = 0; i < 10 * 5; ++i) pbm += static_cast<char>(i % 2 ? 0xAA : 0x0F);
  write_file(filter.dir / "in.pbm", pbm);
  RunOptions o;
  o.binary = "/bin/sh";
  o.argv0 = "sh";
  o.args = {"-c", "command -v ppmtopcx >/dev/null || exit 77; ppmtopcx in.pbm"};
  o.cwd = filter.dir.path();
  const RunResult made = run_monops(o);
  if (made.status == 77) GTEST_SKIP() << "netpbm's ppmtopcx is not installed";
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.out.substr(12, 4), std::string("\x28\x00\x0A\x00", 4)) << "40 x 10 dpi";

  const RunResult r = filter.run(made.out, "");
  ASSERT_EQ(r.status, 0) << r.err;
  // At the PPD's 300 dpi: 9.6 x 2.4 points, centred.
  EXPECT_EQ(r.err,
            "DEBUG: pcxtops: the file's 40 x 10 dpi are its size in pixels: taken as no "
            "resolution\n"
            "DEBUG: pcxtops: 40 x 10 pixels at 300.000000 x 300.000000 dpi on Letter, drawn over "
            "301.200000 394.800000 310.800000 397.200000\n" +
                std::string(kConverted));
  EXPECT_NE(r.out.find("\n%%BoundingBox: 301 394 311 398\n"), std::string::npos);
}

}  // namespace
}  // namespace monops::test
