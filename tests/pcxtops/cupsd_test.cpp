// The filters in a real print system: a cupsd of the test's own, on 127.0.0.1, with a
// PostScript queue and a driverless raster queue whose devices are files. A PCX file given to
// lp, by name or through a pipe, comes out of the backend as a job that draws the picture; a
// truncated file stops its job with an ERROR line; a PNG never reaches pcxtops. The raster
// queue takes pcxtopdf, never gstopdf.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "corpus.hpp"
#include "cups_sandbox.hpp"
#include "dcx_builder.hpp"
#include "pcx_builder.hpp"
#include "pwg_raster.hpp"
#include "render_check.hpp"
#include "tools.hpp"
#include "turned_picture.hpp"

namespace monops::cupstest {
namespace {

class RealCupsd : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {MONOPS_CUPSD, MONOPS_LPADMIN, MONOPS_LP}) {
      if (std::string(tool).empty()) GTEST_SKIP() << "cupsd, lpadmin or lp not installed";
    }
    if (!render::tools()) GTEST_SKIP() << "the drawing and decoding tools are not installed";
    cupsd_ = std::make_unique<Cupsd>(tree_);
    ASSERT_TRUE(cupsd_->running()) << cupsd_->startup_error();
    const test::RunResult added = run(
        MONOPS_LPADMIN,
        {"-h", cupsd_->server(), "-p", "office", "-E", "-v", "file://" + tree_.path("out/job.ps"),
         "-P", test::data_dir() + "/cups/generic-ps.ppd", "-o", "printer-error-policy=abort-job"},
        tree_.path(""));
    ASSERT_EQ(added.status, 0) << added.err;
  }

  // Submits with lp (the file, or standard input when `file` is empty and `data` is given)
  // to `queue` with `options`, and waits until the scheduler logs the job's end: completed,
  // or stopped by an error. Returns the job's number.
  int print(const std::string& file, std::optional<std::string> data = std::nullopt,
            const std::string& queue = "office", const std::vector<std::string>& options = {}) {
    test::RunOptions o;
    o.binary = MONOPS_LP;
    o.argv0 = "lp";
    o.args = {"-h", cupsd_->server(), "-d", queue};
    for (const std::string& option : options) o.args.insert(o.args.end(), {"-o", option});
    if (!file.empty()) o.args.push_back(file);
    o.cwd = tree_.path("");
    o.stdin_data = std::move(data);
    const test::RunResult r = test::run_monops(o);
    EXPECT_EQ(r.status, 0) << r.err;
    int job = 0;
    const std::size_t at = r.out.find(queue + "-");
    if (at != std::string::npos) job = std::stoi(r.out.substr(at + queue.size() + 1));
    EXPECT_GT(job, 0) << r.out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string log = job_log(job);
      if (log.find("Job completed.") != std::string::npos ||
          log.find("Job stopped") != std::string::npos ||
          log.find("Job aborted") != std::string::npos) {
        return job;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "job " << job << " did not end within 60 s:\n" << job_log(job);
    return job;
  }

  // A driverless PWG raster queue, "driverless", whose device is the file out/job.pwg.
  void add_raster_queue() {
    const test::RunResult added =
        run(MONOPS_LPADMIN,
            {"-h", cupsd_->server(), "-p", "driverless", "-E", "-v",
             "file://" + tree_.path("out/job.pwg"), "-P",
             test::data_dir() + "/cups/generic-pwg.ppd", "-o", "printer-error-policy=abort-job"},
            tree_.path(""));
    ASSERT_EQ(added.status, 0) << added.err;
  }

  // The lines the scheduler logged for job `job`.
  std::string job_log(int job) const {
    const std::string tag = "[Job " + std::to_string(job) + "] ";
    std::string lines;
    const std::string log = cupsd_->error_log();
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = std::min(log.find('\n', at), log.size());
      const std::string line = log.substr(at, end - at);
      if (line.find(tag) != std::string::npos) lines += line + "\n";
      at = end + 1;
    }
    return lines;
  }

  // The backend's file draws the 306 x 198 text page at its natural size (72 dpi), centred in
  // the test printer's Letter page (printable 18 points in).
  void expect_text_page(const std::string& why) {
    SCOPED_TRACE(why);
    ASSERT_TRUE(test::file_exists(tree_.path("out/job.ps")));
    const std::string job = test::read_file(tree_.path("out/job.ps"));
    ASSERT_FALSE(job.empty());
    test::write_file(tree_.path("drawn.ps"), job);
    std::string error;
    const auto reference = render::decode_reference(render::corpus_dir(), kFile, 1, false, error);
    ASSERT_TRUE(reference) << error;
    render::Geometry g;
    g.kx_percent2 = g.ky_percent2 = 10000;
    g.ox = 153;
    g.oy = 297;
    g.columns = reference->width;
    g.rows = reference->height;
    const auto drawn = render::render_fixed(tree_.path(""), {"drawn.ps", 72, 612, 792}, error);
    ASSERT_TRUE(drawn) << error;
    EXPECT_EQ(render::check_picture(*drawn, *reference, g), "");
    ::unlink(tree_.path("out/job.ps").c_str());
  }

  static constexpr const char* kFile = "text_r72.gs-pcxmono-r72.pcx";
  CupsTree tree_;
  std::unique_ptr<Cupsd> cupsd_;  // stopped by its process id when the test ends, pass or fail
};

