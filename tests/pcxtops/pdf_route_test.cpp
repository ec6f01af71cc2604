// The PDF route: pcxtopdf run straight (its contract: the log's frame, a document that stays
// valid, the same bytes every time, a page turned by itself when no filter follows), the chains
// CUPS picks with it, and through cupsfilter to a driverless raster printer, which now takes
// pcxtopdf into pdftopdf and no gstopdf: the same raster pages as the PostScript route (pcxtops
// into gstopdf), page for page, with pdftopdf turning landscape pages and taking a DCX
// document's pages apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "corpus.hpp"
#include "cups_sandbox.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "pcx_builder.hpp"
#include "pdf_tools.hpp"
#include "process.hpp"
#include "pwg_raster.hpp"
#include "render_check.hpp"
#include "tools.hpp"
#include "turned_picture.hpp"

namespace monops::cupstest {
namespace {

#define MONOPS_NEED_PDF_TOOLS()                                                           \
  if (std::string(MONOPS_CUPSFILTER).empty() || !render::tools() || !pdf_tools_found()) { \
    GTEST_SKIP() << "cupsfilter, Ghostscript, qpdf or Poppler's tools not installed";     \
  }

const std::string kCorpusText = "text_r72.gs-pcxmono-r72.pcx";  // 306 x 198 pixels at 72 dpi

test::RunResult pcxtopdf(const std::string& options, const std::vector<std::string>& file,
                         std::vector<std::pair<std::string, std::string>> env = {}) {
  test::RunOptions o;
  o.binary = MONOPS_PCXTOPDF;
  o.argv0 = "pcxtopdf";
  o.args = {"7", "alice", "Quarterly (scan)", "1", options};
  o.args.insert(o.args.end(), file.begin(), file.end());
  // The test printer's PPD unless the test names its own (or none, as empty).
  const bool own_ppd =
      std::any_of(env.begin(), env.end(), [](const auto& v) { return v.first == "PPD"; });
  if (!own_ppd) env.emplace_back("PPD", test::data_dir() + "/cups/generic-ps.ppd");
  o.env = std::move(env);
  return test::run_monops(o);
}

// Every line the filter writes to standard error is "LEVEL: pcxtopdf: text".
std::string unframed_lines(const std::string& err) {
  std::string bad;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    const std::string line = err.substr(at, end - at);
    const std::size_t colon = line.find(": pcxtopdf: ");
    if (colon == std::string::npos || colon == 0) bad += line + "\n";
    at = end + 1;
  }
  return bad;
}

TEST(PcxtopdfFilter, WritesAValidDocumentAndFramesItsLog) {
  if (!pdf_tools_found()) GTEST_SKIP() << "qpdf or Poppler's tools not installed";
  test::TempDir dir;
  const std::string file = dir / "scan";
  test::write_file(file, test::read_file(render::corpus_dir() + "/" + kCorpusText));

  const test::RunResult r = pcxtopdf("", {file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(unframed_lines(r.err), "");
  EXPECT_NE(r.err.find("INFO: pcxtopdf: converted 'Quarterly (scan)'\n"), std::string::npos);
  EXPECT_TRUE(r.out.starts_with("%PDF-")) << r.out.substr(0, 16);
  // The same bytes again, and from standard input; monops-compress changes nothing (a PDF's
  // image is always compressed).
  EXPECT_EQ(pcxtopdf("", {file}).out, r.out);
  test::RunOptions piped;
  piped.binary = MONOPS_PCXTOPDF;
  piped.argv0 = "pcxtopdf";
  piped.args = {"7", "alice", "Quarterly (scan)", "1", ""};
  piped.stdin_data = test::read_file(file);
  piped.env = {{"PPD", test::data_dir() + "/cups/generic-ps.ppd"}};
  EXPECT_EQ(test::run_monops(piped).out, r.out);
  EXPECT_EQ(pcxtopdf("monops-compress=no", {file}).out, r.out);
  test::write_file(dir / "doc.pdf", r.out);
  EXPECT_EQ(pdf_check(dir / "doc.pdf"), "");
  std::string error;
  const auto pages = pdf_pages(dir / "doc.pdf", error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_EQ(pages->front().media_box, std::vector<double>({0, 0, 612, 792}));
  EXPECT_EQ(pages->front().image_widths, std::vector<int>{306});

  const test::RunResult usage = pcxtopdf("", {file, "extra"});
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err,
            "ERROR: pcxtopdf: usage: pcxtopdf job-id user title copies options [file]\n");
  EXPECT_EQ(usage.out, "");
}

// A DCX file is a PDF page a page, from a file and from a pipe alike. A page cut short fails
// the job with an ERROR line naming it, and the document is still whole: the pages before it,
// and the failed one with the rows it had. A file refused before any row (a page table that
// points past the end) gives no document at all.
TEST(PcxtopdfFilter, DcxPagesAndAFailedPageLeaveAValidDocument) {
  if (!pdf_tools_found()) GTEST_SKIP() << "qpdf or Poppler's tools not installed";
  test::TempDir dir;
  const std::string dcx = test::dcx_file({test::numbered_page(40), test::numbered_page(24)});
  test::write_file(dir / "cut", dcx.substr(0, dcx.size() - 3));
  const test::RunResult r = pcxtopdf("", {dir / "cut"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: pcxtopdf: Unable to read row 6 of 6 from 'Quarterly (scan)' "
                       "(page 2 of 2).\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("INFO:"), std::string::npos) << r.err;
  EXPECT_EQ(unframed_lines(r.err), "");
  test::write_file(dir / "cut.pdf", r.out);
  EXPECT_EQ(pdf_check(dir / "cut.pdf"), "");
  std::string error;
  const auto pages = pdf_pages(dir / "cut.pdf", error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ(pages->at(0).image_widths, std::vector<int>{40});
  EXPECT_EQ(pages->at(1).image_widths, std::vector<int>{24});

  // The whole file from a pipe: both pages, the same document as from the file.
  test::write_file(dir / "whole", dcx);
  const test::RunResult named = pcxtopdf("", {dir / "whole"});
  ASSERT_EQ(named.status, 0) << named.err;
  test::RunOptions piped;
  piped.binary = MONOPS_PCXTOPDF;
  piped.argv0 = "pcxtopdf";
  piped.args = {"7", "alice", "Quarterly (scan)", "1", ""};
  piped.stdin_data = dcx;
  piped.env = {{"PPD", test::data_dir() + "/cups/generic-ps.ppd"}};
  const test::RunResult from_pipe = test::run_monops(piped);
  ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(from_pipe.out, named.out);
  test::write_file(dir / "whole.pdf", named.out);
  const auto whole = pdf_pages(dir / "whole.pdf", error);
  ASSERT_TRUE(whole) << error;
  ASSERT_EQ(whole->size(), 2u);
  EXPECT_EQ(whole->at(1).image_widths, std::vector<int>{24});

  test::write_file(dir / "past", test::dcx_table({4100, 90000}, 1024) + test::numbered_page(40));
  const test::RunResult past = pcxtopdf("", {dir / "past"});
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.out, "");
  EXPECT_NE(past.err.find("ERROR: pcxtopdf: Page 2 of 2 of 'Quarterly (scan)' starts at byte "
                          "90000"),
            std::string::npos)
      << past.err;
}

// A place that a PostScript job can say but a PDF page cannot (a point is a million units of a
// 64-bit number there): an image one pixel wide at 10000 dpi and 65535 high at 1 dpi, filled
// onto a page of 200 inches, is 9.4e12 points tall. pcxtops prints it; pcxtopdf refuses it as
// pcxtops refuses an image it cannot place, and writes nothing.
TEST(PcxtopdfFilter, RefusesAPlaceNoPdfPageCanSay) {
  test::PcxFields f;
  f.xmax = 0;
  f.ymax = 65534;
  f.hdpi = 10000;
  f.vdpi = 1;
  f.bytes_per_line = 2;
  test::TempDir dir;
  test::write_file(dir / "thread",
                   test::pcx_file(f, test::encode_rows(std::vector<std::vector<std::uint8_t>>(
                                         65535, std::vector<std::uint8_t>(2, 0)))));
  const std::string options = "PageSize=Custom.200x200in print-scaling=fill";
  const test::RunResult pdf = pcxtopdf(options, {dir / "thread"}, {{"PPD", ""}});
  EXPECT_EQ(pdf.status, 1);
  EXPECT_EQ(pdf.out, "");
  EXPECT_NE(pdf.err.find("ERROR: pcxtopdf: Unable to print 'Quarterly (scan)': no number of a PDF "
                         "page can say where it goes (1 x 65535 pixels at 10000.000000 x 1.000000 "
                         "dpi on Custom.200x200in, drawn over "),
            std::string::npos)
      << pdf.err;
  EXPECT_EQ(unframed_lines(pdf.err), "");

  test::RunOptions o;
  o.binary = MONOPS_PCXTOPS;
  o.argv0 = "pcxtops";
  o.args = {"7", "alice", "Quarterly (scan)", "1", options, dir / "thread"};
  o.env = {{"PPD", ""}};
  const test::RunResult ps = test::run_monops(o);
  EXPECT_EQ(ps.status, 0) << ps.err;
}

// The other way round: a place whose PDF page is sound but whose scale PostScript cannot say.
// 65535 pixels at 1 dpi across and 1000 at 9600 dpi up, shrunk onto Letter: a pixel is less
// than a millionth of a point high, below the job's six decimals, while the image, a
// thousandth of a point high, is a side the PDF page's millionths say to 0.1 %. pcxtopdf
// prints it; pcxtops refuses it and writes nothing.
TEST(PcxtopdfFilter, PrintsAPlaceOnlyThePostScriptScaleCannotSay) {
  if (!pdf_tools_found()) GTEST_SKIP() << "qpdf or Poppler's tools not installed";
  test::PcxFields f;
  f.xmax = 65534;
  f.ymax = 999;
  f.hdpi = 1;
  f.vdpi = 9600;
  f.bytes_per_line = 8192;
  test::TempDir dir;
  test::write_file(dir / "strip",
                   test::pcx_file(f, test::encode_rows(std::vector<std::vector<std::uint8_t>>(
                                         1000, std::vector<std::uint8_t>(8192, 0xAA)))));
  const std::string kWhere =
      "65535 x 1000 pixels at 1.000000 x 9600.000000 dpi on Letter, drawn over 0.000000 "
      "395.999514 612.000000 396.000486";

  const test::RunResult pdf = pcxtopdf("", {dir / "strip"}, {{"PPD", ""}});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_NE(pdf.err.find("DEBUG: pcxtopdf: " + kWhere + "\n"), std::string::npos) << pdf.err;
  EXPECT_EQ(unframed_lines(pdf.err), "");
  test::write_file(dir / "strip.pdf", pdf.out);
  EXPECT_EQ(pdf_check(dir / "strip.pdf"), "");
  std::string error;
  const auto pages = pdf_pages(dir / "strip.pdf", error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_EQ((*pages)[0].media_box, (std::vector<double>{0, 0, 612, 792}));
  EXPECT_EQ((*pages)[0].image_widths, (std::vector<int>{65535}));

  test::RunOptions o;
  o.binary = MONOPS_PCXTOPS;
  o.argv0 = "pcxtops";
  o.args = {"7", "alice", "Quarterly (scan)", "1", "", dir / "strip"};
  o.env = {{"PPD", ""}};
  const test::RunResult ps = test::run_monops(o);
  EXPECT_EQ(ps.status, 1);
  EXPECT_EQ(ps.out, "");
  EXPECT_NE(ps.err.find("ERROR: pcxtops: Unable to print 'Quarterly (scan)': it would not be "
                        "drawn at a size that prints (" +
                        kWhere + ").\n"),
            std::string::npos)
      << ps.err;
}

// Run by hand, with no chain after it, the document turns its page itself: the printer's page,
// the picture on it where pcxtops' job, turning itself, puts it.
TEST(PcxtopdfFilter, TurnsItsPageWhenNoFilterFollows) {
  if (!render::tools() || !pdf_tools_found()) GTEST_SKIP() << "the drawing tools not installed";
  test::TempDir dir;
  test::write_file(dir / "marked", turned_picture_pcx());
  struct Case {
    const char* options;
    DrawnPlace want;  // on Letter with margins of 18 points; landscape is +90 on the printer
  };
  const Case kCases[] = {
      {"landscape position=top-left", {18, 18, 50, 82, Corner::kBottomLeft}},
      {"orientation-requested=5 position=top-left", {562, 710, 594, 774, Corner::kTopRight}},
      {"orientation-requested=6 position=top-left", {530, 18, 594, 50, Corner::kBottomRight}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const test::RunResult r = pcxtopdf(c.options, {dir / "marked"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("by the job"), std::string::npos) << r.err;
    test::write_file(dir / "turned.pdf", r.out);
    EXPECT_EQ(pdf_check(dir / "turned.pdf"), "");
    std::string error;
    const auto page = render::render_fixed(dir.path(), {"turned.pdf", 72, 612, 792}, error);
    ASSERT_TRUE(page) << error;
    EXPECT_EQ(check_placement(*page, 72, c.want), "");
  }
}

// The filters CUPS would run for `file` to `mime_type` with `ppd` (none when empty).
std::string chain(const CupsTree& tree, const std::string& file, const std::string& mime_type,
                  const std::string& ppd) {
  const test::RunResult r = tree.cupsfilter(file, {}, mime_type, {"--list-filters"}, ppd);
  return r.out + (r.status == 0 ? "" : " (status " + std::to_string(r.status) + ")");
}

// PostScript printers keep pcxtops into pstops; a raster printer and a plain PDF take pcxtopdf,
// and pdftopdf after it for the printer, with no gstopdf; without pcxtopdf's rules (today's
// route) the raster printer went through gstopdf.
TEST(PdfRoute, CupsTakesTheCheapestChain) {
  if (std::string(MONOPS_CUPSFILTER).empty()) GTEST_SKIP() << "cupsfilter not installed";
  struct Case {
    Rules rules;
    const char* ppd;
    const char* mime_type;
    const char* chain;
  };
  const Case kCases[] = {
      {Rules::kAll, "generic-ps.ppd", "application/vnd.cups-postscript", "pcxtops\npstops\n"},
      {Rules::kAll, "generic-pwg.ppd", "image/pwg-raster", "pcxtopdf\npdftopdf\ngstoraster\n"},
      {Rules::kAll, "", "application/pdf", "pcxtopdf\n"},
      {Rules::kAll, "generic-ps.ppd", "application/postscript", "pcxtops\n"},
      {Rules::kPostScriptOnly, "generic-pwg.ppd", "image/pwg-raster",
       "pcxtops\ngstopdf\npdftopdf\ngstoraster\n"},
  };
  for (const Case& c : kCases) {
    CupsTree tree(c.rules);
    test::write_file(tree.path("scan"), test::numbered_page(40));
    test::write_file(tree.path("fax"),
                     test::dcx_file({test::numbered_page(40), test::numbered_page(24)}));
    for (const char* file : {"scan", "fax"}) {
      SCOPED_TRACE(std::string(file) + " to " + c.mime_type + " with " +
                   (*c.ppd ? c.ppd : "no PPD"));
      EXPECT_EQ(chain(tree, file, c.mime_type, c.ppd), c.chain);
    }
  }
}

// The same with the driverless printer's own PPD, as CUPS's ppdc makes it from
// cupsfilters.drv.
TEST(PdfRoute, DriverlessPpdTakesPcxtopdf) {
  const std::string drv = std::string(MONOPS_CUPS_DATADIR) + "/drv/cupsfilters.drv";
  if (std::string(MONOPS_CUPSFILTER).empty() || std::string(MONOPS_PPDC).empty() ||
      !test::file_exists(drv)) {
    GTEST_SKIP() << "cupsfilter, ppdc or cupsfilters.drv not installed";
  }
  CupsTree tree;
  const test::RunResult made = run(MONOPS_PPDC, {"-d", tree.path("ppd"), drv}, tree.path(""));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string ppd = tree.path("ppd/pwgrast.ppd");
  ASSERT_TRUE(test::file_exists(ppd)) << made.out;
  test::write_file(tree.path("scan"), test::numbered_page(40));
  const test::RunResult r =
      run(MONOPS_CUPSFILTER,
          {"-c", tree.files_conf(), "-p", ppd, "-m", "image/pwg-raster", "--list-filters", "scan"},
          tree.path(""));
  EXPECT_EQ(r.out, "pcxtopdf\npdftopdf\ngstoraster\n") << r.err;
}

// The raster pages of `file` through cupsfilter to the driverless raster printer, with the
// tree's rules; the filters that ran must include `ran` and not `not_ran`.
std::optional<std::vector<RasterPage>> raster(const CupsTree& tree, const std::string& file,
                                              const std::vector<std::string>& options,
                                              const std::string& ran, const std::string& not_ran,
                                              std::string& error) {
  const test::RunResult r =
      tree.cupsfilter(file, options, "image/pwg-raster", {}, "generic-pwg.ppd");
  if (r.status != 0) {
    error = "cupsfilter: status " + std::to_string(r.status) + ": " + r.err;
    return std::nullopt;
  }
  if (r.err.find("INFO: " + ran + " (PID") == std::string::npos ||
      r.err.find("INFO: " + not_ran + " (PID") != std::string::npos) {
    error = "not " + ran + " without " + not_ran + ": " + r.err;
    return std::nullopt;
  }
  return read_pwg_raster(r.out, error);
}

// Where two pages differ: empty when they are the same.
std::string difference(const render::Bitmap& got, const render::Bitmap& want) {
  if (got.width != want.width || got.height != want.height) {
    return std::to_string(got.width) + " x " + std::to_string(got.height) + " pixels, not " +
           std::to_string(want.width) + " x " + std::to_string(want.height);
  }
  std::size_t differ = 0, ink = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      ink += want.at(x, y);
      if (got.at(x, y) == want.at(x, y)) continue;
      if (differ++ == 0) first_x = x, first_y = y;
    }
  }
  if (differ == 0) return "";
  return std::to_string(differ) + " of the pixels differ (" + std::to_string(ink) +
         " black in the PostScript route's page), the first at " + std::to_string(first_x) + ", " +
         std::to_string(first_y);
}

TEST(PdfRoute, RasterPrinterGetsThePostScriptRoutesPages) {
  MONOPS_NEED_PDF_TOOLS();
  struct Case {
    const char* name;
    const char* file;  // in the tree
    std::vector<std::string> options;
    std::size_t pages;
  };
  const Case kCases[] = {
      {"natural size", "scan", {}, 1},
      {"inverted, bottom right", "scan", {"monops-invert", "position=bottom-right"}, 1},
      {"fit to the page", "scan", {"fit-to-page"}, 1},
      {"landscape, top left", "marked", {"landscape", "position=top-left"}, 1},
      {"reverse landscape", "marked", {"orientation-requested=5", "position=top"}, 1},
      {"upside down", "marked", {"orientation-requested=6", "position=top-left"}, 1},
      {"A4, twice the size", "scan", {"PageSize=A4", "natural-scaling=200"}, 1},
      {"a DCX file, a page each", "fax", {}, 3},
      {"a DCX file, landscape", "fax", {"landscape", "position=right"}, 3},
  };
  CupsTree pdf_tree;
  CupsTree ps_tree(Rules::kPostScriptOnly);
  for (const CupsTree* tree : {&pdf_tree, &ps_tree}) {
    test::write_file(tree->path("scan"), test::read_file(render::corpus_dir() + "/" + kCorpusText));
    test::write_file(tree->path("marked"), turned_picture_pcx());
    test::write_file(tree->path("fax"),
                     test::dcx_file({test::numbered_page(40), test::numbered_page(24),
                                     test::numbered_page(56)}));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto got = raster(pdf_tree, c.file, c.options, "pcxtopdf", "gstopdf", error);
    ASSERT_TRUE(got) << error;
    const auto want = raster(ps_tree, c.file, c.options, "gstopdf", "pcxtopdf", error);
    ASSERT_TRUE(want) << error;
    ASSERT_EQ(got->size(), c.pages);
    ASSERT_EQ(want->size(), c.pages);
    for (std::size_t i = 0; i < c.pages; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(got->at(i).xdpi, want->at(i).xdpi);
      EXPECT_EQ(difference(got->at(i).bitmap, want->at(i).bitmap), "");
    }
  }
}

// pdftopdf does page ranges, the order, N-up and copies with pcxtopdf's document: the pages
// of its PDF, each known by the width of its image.
TEST(PdfRoute, PdftopdfTakesTheDocumentApart) {
  MONOPS_NEED_PDF_TOOLS();
  CupsTree tree;
  test::write_file(
      tree.path("fax"),
      test::dcx_file({test::numbered_page(40), test::numbered_page(24), test::numbered_page(56)}));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> extra;        // cupsfilter's own options
    std::vector<std::vector<int>> sheets;  // the image widths of each page it writes
  };
  const Case kCases[] = {
      {{}, {}, {{40}, {24}, {56}}},
      {{"page-ranges=2"}, {}, {{24}}},
      {{"page-ranges=1,3"}, {}, {{40}, {56}}},
      {{"outputorder=reverse"}, {}, {{56}, {24}, {40}}},
      {{"number-up=2"}, {}, {{40, 24}, {56}}},
      {{"page-ranges=2-3", "Collate=True"}, {"-n", "2"}, {{24}, {56}, {24}, {56}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + ::testing::PrintToString(c.extra));
    const test::RunResult r =
        tree.cupsfilter("fax", c.options, "application/vnd.cups-pdf", c.extra, "generic-pwg.ppd");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("INFO: pcxtopdf (PID"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("gstopdf"), std::string::npos) << r.err;
    test::write_file(tree.path("out.pdf"), r.out);
    std::string error;
    const auto pages = pdf_pages(tree.path("out.pdf"), error);
    ASSERT_TRUE(pages) << error;
    std::vector<std::vector<int>> sheets;
    for (const PdfPage& p : *pages) sheets.push_back(p.image_widths);
    EXPECT_EQ(sheets, c.sheets);
  }
}

}  // namespace
}  // namespace monops::cupstest
