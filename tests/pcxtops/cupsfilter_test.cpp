// The filters as CUPS runs them: cupsfilter types each file by the rules (by its bytes, never
// its name), converts it to application/vnd.cups-postscript through pcxtops and pstops, or to
// application/pdf through pcxtopdf, and the result, drawn by Ghostscript, shows the file's
// picture where the options put it, the same on either route; the chains CUPS picks.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "corpus.hpp"
#include "cups_sandbox.hpp"
#include "pdf_tools.hpp"
#include "render_check.hpp"
#include "tools.hpp"

namespace monops::cupstest {
namespace {

using render::CorpusFile;

#define MONOPS_NEED_CUPSFILTER()                                                    \
  if (std::string(MONOPS_CUPSFILTER).empty() || !render::tools()) {                 \
    GTEST_SKIP() << "cupsfilter, or the drawing and decoding tools, not installed"; \
  }

const CorpusFile& corpus_file(const std::string& name) {
  static const auto all = render::corpus();
  for (const CorpusFile& f : all) {
    if (f.name == name) return f;
  }
  throw std::runtime_error("no corpus file " + name);
}

// Copies a corpus file into the tree under `as`.
void put(const CupsTree& tree, const std::string& corpus_name, const std::string& as) {
  test::write_file(tree.path(as), test::read_file(render::corpus_dir() + "/" + corpus_name));
}

struct Case {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  double page_width, page_length;  // points
  int res;                         // dots per inch the page is drawn at
  double x, y;                     // where the image's lower left corner must land, points
  double points_per_pixel;         // how large a pixel must print
  bool invert = false;
};

// Test printer: Letter and A4 with margins of 18 points, 300 dpi.
const Case kPlacements[] = {
    // 306 x 198 pixels at 72 dpi: its natural size fits, centred in 576 x 756.
    {"natural_centred", "text_r72.gs-pcxmono-r72.pcx", {}, 612, 792, 72, 153, 297, 1},
    {"twice_natural_bottom_left",
     "odd_13x5.gs-pcxmono-r72.pcx",
     {"natural-scaling=200", "position=bottom-left"},
     612,
     792,
     72,
     18,
     18,
     2},
    // 576 / 306 points per pixel: edges within a device pixel.
    {"fit_to_page",
     "text_r72.gs-pcxmono-r72.pcx",
     {"fit-to-page"},
     612,
     792,
     72,
     18,
     209.647059,
     576.0 / 306},
    {"ppi_top_right",
     "text_r72.gs-pcxmono-r72.pcx",
     {"ppi=144", "position=top-right"},
     612,
     792,
     144,
     441,
     675,
     0.5},
    // No dpi in the file: the printer's 300, so one pixel per dot at 300 dpi.
    {"printer_dpi", "text_r72.gm.pcx", {}, 612, 792, 300, 269.28, 372.24, 0.24},
    // netpbm writes the size in pixels as the dpi: no resolution either.
    {"size_as_dpi", "text_r72.ppmtopcx.pcx", {}, 612, 792, 300, 269.28, 372.24, 0.24},
    {"raw_rows_inverted_top_left",
     "odd_13x5.gm-none.pcx",
     {"monops-invert", "position=top-left"},
     612,
     792,
     300,
     18,
     772.8,
     0.24,
     true},
    {"a4_none_bottom_right",
     "text_r72.ppmtopcx.pcx",
     {"PageSize=A4", "print-scaling=none", "position=bottom-right", "ppi=72"},
     595,
     842,
     72,
     271,
     18,
     1},
    {"half_the_area",
     "text_r72.pil-1.pcx",
     {"scaling=50", "ppi=72"},
     612,
     792,
     72,
     162,
     302.823529,
     288.0 / 306},
};

// The file of `c` through cupsfilter to `mime_type`, converted by `filter`, drawn by Ghostscript:
// the picture where the case says.
void expect_placed(const Case& c, const std::string& mime_type, const std::string& filter) {
  SCOPED_TRACE(std::string(c.name) + " through " + filter);
  CupsTree tree;
  put(tree, c.file, "scan");  // no extension: typed by its bytes
  const test::RunResult r = tree.cupsfilter("scan", c.options, mime_type);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("INFO: " + filter + ": converted"), std::string::npos)
      << "not converted by " << filter << ": " << r.err;
  EXPECT_EQ(r.err.find("ERROR:"), std::string::npos) << r.err;
  const bool pdf = mime_type == "application/pdf";
  const std::string file = pdf ? "job.pdf" : "job.ps";
  test::write_file(tree.path(file), r.out);
  if (pdf) {
    // A sound document whose one page is the printer's.
    EXPECT_EQ(pdf_check(tree.path(file)), "");
    std::string error;
    const auto pages = pdf_pages(tree.path(file), error);
    ASSERT_TRUE(pages) << error;
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(pages->front().media_box, std::vector<double>({0, 0, c.page_width, c.page_length}));
  }