TEST_F(RealCupsd, PrintsPcxFilesStopsCutOnesAndLeavesOtherTypesAlone) {
  const std::string pcx = test::read_file(render::corpus_dir() + "/" + kFile);
  test::write_file(tree_.path("scan.pcx"), pcx);

  const int by_name = print(tree_.path("scan.pcx"));
  EXPECT_NE(job_log(by_name).find("pcxtops (image/x-pcx to application/postscript"),
            std::string::npos)
      << job_log(by_name);
  EXPECT_NE(job_log(by_name).find("Job completed."), std::string::npos) << job_log(by_name);
  expect_text_page("lp scan.pcx");

  const int piped = print("", pcx);
  EXPECT_NE(job_log(piped).find("Job completed."), std::string::npos) << job_log(piped);
  expect_text_page("a pipe into lp");

  test::write_file(tree_.path("cut.pcx"), pcx.substr(0, 900));
  const int cut = print(tree_.path("cut.pcx"));
  const std::string cut_log = job_log(cut);
  EXPECT_NE(cut_log.find("E ["), std::string::npos) << "an error line: " << cut_log;
  EXPECT_NE(cut_log.find("Unable to read row "), std::string::npos) << cut_log;
  // Named by the job's title, as lp made it from the file's name, never by the spool file
  // (the scheduler's log writes the quotes as \').
  const std::size_t error_at = cut_log.find("pcxtops: Unable to read row ");
  ASSERT_NE(error_at, std::string::npos) << cut_log;
  const std::string error_line = cut_log.substr(error_at, cut_log.find('\n', error_at) - error_at);
  EXPECT_TRUE(error_line.ends_with(" from \\'cut.pcx\\'.")) << error_line;
  EXPECT_EQ(cut_log.find("Job completed."), std::string::npos) << cut_log;

  const test::RunResult png =
      run(render::tools()->gm,
          {"convert", render::corpus_dir() + "/" + kFile, tree_.path("scan.png")}, tree_.path(""));
  ASSERT_EQ(png.status, 0) << png.err;
  const int other = print(tree_.path("scan.png"));
  const std::string other_log = job_log(other);
  EXPECT_NE(other_log.find("image/png"), std::string::npos) << other_log;
  EXPECT_EQ(other_log.find("pcxtops"), std::string::npos) << other_log;
}

