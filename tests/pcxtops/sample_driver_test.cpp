// The filter with the PPDs that CUPS's PPD compiler makes from the sample drivers CUPS ships
// (ppdc, sample.drv), as a queue set up with one of them hands it: a media option picks the
// page through libcups's table of the PPD's sizes, which these PPDs fill, and the job is
// placed on that page's printable area. Under the sanitizers the run also ends with no leak
// of the filter's own.

#include <gtest/gtest.h>

#include "files.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"

namespace monops::cupstest {
namespace {

// 16 x 8 pixels at 72 dpi: 16 x 8 points at their natural size.
std::string small_pcx() {
  test::PcxFields f;
  f.xmax = 15;
  f.ymax = 7;
  f.hdpi = f.vdpi = 72;
  f.bytes_per_line = 2;
  std::vector<std::vector<std::uint8_t>> rows(8, std::vector<std::uint8_t>{0x0F, 0xF0});
  return test::pcx_file(f, test::encode_rows(rows));
}

TEST(SampleDriverPpds, MediaPicksThePage) {
  const std::string drv = std::string(MONOPS_CUPS_DATADIR) + "/drv/sample.drv";
  if (std::string(MONOPS_PPDC).empty() || !test::file_exists(drv)) {
    GTEST_SKIP() << "ppdc or CUPS's sample.drv not installed";
  }
  test::TempDir dir;
  test::RunOptions compile;
  compile.binary = MONOPS_PPDC;
  compile.argv0 = "ppdc";
  compile.args = {"-d", dir.path(), drv};
  const test::RunResult made = test::run_monops(compile);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string pcx = dir / "d00007-001";
  test::write_file(pcx, small_pcx());

  // The image is centred in the printable area: generic.ppd's is 12 points in on every side
  // (A4 12 12 583 830, Letter 12 12 600 780, Legal 12 12 600 996); laserjet.ppd's A4 is
  // 18 36 577 806, which has the same centre as generic.ppd's.
  struct Case {
    const char* ppd;
    const char* options;
    const char* placed;  // the page and the image's box, as the log gives them
  };
  const Case kCases[] = {
      {"generic.ppd", "media=A4", "on A4, drawn over 289.500000 417.000000 305.500000 425.000000"},
      {"generic.ppd", "media=iso_a4_210x297mm",
       "on A4, drawn over 289.500000 417.000000 305.500000 425.000000"},
      {"generic.ppd", "media=Legal",
       "on Legal, drawn over 298.000000 500.000000 314.000000 508.000000"},
      {"generic.ppd", "media=A4 monops-invert fit-to-page=no",
       "on A4, drawn over 289.500000 417.000000 305.500000 425.000000"},
      {"generic.ppd", "PageSize=A4",
       "on A4, drawn over 289.500000 417.000000 305.500000 425.000000"},
      {"generic.ppd", "", "on Letter, drawn over 298.000000 392.000000 314.000000 400.000000"},
      {"laserjet.ppd", "media=A4", "on A4, drawn over 289.500000 417.000000 305.500000 425.000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.ppd) + " " + c.options);
    test::RunOptions o;
    o.binary = MONOPS_PCXTOPS;
    o.argv0 = "pcxtops";
    o.args = {"7", "alice", "scan", "1", c.options, pcx};
    o.cwd = dir.path();
    o.env = {{"PPD", dir / c.ppd}};
    const test::RunResult r = test::run_monops(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.placed), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.ends_with("showit\n")) << "the job is whole";
  }
}

}  // namespace
}  // namespace monops::cupstest