  const CorpusFile& f = corpus_file(c.file);
  std::string error;
  const auto reference =
      render::decode_reference(render::corpus_dir(), f.name, f.encoding, f.white_first(), error);
  ASSERT_TRUE(reference) << error;
  const double dots = c.res / 72.0;
  render::Geometry g;
  g.kx_percent2 = g.ky_percent2 = static_cast<int>(std::lround(c.points_per_pixel * dots * 10000));
  g.ox = c.x * dots;
  g.oy = c.y * dots;
  g.columns = f.width();
  g.rows = f.height();
  const render::Page page{file, c.res, static_cast<int>(std::lround(c.page_width * dots)),
                          static_cast<int>(std::lround(c.page_length * dots))};
  const auto drawn = render::render_fixed(tree.path(""), page, error);
  ASSERT_TRUE(drawn) << error;
  EXPECT_EQ(render::check_picture(*drawn, render::carried(*reference, c.invert), g), "");
}

TEST(Cupsfilter, PrintsThePictureWhereTheOptionsPutIt) {
  MONOPS_NEED_CUPSFILTER();
  for (const Case& c : kPlacements) expect_placed(c, "application/vnd.cups-postscript", "pcxtops");
}

// pcxtopdf's document, as a PDF printer's queue gets it before pdftopdf: the same options put
// the picture at the same place on the same page.
TEST(Cupsfilter, PdfDocumentPutsThePictureWhereTheJobDoes) {
  MONOPS_NEED_CUPSFILTER();
  if (!pdf_tools_found()) GTEST_SKIP() << "qpdf or Poppler's tools not installed";
  for (const Case& c : kPlacements) expect_placed(c, "application/pdf", "pcxtopdf");
}

// The filters CUPS would run for a file: the rules decide by the bytes alone.
std::string filters_for(const CupsTree& tree, const std::string& file) {
  const test::RunResult r =
      tree.cupsfilter(file, {}, "application/vnd.cups-postscript", {"--list-filters"});
  return r.out + (r.status == 0 ? "" : " (status " + std::to_string(r.status) + ")");
}

TEST(Cupsfilter, TypesPcxFilesByTheirBytesOnly) {
  MONOPS_NEED_CUPSFILTER();
  CupsTree tree;
  put(tree, "odd_13x5.ppmtopcx.pcx", "picture");
  put(tree, "odd_13x5.gm-none.pcx", "raw.dat");
  EXPECT_NE(filters_for(tree, "picture").find("pcxtops"), std::string::npos);
  EXPECT_NE(filters_for(tree, "raw.dat").find("pcxtops"), std::string::npos);

  // A PNG named .pcx, text that begins with a line feed (0x0A, as PCX does), and a header
  // of an unknown version are not PCX files.
  const test::RunResult png =
      run(render::tools()->gm,
          {"convert", render::corpus_dir() + "/odd_13x5.gm.pcx", "png:" + tree.path("png.pcx")},
          tree.path(""));
  ASSERT_EQ(png.status, 0) << png.err;
  ASSERT_EQ(test::read_file(tree.path("png.pcx")).substr(1, 3), "PNG");
  test::write_file(tree.path("text"), "\n5 lines of text follow.\n\x01\x01\x01\n");
  std::string header = test::read_file(render::corpus_dir() + "/odd_13x5.ppmtopcx.pcx");
  header[1] = 9;
  test::write_file(tree.path("version9"), header);
  for (const char* name : {"png.pcx", "text", "version9"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(filters_for(tree, name).find("pcxtops"), std::string::npos)
        << filters_for(tree, name);
  }
}

TEST(Cupsfilter, TruncatedFileFailsWithAnErrorLine) {
  MONOPS_NEED_CUPSFILTER();
  CupsTree tree;
  test::write_file(
      tree.path("cut"),
      test::read_file(render::corpus_dir() + "/text_r72.gs-pcxmono-r72.pcx").substr(0, 900));
  const test::RunResult r =
      tree.cupsfilter("cut", {}, "application/vnd.cups-postscript", {"-t", "Quarterly scan"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("ERROR: pcxtops: Unable to read row "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" from 'Quarterly scan'.\n"), std::string::npos) << "named by its title";
}

// The job's image data is compressed on a queue whose PPD says Level 2 or above, and
// hexadecimal on a Level 1 queue, unless monops-compress says otherwise; the page that comes
// out of pstops is the same every way.
TEST(Cupsfilter, CompressedDataPrintsTheSamePage) {
  MONOPS_NEED_CUPSFILTER();
  struct Queue {
    const char* name;
    std::vector<std::string> options;
    const char* ppd;
    bool compressed;
  };
  const Queue kCases[] = {
      {"level 3 queue", {}, "generic-ps.ppd", true},
      {"level 3, monops-compress=no", {"monops-compress=no"}, "generic-ps.ppd", false},
      {"level 1 queue", {}, "generic-ps-level1.ppd", false},
      {"level 1, monops-compress=yes", {"monops-compress=yes"}, "generic-ps-level1.ppd", true},
  };
  CupsTree tree;
  put(tree, "text_r300.gs-pcxmono-r300.pcx", "scan");
  std::optional<render::Bitmap> first;
  for (const Queue& c : kCases) {
    SCOPED_TRACE(c.name);
    const test::RunResult r =
        tree.cupsfilter("scan", c.options, "application/vnd.cups-postscript", {}, c.ppd);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("/CCITTFaxDecode filter image") != std::string::npos, c.compressed);
    EXPECT_EQ(r.out.find("%%LanguageLevel: 2") != std::string::npos, c.compressed);
    test::write_file(tree.path("job.ps"), r.out);
    std::string error;
    auto drawn = render::render_fixed(tree.path(""), {"job.ps", 300, 2550, 3300}, error);
    ASSERT_TRUE(drawn) << error;
    if (!first) {
      first = std::move(drawn);
      continue;
    }
    EXPECT_TRUE(drawn->pixels == first->pixels) << "not the page of the first case";
  }
}

}  // namespace
}  // namespace monops::cupstest