// The same turned jobs on a PostScript queue (pstops turns the page) and on a driverless raster
// queue (pdftopdf turns it, gstoraster makes PWG raster): both print the picture alike, where
// the turned page puts it and the right way round.
// The queue's PPD says Level 3: the job's image data is compressed, and the backend's file
// draws the same page as the hexadecimal job that monops-compress=no asks for.
TEST_F(RealCupsd, PrintsCompressedAndHexadecimalJobsAlike) {
  test::write_file(tree_.path("scan.pcx"), test::read_file(render::corpus_dir() + "/" + kFile));
  for (const bool compressed : {true, false}) {
    SCOPED_TRACE(compressed ? "compressed" : "monops-compress=no");
    const std::vector<std::string> options =
        compressed ? std::vector<std::string>{} : std::vector<std::string>{"monops-compress=no"};
    const int job = print(tree_.path("scan.pcx"), std::nullopt, "office", options);
    EXPECT_NE(job_log(job).find("Job completed."), std::string::npos) << job_log(job);
    ASSERT_TRUE(test::file_exists(tree_.path("out/job.ps")));
    const std::string out = test::read_file(tree_.path("out/job.ps"));
    // This page's run-length data are smaller than its Group 4 data.
    EXPECT_EQ(out.find("/RunLengthDecode filter image") != std::string::npos, compressed);
    expect_text_page(compressed ? "compressed" : "hexadecimal");
  }
}

TEST_F(RealCupsd, TurnsLandscapeJobsAlikeOnPostScriptAndRasterQueues) {
  add_raster_queue();
  test::write_file(tree_.path("marked.pcx"), turned_picture_pcx());
  struct Case {
    std::vector<std::string> options;
    DrawnPlace want;  // on Letter, margins of 18 points; the test printers' landscape is +90
  };
  const Case kCases[] = {
      {{"landscape"}, {290, 364, 322, 428, Corner::kBottomLeft}},
      {{"landscape", "position=top-left"}, {18, 18, 50, 82, Corner::kBottomLeft}},
      {{"orientation-requested=5", "position=top"}, {562, 364, 594, 428, Corner::kTopRight}},
      {{"orientation-requested=6", "position=top-left"}, {530, 18, 594, 50, Corner::kBottomRight}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : ""));
    for (const char* queue : {"office", "driverless"}) {
      SCOPED_TRACE(queue);
      const bool raster = std::string_view(queue) == "driverless";
      const std::string out = tree_.path(raster ? "out/job.pwg" : "out/job.ps");
      const int job = print(tree_.path("marked.pcx"), std::nullopt, queue, c.options);
      ASSERT_NE(job_log(job).find("Job completed."), std::string::npos) << job_log(job);
      EXPECT_NE(job_log(job).find(raster ? "by pdftopdf" : "by pstops"), std::string::npos)
          << job_log(job);
      // The raster queue takes pcxtopdf into pdftopdf, and Ghostscript only to rasterise.
      EXPECT_NE(job_log(job).find(raster ? "pcxtopdf (image/x-pcx to application/pdf"
                                         : "pcxtops (image/x-pcx to application/postscript"),
                std::string::npos)
          << job_log(job);
      EXPECT_EQ(job_log(job).find("gstopdf"), std::string::npos) << job_log(job);
      EXPECT_EQ(job_log(job).find(raster ? "pcxtops" : "pcxtopdf"), std::string::npos)
          << job_log(job);
      ASSERT_TRUE(test::file_exists(out));
      std::string error;
      std::optional<render::Bitmap> page;
      int dpi = 72;
      if (raster) {
        const auto pages = read_pwg_raster(test::read_file(out), error);
        ASSERT_TRUE(pages) << error;
        ASSERT_EQ(pages->size(), 1u);
        dpi = pages->front().xdpi;
        page = pages->front().bitmap;
      } else {
        test::write_file(tree_.path("drawn.ps"), test::read_file(out));
        page = render::render_fixed(tree_.path(""), {"drawn.ps", dpi, 612, 792}, error);
      }
      ::unlink(out.c_str());
      ASSERT_TRUE(page) << error;
      ASSERT_EQ(page->width, 612 * dpi / 72);
      EXPECT_EQ(check_placement(*page, dpi, c.want), "");
    }
  }
}

