// DCX files through the filter: typed by their magic number, each page placed on its own sheet
// exactly as the same page alone (a page without dpi at the fax resolution), and one job of
// pages that pstops takes apart: page ranges, reverse order and N-up, by cupsfilter and by a
// real cupsd.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cups_sandbox.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"

namespace monops::cupstest {
namespace {

// Three pages: 300 dpi, a fax page's 204 x 196 (as one value here) and none at all.
const std::vector<std::string>& pages() {
  static const std::vector<std::string> p = {
      test::numbered_page(40, 300), test::numbered_page(24, 204), test::numbered_page(56, 0)};
  return p;
}

// The widths of the pictures on each sheet of `job`, in order: which pages it holds.
std::vector<std::vector<int>> sheets(const std::string& job) {
  std::vector<std::vector<int>> out;
  std::size_t at = 0;
  while ((at = job.find("\n%%Page: ", at)) != std::string::npos) {
    const std::size_t end = job.find("\n%%Page: ", at + 1);
    const std::string sheet = job.substr(at, end == std::string::npos ? end : end - at);
    std::vector<int> widths;
    for (std::size_t w = sheet.find("/bmap_wid "); w != std::string::npos;
         w = sheet.find("/bmap_wid ", w + 1)) {
      widths.push_back(std::stoi(sheet.substr(w + 10)));
    }
    out.push_back(widths);
    at += 1;
  }
  return out;
}

// The part of a job that draws its page `n` (from 1): its definitions, rows and showit.
std::string drawing(const std::string& job, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = job.find("/bmap_wid ", at + 1);
    if (at == std::string::npos) return "(no page " + std::to_string(n) + ")";
  }
  const std::size_t end = job.find("\nshowit\n", at);
  return job.substr(at, end == std::string::npos ? end : end + 8 - at);
}

test::RunResult filter(const std::string& file, const std::string& options) {
  test::RunOptions o;
  o.binary = MONOPS_PCXTOPS;
  o.argv0 = "pcxtops";
  o.args = {"7", "alice", "fax", "1", options, file};
  o.env.emplace_back("PPD", test::data_dir() + "/cups/generic-ps.ppd");
  return test::run_monops(o);
}

// Each page as the filter places the same page alone, under every sizing option; a page that
// gives no dpi as the same page at 200 dpi, the fax resolution (a PCX file alone without dpi
// takes the printer's 300).
TEST(DcxFilter, EachPageOnItsSheetAsAlone) {
  test::TempDir dir;
  test::write_file(dir / "fax", test::dcx_file(pages()));
  const std::vector<std::string> alone = {pages()[0], pages()[1], test::numbered_page(56, 200)};
  for (std::size_t i = 0; i < alone.size(); ++i) {
    test::write_file(dir / ("page" + std::to_string(i)), alone[i]);
  }
  const char* kOptions[] = {"", "fit-to-page", "landscape", "natural-scaling=50 position=top-left",
                            "orientation-requested=6 print-scaling=fill"};
  for (const char* options : kOptions) {
    SCOPED_TRACE(options);
    const test::RunResult r = filter(dir / "fax", options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("INFO: pcxtops: converted 'fax'\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\n%%Pages: 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nshowit\n%%Trailer\n%%BoundingBox: "), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("\n%%EOF\n")) << "no end-of-job byte from the filter";
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("page " + std::to_string(n));
      const test::RunResult one = filter(dir / ("page" + std::to_string(n - 1)), options);
      ASSERT_EQ(one.status, 0) << one.err;
      EXPECT_EQ(drawing(r.out, n), drawing(one.out, 1));
    }
  }
  // The PCX page without dpi alone: the printer's resolution, 0.24 points a pixel.
  test::write_file(dir / "no_dpi", pages()[2]);
  EXPECT_NE(filter(dir / "no_dpi", "").out.find("/scx 24.000000 100 div def"), std::string::npos);
  EXPECT_NE(drawing(filter(dir / "fax", "").out, 3).find("/scx 36.000000 100 div def"),
            std::string::npos);
}

