// Documents of the real binary, checked by qpdf and drawn by Ghostscript, Poppler (cairo, no
// antialiasing: its Splash back end smooths 1-bit images) and MuPDF (no antialiasing either:
// it smooths enlarged images) at the image's own
// resolution: every corpus picture pixel for pixel as its truth, at the lower left of its
// page; DCX documents page by page; inverted; scaled with margins; from a pipe; a cut page kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap.hpp"
#include "bytes.hpp"
#include "corpus.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"
#include "process.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

struct Renderer {
  const char* name;
  std::string program;
};

const std::vector<Renderer>& renderers() {
  static const std::vector<Renderer> all = {
      {"Ghostscript", MONOPS_GS},
      {"Poppler", MONOPS_PDFTOCAIRO},
      {"MuPDF", MONOPS_MUTOOL},
      {"Splash", MONOPS_PDFTOPPM},
  };
  return all;
}

bool have(const std::string& program) { return !program.empty(); }

// Page `page` (from 1) of `pdf` in `dir` drawn by `renderer` at `dx` x `dy` dpi (MuPDF draws
// at one resolution: `dx`). Each must draw it without a word; none, and why, when it does not.
std::optional<Bitmap> draw(const Renderer& renderer, const std::string& dir, const std::string& pdf,
                           int page, int dx, int dy, std::string& error) {
  const std::string n = std::to_string(page);
  test::RunResult r;
  const std::string name = renderer.name;
  if (name == "Ghostscript") {
    r = run_program(renderer.program,
                    {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pbmraw",
                     "-r" + std::to_string(dx) + "x" + std::to_string(dy), "-dFirstPage=" + n,
                     "-dLastPage=" + n, "-sOutputFile=%stdout%", pdf},
                    dir);
  } else if (name == "Splash") {
    // Poppler's own renderer, one bit a pixel: what most of Poppler's viewers show.
    r = run_program(renderer.program,
                    {"-mono", "-singlefile", "-f", n, "-l", n, "-rx", std::to_string(dx), "-ry",
                     std::to_string(dy), pdf},
                    dir);
  } else if (name == "Poppler") {
    const std::string pipeline =
        "\"$0\" -antialias none -mono -png -singlefile -f $3 -l $3 -rx $1 "
        "-ry $2 \"$4\" - | \"$5\" -quiet";
    r = run_program("/bin/bash",
                    {"-o", "pipefail", "-c", pipeline, renderer.program, std::to_string(dx),
                     std::to_string(dy), n, pdf, MONOPS_PNGTOPNM},
                    dir);
  } else {
    r = run_program(
        renderer.program,
        {"draw", "-q", "-A", "0", "-r", std::to_string(dx), "-F", "pbm", "-o", "-", pdf, n}, dir);
    // MuPDF built without colour management says so on every run.
    const std::string icc = "warning: ICC support is not available\n";
    if (r.err.starts_with(icc)) r.err.erase(0, icc.size());
  }
  if (r.status != 0 || !r.err.empty()) {
    error = name + " failed (status " + std::to_string(r.status) + "): " + r.err;
    return std::nullopt;
  }
  auto bitmap = parse_netpbm(r.out, error);
  if (!bitmap) error = name + ": " + error;
  return bitmap;
}

// qpdf's verdict: empty when it finds nothing, not even a warning.
std::string qpdf_check(const std::string& dir, const std::string& pdf) {
  const test::RunResult r = run_program(MONOPS_QPDF, {"--check", pdf}, dir);
  if (r.status != 0 || r.out.find("WARNING") != std::string::npos || !r.err.empty()) {
    return "qpdf --check: status " + std::to_string(r.status) + "\n" + r.out + r.err;
  }
  return "";
}

test::PdfDocument read_document(const std::string& path) {
  std::string error;
  auto doc = test::read_pdf(test::read_file(path), error);
  EXPECT_TRUE(doc) << error;
  return doc.value_or(test::PdfDocument{});
}