// A DCX fax on the raster queue: pcxtopdf's document, a PDF page for each DCX page, comes
// out as a raster page for each, each showing its page's picture (its width in dots names it:
// 300 dpi pages on a 300 dpi printer), in order, and in reverse order when asked.
TEST_F(RealCupsd, PrintsADcxFileARasterPageAPage) {
  add_raster_queue();
  // Pages 40, 24 and 56 pixels wide, 6 high, every pixel black, at 300 dpi.
  const auto page = [](std::uint16_t width) {
    test::PcxFields f;
    f.xmax = static_cast<std::uint16_t>(width - 1);
    f.ymax = 5;
    f.hdpi = f.vdpi = 300;
    f.bytes_per_line = static_cast<std::uint16_t>((width + 15) / 16 * 2);
    return test::pcx_file(f, test::encode_rows(std::vector<std::vector<std::uint8_t>>(
                                 6, std::vector<std::uint8_t>(f.bytes_per_line, 0))));
  };
  test::write_file(tree_.path("fax.dcx"), test::dcx_file({page(40), page(24), page(56)}));
  struct Case {
    std::vector<std::string> options;
    std::vector<int> widths;  // of the black on each raster page, in order
  };
  const Case kCases[] = {{{}, {40, 24, 56}}, {{"outputorder=reverse"}, {56, 24, 40}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    const int job = print(tree_.path("fax.dcx"), std::nullopt, "driverless", c.options);
    const std::string log = job_log(job);
    ASSERT_NE(log.find("Job completed."), std::string::npos) << log;
    EXPECT_NE(log.find("pcxtopdf (image/x-dcx to application/pdf"), std::string::npos) << log;
    EXPECT_EQ(log.find("gstopdf"), std::string::npos) << log;
    const std::string out = tree_.path("out/job.pwg");
    ASSERT_TRUE(test::file_exists(out));
    std::string error;
    const auto pages = read_pwg_raster(test::read_file(out), error);
    ::unlink(out.c_str());
    ASSERT_TRUE(pages) << error;
    std::vector<int> widths;
    for (const RasterPage& p : *pages) {
      int left = p.bitmap.width, right = -1;
      for (int y = 0; y < p.bitmap.height; ++y) {
        for (int x = 0; x < p.bitmap.width; ++x) {
          if (p.bitmap.at(x, y)) left = std::min(left, x), right = std::max(right, x);
        }
      }
      widths.push_back(right - left + 1);
    }
    EXPECT_EQ(widths, c.widths);
  }
}

// A turned job of five pages, and three collated copies of a turned page, through the
// PostScript queue: every sheet drawn in the same place, the centre of the turned page.
TEST_F(RealCupsd, TurnsEveryPageAndEveryCopyAlike) {
  const std::string picture = turned_picture_pcx();
  test::write_file(tree_.path("fax.dcx"), test::dcx_file(std::vector<std::string>(5, picture)));
  test::write_file(tree_.path("marked.pcx"), picture);
  struct Case {
    const char* file;
    std::vector<std::string> options;
    std::size_t sheets;
  };
  const Case kCases[] = {
      {"fax.dcx", {"landscape"}, 5},
      {"marked.pcx", {"landscape", "copies=3", "collate=true"}, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const int job = print(tree_.path(c.file), std::nullopt, "office", c.options);
    ASSERT_NE(job_log(job).find("Job completed."), std::string::npos) << job_log(job);
    ASSERT_TRUE(test::file_exists(tree_.path("out/job.ps")));
    test::write_file(tree_.path("drawn.ps"), test::read_file(tree_.path("out/job.ps")));
    ::unlink(tree_.path("out/job.ps").c_str());
    std::string error;
    const auto drawn = render::measure_pages(tree_.path(""), "drawn.ps", 612, 792, error);
    ASSERT_TRUE(drawn) << error;
    ASSERT_EQ(drawn->size(), c.sheets);
    for (std::size_t n = 0; n < c.sheets; ++n) {
      SCOPED_TRACE("sheet " + std::to_string(n + 1));
      if ((*drawn)[n]) {
        EXPECT_EQ(enclosing_points(*(*drawn)[n]), "290 364 322 428");
      } else {
        ADD_FAILURE() << "nothing drawn";
      }
    }
  }
}

}  // namespace
}  // namespace monops::cupstest