// A page the file does not hold stops the job with an ERROR line naming the page; a page cut
// short stops it after the pages before it.
TEST(DcxFilter, FailedPageIsAnErrorNamingIt) {
  test::TempDir dir;
  test::write_file(dir / "past", test::dcx_table({4100, 90000}, 1024) + pages()[0]);
  const test::RunResult past = filter(dir / "past", "");
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.out, "");
  EXPECT_NE(past.err.find("ERROR: pcxtops: Page 2 of 2 of 'fax' starts at byte 90000, too near "
                          "the end of its "),
            std::string::npos)
      << past.err;
  EXPECT_EQ(past.err.find("INFO:"), std::string::npos) << past.err;

  const std::string cut = test::dcx_file({pages()[0], pages()[1]});
  test::write_file(dir / "cut", cut.substr(0, cut.size() - 3));
  const test::RunResult r = filter(dir / "cut", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: pcxtops: Unable to read row 6 of 6 from 'fax' (page 2 of 2).\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("INFO:"), std::string::npos) << r.err;
  EXPECT_EQ(sheets(r.out).size(), 2u);
  EXPECT_EQ(r.out.find("%%Trailer"), std::string::npos);
}

// A page ends where the next page in the file begins: page 2 of three, its header and 100
// bytes of its rows followed by page 3, is cut short there, read from a file or from a pipe,
// and never takes page 3's bytes for its rows; page 1 stays in the job.
TEST(DcxFilter, PageCutShortByTheNextOne) {
  test::PcxFields wide;
  wide.xmax = 63;
  wide.ymax = 39;
  wide.bytes_per_line = 8;  // 40 rows of 8 bytes; 100 bytes are 12 rows and a half
  const std::string cut = test::pcx_header(wide) + std::string(100, '\x11');
  test::TempDir dir;
  test::write_file(dir / "fax", test::dcx_file({pages()[0], cut, test::numbered_page(64, 300)}));
  test::RunOptions piped;
  piped.binary = MONOPS_PCXTOPS;
  piped.argv0 = "pcxtops";
  // Hexadecimal data both ways (a pipe cannot be measured for Group 4 data).
  piped.args = {"7", "alice", "fax", "1", "monops-compress=no"};
  piped.env.emplace_back("PPD", test::data_dir() + "/cups/generic-ps.ppd");
  piped.stdin_data = test::read_file(dir / "fax");
  const test::RunResult from_file = filter(dir / "fax", "monops-compress=no");
  const test::RunResult from_pipe = test::run_monops(piped);
  for (const test::RunResult* r : {&from_file, &from_pipe}) {
    SCOPED_TRACE(r == &from_file ? "file" : "pipe");
    EXPECT_EQ(r->status, 1);
    EXPECT_NE(
        r->err.find("ERROR: pcxtops: Unable to read row 13 of 40 from 'fax' (page 2 of 3).\n"),
        std::string::npos)
        << r->err;
    EXPECT_EQ(r->err.find("INFO:"), std::string::npos) << r->err;
    EXPECT_EQ(sheets(r->out).size(), 2u);
    EXPECT_EQ(r->out.find("%%Trailer"), std::string::npos);
  }
  EXPECT_EQ(from_pipe.out, from_file.out);
  test::write_file(dir / "page1", pages()[0]);
  EXPECT_EQ(drawing(from_file.out, 1), drawing(filter(dir / "page1", "monops-compress=no").out, 1));
}

#define MONOPS_NEED_CUPSFILTER() \
  if (std::string(MONOPS_CUPSFILTER).empty()) GTEST_SKIP() << "cupsfilter not installed"