// `want` drawn by every renderer on page `page` of `pdf` at `dx` x `dy` dpi, its top left
// corner `left` device pixels from the page's left and at the page's top: the page holds the
// drawing and the margins at its left and bottom, or grows below a shorter drawing. White
// everywhere else (where the renderer's page may be a pixel larger than the page's exact
// size).
void expect_drawn(const std::string& dir, const std::string& pdf, std::size_t page, int dx, int dy,
                  const Bitmap& want, int left) {
  const test::PdfDocument doc = read_document(dir + "/" + pdf);
  ASSERT_LT(page, doc.pages.size());
  for (const Renderer& renderer : renderers()) {
    // Splash thresholds some pictures its own way (see ExactlyItsPixels...).
    if (!have(renderer.program) || std::string(renderer.name) == "Splash") continue;
    if (std::string(renderer.name) == "MuPDF" && dx != dy) continue;  // one resolution only
    std::string error;
    const auto drawn = draw(renderer, dir, pdf, static_cast<int>(page + 1), dx, dy, error);
    ASSERT_TRUE(drawn) << error;
    EXPECT_EQ(compare_placed(*drawn, want, left, 0), "")
        << renderer.name << ", page " << page + 1 << " of " << pdf;
  }
}

#define MONOPS_NEED_PDF_TOOLS()                                             \
  if (!have(MONOPS_QPDF) || !have(MONOPS_GS) || !have(MONOPS_PDFTOCAIRO) || \
      !have(MONOPS_MUTOOL) || !have(MONOPS_PNGTOPNM) || !tools())           \
  GTEST_SKIP() << "qpdf, gs, pdftocairo, mutool, pngtopnm, gm or pcxtoppm not installed"

// The dpi a page is drawn at: the file's where they are a resolution (1 to 10000, not the
// image's size in pixels), else 300.
std::pair<int, int> own_dpi(const CorpusFile& f) {
  int dx = f.hdpi, dy = f.vdpi;
  if (dx == f.width() && dy == f.height()) dx = dy = 0;
  if (dx < 1 || dx > 10000) dx = 300;
  if (dy < 1 || dy > 10000) dy = 300;
  return {dx, dy};
}

// The picture the file shows: its recorded truth (netpbm's reading, palette applied), else an
// independent decoder's reading with the palette applied. (The truth of an uncompressed file is
// GraphicsMagick's, which ignores the palette.)
std::optional<Bitmap> truth_of(const CorpusFile& f, std::string& error) {
  const std::string truth = corpus_dir() + "/truth/" + f.name.substr(0, f.name.size() - 4) + ".pbm";
  if (f.encoding != 0 && test::file_exists(truth))
    return parse_netpbm(test::read_file(truth), error);
  return decode_reference(corpus_dir(), f.name, f.encoding, f.white_first(), error);
}

class CorpusDocument : public testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusDocument, DrawnAsItsTruth) {
  MONOPS_NEED_PDF_TOOLS();
  const CorpusFile& f = GetParam();
  std::string error;
  const auto truth = truth_of(f, error);
  ASSERT_TRUE(truth) << error;
  test::TempDir dir;
  // The program reads the corpus where it lies and writes into the scratch folder.
  const test::RunResult r =
      test::run_monops({"--pdf", "-o" + (dir / "out.pdf"), f.name}, corpus_dir());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(qpdf_check(dir.path(), "out.pdf"), "");
  const auto [dx, dy] = own_dpi(f);
  expect_drawn(dir.path(), "out.pdf", 0, dx, dy, *truth, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocument,
                         testing::ValuesIn(corpus_where([](const CorpusFile& f) {
                           return f.picture();
                         })),
                         [](const auto& param) { return case_name(param.param.name); });

std::string corpus_file(const std::string& name) {
  return test::read_file(corpus_dir() + "/" + name);
}

std::optional<Bitmap> truth_named(const std::string& name, std::string& error) {
  for (const CorpusFile& f : corpus()) {
    if (f.name == name) return truth_of(f, error);
  }
  error = name + " is not in the corpus";
  return std::nullopt;
}

TEST(PdfRender, InvertedScaledWithMarginsFromAPipe) {
  MONOPS_NEED_PDF_TOOLS();
  // A 72 dpi picture: margins in points are whole device pixels at its own resolution.
  const std::string name = "text_r72.gs-pcxmono-r72.pcx";
  std::string error;
  const auto truth = truth_named(name, error);
  ASSERT_TRUE(truth) << error;
  test::TempDir dir;
  const struct {
    std::vector<std::string> args;
    Bitmap want;
    int left;
    const char* box;
  } cases[] = {
      {{"-i"}, inverted(*truth), 0, "[0 0 306 198]"},
      {{"-x36", "-y18", "-s200"}, enlarged(*truth, 2, 2), 36, "[0 0 648 414]"},
      {{"-w300", "-h100", "-x5"}, enlarged(*truth, 3, 1), 5, "[0 0 923 198]"},
      // -a and -r change nothing.
      {{"-i", "-x7", "-y9", "-a", "-r600"}, inverted(*truth), 7, "[0 0 313 207]"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string pdf = "case" + std::to_string(i++) + ".pdf";
    std::string label;
    for (const std::string& arg : c.args) label += arg + " ";
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--", "-"});
    test::RunOptions o;
    o.args = args;
    o.stdin_data = corpus_file(name);  // a pipe: read as it comes
    const test::RunResult r = test::run_monops(o);
    ASSERT_EQ(r.status, 0) << r.err;
    test::write_file(dir / pdf, r.out);
    EXPECT_EQ(qpdf_check(dir.path(), pdf), "");
    SCOPED_TRACE(label);
    expect_drawn(dir.path(), pdf, 0, 72, 72, c.want, c.left);
    // The page is the drawing and its margins.
    const test::PdfDocument doc = read_document(dir / pdf);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(test::dict_value(doc.page(0).value, "MediaBox"), c.box) << label;
  }
}

TEST(PdfRender, DcxPagesEachAtItsResolution) {
  MONOPS_NEED_PDF_TOOLS();
  // Pages of several resolutions; the last states none: a fax's 200 dpi.
  const std::vector<std::string> names = {"text_r72.gs-pcxmono-r72.pcx",
                                          "odd_13x5.gs-pcxmono-r300.pcx",
                                          "checker8_96x96.pil-1.pcx", "wide_1000x17.gm.pcx"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(corpus_file(name));
  test::TempDir dir;
  test::write_file(dir / "pages.dcx", test::dcx_file(files));
  for (const bool piped : {false, true}) {
    test::RunOptions o;
    o.cwd = dir.path();
    if (piped) {
      o.args = {"--pdf", "-opiped.pdf", "--", "-"};
      o.stdin_data = test::read_file(dir / "pages.dcx");
    } else {
      o.args = {"--pdf", "-ofile.pdf", "pages.dcx"};
    }
    const test::RunResult r = test::run_monops(o);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(qpdf_check(dir.path(), "file.pdf"), "");
  EXPECT_EQ(qpdf_check(dir.path(), "piped.pdf"), "");
  const test::PdfDocument doc = read_document(dir / "file.pdf");
  ASSERT_EQ(doc.pages.size(), names.size());
  // Read as it comes, the same pages (the title says "-").
  const test::PdfDocument piped = read_document(dir / "piped.pdf");
  ASSERT_EQ(piped.pages.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(piped.page(i).value == doc.page(i).value) << "page " << i + 1;
  }
  for (const auto& [number, object] : doc.objects) {
    if (object.stream) {
      EXPECT_TRUE(piped.objects.at(number).stream == object.stream) << "object " << number;
    }
  }
  const int dpi[] = {72, 300, 100, 200};
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string error;
    const auto truth = truth_named(names[i], error);
    ASSERT_TRUE(truth) << error;
    expect_drawn(dir.path(), "file.pdf", i, dpi[i], dpi[i], *truth, 0);
  }
}

TEST(PdfRender, FaxPageAtTwoResolutions) {
  MONOPS_NEED_PDF_TOOLS();
  // 204 x 196 dpi: no whole number of points a pixel, drawn at its own size all the same.
  std::string error;
  const auto truth = truth_named("text_r300.gs-pcxmono-r300.pcx", error);
  ASSERT_TRUE(truth) << error;
  std::string file = corpus_file("text_r300.gs-pcxmono-r300.pcx");
  file[12] = static_cast<char>(204), file[13] = 0, file[14] = static_cast<char>(196), file[15] = 0;
  test::TempDir dir;
  test::write_file(dir / "fax.dcx", test::dcx_file({file, file}));
  const test::RunResult r = test::run_monops({"--pdf", "-ofax.pdf", "fax.dcx"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qpdf_check(dir.path(), "fax.pdf"), "");
  expect_drawn(dir.path(), "fax.pdf", 1, 204, 196, *truth, 0);
}

// A PDF/A document draws as the plain one: every page its picture, inverted too; its output
// intent's profile, metadata and identifier change nothing a renderer shows.
TEST(PdfRender, PdfaDocumentsDrawnAsTheirTruth) {
  MONOPS_NEED_PDF_TOOLS();
  std::string error;
  const auto text = truth_named("text_r300.gs-pcxmono-r300.pcx", error);
  ASSERT_TRUE(text) << error;
  const auto small = truth_named("text_r72.gs-pcxmono-r72.pcx", error);
  ASSERT_TRUE(small) << error;
  test::TempDir dir;
  test::write_file(dir / "two.dcx", test::dcx_file({corpus_file("text_r300.gs-pcxmono-r300.pcx"),
                                                    corpus_file("text_r72.gs-pcxmono-r72.pcx")}));
  for (const bool invert : {false, true}) {
    std::vector<std::string> args = {"--pdfa", "--title=Archive \xE2\x82\xAC", "-otwo.pdf"};
    if (invert) args.push_back("-i");
    args.push_back("two.dcx");
    const test::RunResult r = test::run_monops(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(qpdf_check(dir.path(), "two.pdf"), "");
    SCOPED_TRACE(invert ? "inverted" : "as it is");
    // Each page at the dpi its file states (300 and 72).
    expect_drawn(dir.path(), "two.pdf", 0, 300, 300, invert ? inverted(*text) : *text, 0);
    expect_drawn(dir.path(), "two.pdf", 1, 72, 72, invert ? inverted(*small) : *small, 0);
  }
}

// A picture of `width` x `height` pixels whose every row and column differs from its
// neighbours': a black frame on its edges (a renderer's extra or lost row or column shows
// there), stripes of several periods within.
Bitmap framed_pattern(int width, int height) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      b.at(x, y) = edge || (x * 7 + y * 13) % 11 < 3 || (x % 5 == 2 && y % 3 == 0) ? 1 : 0;
    }
  }
  return b;
}

// `bitmap` as the PDF tests' picture, rows of bits, 1 white.
pdf_test::Picture picture_of(const Bitmap& bitmap) {
  pdf_test::Picture p;
  p.width = static_cast<std::uint16_t>(bitmap.width);
  p.height = static_cast<std::uint16_t>(bitmap.height);
  p.rows.assign(p.row_bytes() * p.height, 0xFF);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      if (bitmap.at(x, y) != 0) {
        p.rows[static_cast<std::size_t>(y) * p.row_bytes() + static_cast<std::size_t>(x / 8)] &=
            static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
      }
    }
  }
  return p;
}