// cupsfilter types the file by its magic number and runs pcxtops then pstops, whose page
// handling the job's structure allows: the sheets and the pages on each.
TEST(DcxCupsfilter, PstopsTakesThePagesApart) {
  MONOPS_NEED_CUPSFILTER();
  CupsTree tree;
  test::write_file(tree.path("fax"), test::dcx_file(pages(), 1024, true));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::vector<int>> sheets;  // the widths drawn on each sheet
  };
  const std::vector<Case> kCases = {
      {{}, {{40}, {24}, {56}}},
      {{"page-ranges=2"}, {{24}}},
      {{"page-ranges=1,3"}, {{40}, {56}}},
      {{"outputorder=reverse"}, {{56}, {24}, {40}}},
      {{"number-up=2"}, {{40, 24}, {56}}},
      {{"number-up=2", "outputorder=reverse"}, {{56}, {40, 24}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    const test::RunResult r = tree.cupsfilter("fax", c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("INFO: pcxtops"), std::string::npos) << "not converted by pcxtops";
    EXPECT_EQ(sheets(r.out), c.sheets);
    EXPECT_NE(r.out.find("%%Pages: " + std::to_string(c.sheets.size()) + "\n"), std::string::npos);
  }
  const test::RunResult listed =
      tree.cupsfilter("fax", {}, "application/vnd.cups-postscript", {"--list-filters"});
  EXPECT_EQ(listed.out, "pcxtops\npstops\n");
}

// A real cupsd: lp prints every page, page ranges and N-up included; a page past the end of its
// file stops the job with an error line naming the page.
TEST(DcxCupsd, LpPrintsEveryPage) {
  for (const char* tool : {MONOPS_CUPSD, MONOPS_LPADMIN, MONOPS_LP}) {
    if (std::string(tool).empty()) GTEST_SKIP() << "cupsd, lpadmin or lp not installed";
  }
  CupsTree tree;
  Cupsd cupsd(tree);
  ASSERT_TRUE(cupsd.running()) << cupsd.startup_error();
  const std::string out = tree.path("out/job.ps");
  const test::RunResult added =
      run(MONOPS_LPADMIN,
          {"-h", cupsd.server(), "-p", "fax", "-E", "-v", "file://" + out, "-P",
           test::data_dir() + "/cups/generic-ps.ppd", "-o", "printer-error-policy=abort-job"},
          tree.path(""));
  ASSERT_EQ(added.status, 0) << added.err;

  // Submits `file` with `options` and waits for the job's end; gives its lines of the log.
  const auto print = [&](const std::string& file, const std::vector<std::string>& options) {
    test::RunOptions o;
    o.binary = MONOPS_LP;
    o.argv0 = "lp";
    o.args = {"-h", cupsd.server(), "-d", "fax"};
    for (const std::string& option : options) o.args.insert(o.args.end(), {"-o", option});
    o.args.push_back(tree.path(file));
    o.cwd = tree.path("");
    const test::RunResult r = test::run_monops(o);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("fax-");
    EXPECT_NE(at, std::string::npos) << r.out;
    const std::string tag =
        "[Job " + std::to_string(at == std::string::npos ? 0 : std::stoi(r.out.substr(at + 4))) +
        "] ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string lines;
    while (std::chrono::steady_clock::now() < deadline) {
      lines.clear();
      const std::string log = cupsd.error_log();
      for (std::size_t pos = 0; pos < log.size();) {
        const std::size_t end = std::min(log.find('\n', pos), log.size());
        const std::string line = log.substr(pos, end - pos);
        if (line.find(tag) != std::string::npos) lines += line + "\n";
        pos = end + 1;
      }
      if (lines.find("Job completed.") != std::string::npos ||
          lines.find("Job stopped") != std::string::npos ||
          lines.find("Job aborted") != std::string::npos) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
  };

  test::write_file(tree.path("fax.dcx"), test::dcx_file(pages()));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::vector<int>> sheets;
  };
  const std::vector<Case> kCases = {
      {{}, {{40}, {24}, {56}}},
      {{"page-ranges=2"}, {{24}}},
      {{"outputorder=reverse"}, {{56}, {24}, {40}}},
      {{"number-up=2"}, {{40, 24}, {56}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    const std::string log = print("fax.dcx", c.options);
    EXPECT_NE(log.find("pcxtops (image/x-dcx to application/postscript"), std::string::npos) << log;
    ASSERT_NE(log.find("Job completed."), std::string::npos) << log;
    ASSERT_TRUE(test::file_exists(out));
    EXPECT_EQ(sheets(test::read_file(out)), c.sheets);
    ::unlink(out.c_str());
  }

  test::write_file(tree.path("past.dcx"), test::dcx_table({4100, 90000}, 1024) + pages()[0]);
  const std::string log = print("past.dcx", {});
  EXPECT_NE(log.find("pcxtops: Page 2 of 2 of \\'past.dcx\\' starts at byte 90000"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Job completed."), std::string::npos) << log;
}

}  // namespace
}  // namespace monops::cupstest