TEST(PdfRender, ExactlyItsPixelsAtItsResolution) {
  MONOPS_NEED_PDF_TOOLS();
  // Sides that are no whole number of millionths of a point: each renderer, Poppler's own
  // one-bit renderer among them, draws the page at the image's resolution on exactly its
  // pixels, every one right (a side a hair longer than the image gives a row or a column more,
  // and stretches the picture over it).
  const struct {
    int width, height, hdpi, vdpi;
  } cases[] = {
      {1728, 2200, 204, 196},  // a fine fax page
      {1728, 1100, 204, 98},   // a standard one
      {1728, 333, 204, 204},
      {1001, 333, 203, 97},
      {999, 77, 101, 101},
      {13, 17, 203, 203},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height) +
                              " at " + std::to_string(c.hdpi) + " x " + std::to_string(c.vdpi);
    SCOPED_TRACE(label);
    const Bitmap truth = framed_pattern(c.width, c.height);
    test::write_file(dir / "page.pcx",
                     pdf_test::pcx_of(picture_of(truth), static_cast<std::uint16_t>(c.hdpi),
                                      static_cast<std::uint16_t>(c.vdpi)));
    const test::RunResult r = test::run_monops({"--pdf", "-opage.pdf", "page.pcx"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qpdf_check(dir.path(), "page.pdf"), "");
    for (const Renderer& renderer : renderers()) {
      if (!have(renderer.program)) continue;
      if (std::string(renderer.name) == "MuPDF" && c.hdpi != c.vdpi) continue;
      std::string error;
      const auto drawn = draw(renderer, dir.path(), "page.pdf", 1, c.hdpi, c.vdpi, error);
      ASSERT_TRUE(drawn) << error;
      EXPECT_EQ(drawn->width, c.width) << renderer.name;
      EXPECT_EQ(drawn->height, c.height) << renderer.name;
      EXPECT_EQ(compare_placed(*drawn, truth, 0, 0), "") << renderer.name;
    }
  }
}

// Where page `page` of `doc` draws its image: the numbers of its `cm`, and the page's height.
struct Placed {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  double height = 0;
};
std::optional<Placed> placed(const test::PdfDocument& doc, std::size_t page) {
  const std::string& value = doc.page(page).value;
  const auto contents = test::reference_to(test::dict_value(value, "Contents").value_or(""));
  const auto box = test::dict_value(value, "MediaBox");
  if (!contents || !box || !doc.objects.at(*contents).stream) return std::nullopt;
  Placed p;
  double x0 = 0, y0 = 0, x1 = 0;
  if (std::sscanf(doc.objects.at(*contents).stream->c_str(), "%lf %lf %lf %lf %lf %lf cm", &p.a,
                  &p.b, &p.c, &p.d, &p.e, &p.f) != 6 ||
      std::sscanf(box->c_str(), "[%lf %lf %lf %lf]", &x0, &y0, &x1, &p.height) != 4) {
    return std::nullopt;
  }
  return p;
}

// `drawn`, a page drawn at `dpi`, against `truth` drawn where `at` puts it: each device pixel
// the colour of the image pixel under its centre, white off the image. Centres within a
// hundredth of a pixel of an image pixel's edge may go either way and are passed over. Empty
// when every other pixel is right.
std::string compare_sampled(const Bitmap& drawn, const Bitmap& truth, const Placed& at, int dpi) {
  const double det = at.a * at.d - at.b * at.c;
  const double unit = 72.0 / dpi;
  long wrong = 0;
  std::string first;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      const double px = (x + 0.5) * unit - at.e;
      const double py = (drawn.height - (y + 0.5)) * unit - at.f;
      const double column = (at.d * px - at.c * py) / det * truth.width;
      const double row = (1 - (-at.b * px + at.a * py) / det) * truth.height;
      const auto near_edge = [](double v) { return std::abs(v - std::round(v)) < 0.01; };
      if (near_edge(column) || near_edge(row)) continue;
      const bool inside = column > 0 && row > 0 && column < truth.width && row < truth.height;
      const std::uint8_t want =
          inside ? truth.at(static_cast<int>(column), static_cast<int>(row)) : 0;
      if (drawn.at(x, y) != want && wrong++ == 0) {
        first = "first at device (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels wrong, " + first;
}

TEST(PdfRender, FittedOntoPagesAsTheImageScaled) {
  MONOPS_NEED_PDF_TOOLS();
  // A fax page onto paper sizes, each drawn by Ghostscript at 300 dpi: every pixel the image's
  // pixel under it, scaled, centred, turned or cut as the page options say.
  const Bitmap truth = framed_pattern(1728, 2200);
  test::TempDir dir;
  test::write_file(dir / "fax.pcx", pdf_test::pcx_of(picture_of(truth), 204, 196));
  const std::vector<std::vector<std::string>> cases = {
      {"--page-size=a4", "--fit=into"},
      {"--page-size=a5"},                         // shrunk
      {"--page-size=a4", "--fit=into", "--margin=15mm"},
      {"--page-size=297x210mm", "--fit=into"},     // turned
      {"--page-size=297x210mm", "--no-rotate"},    // shrunk upright
      {"--page-size=5x4in", "--fit=none"},         // cut, turned to show more
      {"--page-size=legal", "-w-100", "--fit=into"},  // mirrored
  };
  for (const auto& options : cases) {
    std::string label;
    for (const std::string& o : options) label += o + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> args = {"--pdf", "-ofax.pdf"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("fax.pcx");
    const test::RunResult r = test::run_monops(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qpdf_check(dir.path(), "fax.pdf"), "");
    const test::PdfDocument doc = read_document(dir / "fax.pdf");
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto at = placed(doc, 0);
    ASSERT_TRUE(at) << doc.page(0).value;
    std::string error;
    const auto drawn = draw(renderers()[0], dir.path(), "fax.pdf", 1, 300, 300, error);
    ASSERT_TRUE(drawn) << error;
    EXPECT_EQ(compare_sampled(*drawn, truth, *at, 300), "");
  }
}

TEST(PdfRender, CutPageKeptTheRestWhite) {
  MONOPS_NEED_PDF_TOOLS();
  // The second of three pages stored raw and cut after 100 of its rows: the first page whole,
  // the second's first rows and white below, no third; status 1 and the page named.
  const std::string name = "text_r300.gs-pcxmono-r300.pcx";
  std::string error;
  const auto truth = truth_named(name, error);
  ASSERT_TRUE(truth) << error;
  // The truth as raw rows (bit 1 white), 160 bytes a row.
  const int row_bytes = (truth->width + 7) / 8;
  std::string raw = corpus_file(name).substr(0, 128);
  raw[2] = 0;  // encoding 0: raw rows
  raw[66] = static_cast<char>(row_bytes & 0xFF), raw[67] = static_cast<char>(row_bytes >> 8);
  for (int y = 0; y < truth->height; ++y) {
    for (int b = 0; b < row_bytes; ++b) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = b * 8 + bit;
        byte = (byte << 1) | (x < truth->width && truth->at(x, y) ? 0u : 1u);
      }
      raw += static_cast<char>(byte);
    }
  }
  const std::string whole = corpus_file(name);
  const std::string cut = raw.substr(0, 128 + 100 * static_cast<std::size_t>(row_bytes) + 3);
  test::TempDir dir;
  // The cut page last in the file, as a truncated file has it, but second in the table.
  const std::string dcx = test::dcx_file({whole, whole, cut});
  // Table order: page 1, page 3 (whole), page 2 (cut): swap the last two entries.
  std::string swapped = dcx;
  std::copy(dcx.begin() + 8, dcx.begin() + 12, swapped.begin() + 12);
  std::copy(dcx.begin() + 12, dcx.begin() + 16, swapped.begin() + 8);
  test::write_file(dir / "cut.dcx", dcx);
  const test::RunResult r = test::run_monops({"--pdf", "-ocut.pdf", "cut.dcx"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, test::crlf("Unable to read row 101 of 825 from 'cut.dcx' (page 3 of 3).\n"));
  EXPECT_EQ(qpdf_check(dir.path(), "cut.pdf"), "");
  const test::PdfDocument doc = read_document(dir / "cut.pdf");
  ASSERT_EQ(doc.pages.size(), 3u);
  Bitmap kept = *truth;
  for (int y = 100; y < kept.height; ++y) {
    for (int x = 0; x < kept.width; ++x) kept.at(x, y) = 0;
  }
  expect_drawn(dir.path(), "cut.pdf", 0, 300, 300, *truth, 0);
  expect_drawn(dir.path(), "cut.pdf", 2, 300, 300, kept, 0);

  // A cut page that is not the last ends the document there.
  test::write_file(dir / "swapped.dcx", swapped);
  const test::RunResult s = test::run_monops({"--pdf", "-oswapped.pdf", "swapped.dcx"}, dir.path());
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.err, test::crlf("Unable to read row 101 of 825 from 'swapped.dcx' (page 2 of 3).\n"));
  EXPECT_EQ(qpdf_check(dir.path(), "swapped.pdf"), "");
  EXPECT_EQ(read_document(dir / "swapped.pdf").pages.size(), 2u);
  expect_drawn(dir.path(), "swapped.pdf", 1, 300, 300, kept, 0);
}

}  // namespace
}  // namespace monops::render
