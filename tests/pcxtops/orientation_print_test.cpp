// Landscape and upside-down jobs as CUPS runs them, through cupsfilter to each kind of printer:
// a PostScript printer (pstops turns the page), plain PostScript (the job turns itself), a
// driverless raster printer and a PDF printer (pcxtopdf's page, turned by pdftopdf on the way
// to PWG raster or to the printer's PDF), and the raster printer on the route before pcxtopdf
// (pcxtops, gstopdf, then pdftopdf). On every route the picture lands where the turned page
// puts it, turned the right way round.

#include <gtest/gtest.h>

#include <cmath>

#include "cups_sandbox.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "process.hpp"
#include "pwg_raster.hpp"
#include "render_check.hpp"
#include "tools.hpp"
#include "turned_picture.hpp"

namespace monops::cupstest {
namespace {

struct Route {
  const char* name;
  const char* mime_type;
  const char* ppd;
  const char* turned_by;  // what the filter's log says turns the page
  Rules rules = Rules::kAll;
};

const Route kRoutes[] = {
    {"PostScript printer", "application/vnd.cups-postscript", "generic-ps.ppd", "by pstops"},
    {"plain PostScript", "application/postscript", "generic-ps.ppd", "by the job"},
    // pcxtopdf, then pdftopdf.
    {"driverless raster printer", "image/pwg-raster", "generic-pwg.ppd", "by pdftopdf"},
    {"PDF printer", "application/vnd.cups-pdf", "generic-pwg.ppd", "by pdftopdf"},
    // pcxtops, then gstopdf and pdftopdf: the route without pcxtopdf's rules.
    {"raster printer through gstopdf", "image/pwg-raster", "generic-pwg.ppd", "by pdftopdf",
     Rules::kPostScriptOnly},
};

// The route's output as a page: PostScript or PDF drawn by Ghostscript at 72 dpi, raster
// decoded.
std::optional<render::Bitmap> page_of(const CupsTree& tree, const Route& route,
                                      const std::string& out, double width, double length, int& dpi,
                                      std::string& error) {
  if (std::string_view(route.mime_type) == "image/pwg-raster") {
    const auto pages = read_pwg_raster(out, error);
    if (!pages) return std::nullopt;
    if (pages->size() != 1) {
      error = std::to_string(pages->size()) + " pages";
      return std::nullopt;
    }
    dpi = pages->front().xdpi;
    return pages->front().bitmap;
  }
  dpi = 72;
  const std::string file =
      std::string_view(route.mime_type) == "application/vnd.cups-pdf" ? "job.pdf" : "job.ps";
  test::write_file(tree.path(file), out);
  return render::render_fixed(
      tree.path(""), {file, dpi, static_cast<int>(width), static_cast<int>(length)}, error);
}

TEST(TurnedJobs, LandOnTheTurnedPageTheRightWayRound) {
  if (std::string(MONOPS_CUPSFILTER).empty() || !render::tools()) {
    GTEST_SKIP() << "cupsfilter, or the drawing tools, not installed";
  }
  struct Case {
    const char* name;
    std::vector<std::string> options;
    double page_width, page_length;
    DrawnPlace want;
    bool raster_too = true;
  };
  // The 64 x 32 point picture on the test printers' pages, margins of 18 points. Landscape is
  // +90 on them (LandscapeOrientation: Plus90): the picture's top at the page's left edge.
  const Case kCases[] = {
      {"portrait_top_left", {"position=top-left"}, 612, 792, {18, 742, 82, 774, Corner::kTopLeft}},
      // Centred on the turned page, so at the page's centre (306, 396), tall.
      {"landscape_centred", {"landscape"}, 612, 792, {290, 364, 322, 428, Corner::kBottomLeft}},
      // The turned page's top left corner is the page's bottom left.
      {"landscape_top_left",
       {"landscape", "position=top-left"},
       612,
       792,
       {18, 18, 50, 82, Corner::kBottomLeft}},
      {"reverse_landscape_top_left",
       {"orientation-requested=5", "position=top-left"},
       612,
       792,
       {562, 710, 594, 774, Corner::kTopRight}},
      {"reverse_portrait_top_left",
       {"orientation-requested=6", "position=top-left"},
       612,
       792,
       {530, 18, 594, 50, Corner::kBottomRight}},
      {"a4_landscape_bottom_right",
       {"PageSize=A4", "orientation-requested=4", "position=bottom-right"},
       595,
       842,
       {545, 760, 577, 824, Corner::kBottomLeft}},
      // As wide as the turned printable area (756 points), centred on it. pdftopdf fits the
      // whole page to the printable area once more, so the raster printer is left out.
      {"landscape_fit",
       {"landscape", "fit-to-page"},
       612,
       792,
       {117, 18, 495, 774, Corner::kBottomLeft},
       false},
  };
  for (const Route& route : kRoutes) {
    for (const Case& c : kCases) {
      if (!c.raster_too && std::string_view(route.ppd) == "generic-pwg.ppd") continue;
      const bool by_pcxtopdf =
          route.rules == Rules::kAll && std::string_view(route.ppd) == "generic-pwg.ppd";
      SCOPED_TRACE(std::string(route.name) + ": " + c.name);
      CupsTree tree(route.rules);
      test::write_file(tree.path("marked"), turned_picture_pcx());
      const test::RunResult r =
          tree.cupsfilter("marked", c.options, route.mime_type, {}, route.ppd);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find(by_pcxtopdf ? "INFO: pcxtopdf (PID" : "INFO: pcxtops (PID"),
                std::string::npos)
          << r.err;
      if (c.want.top_left != Corner::kTopLeft) {
        EXPECT_NE(r.err.find(route.turned_by), std::string::npos) << r.err;
      }
      std::string error;
      int dpi = 0;
      const auto page = page_of(tree, route, r.out, c.page_width, c.page_length, dpi, error);
      ASSERT_TRUE(page) << error;
      EXPECT_EQ(page->width, std::lround(c.page_width * dpi / 72));
      EXPECT_EQ(page->height, std::lround(c.page_length * dpi / 72));
      EXPECT_EQ(check_placement(*page, dpi, c.want), "");
    }
  }
}

// The box a job declares for each of its pages, in order: the page's %%PageBoundingBox, or
// else the document's %%BoundingBox (from the trailer when the header says "(atend)").
std::vector<std::string> declared_boxes(const std::string& job) {
  std::string document;
  for (std::size_t at = job.find("%%BoundingBox: "); at != std::string::npos;
       at = job.find("%%BoundingBox: ", at + 1)) {
    const std::string box = job.substr(at + 15, job.find('\n', at) - at - 15);
    if (box != "(atend)") document = box;
  }
  std::vector<std::string> boxes;
  for (std::size_t at = job.find("\n%%Page: "); at != std::string::npos;
       at = job.find("\n%%Page: ", at + 1)) {
    const std::size_t next = job.find("\n%%Page: ", at + 1);
    const std::size_t own = job.find("\n%%PageBoundingBox: ", at);
    if (own != std::string::npos && (next == std::string::npos || own < next)) {
      boxes.push_back(job.substr(own + 20, job.find('\n', own + 1) - own - 20));
    } else {
      boxes.push_back(document);
    }
  }
  return boxes;
}

// Where a raster page's black pixels lie, in points from its lower left corner.
std::optional<render::InkBox> ink_of(const RasterPage& page) {
  const render::Bitmap& b = page.bitmap;
  int left = b.width, right = -1, top = b.height, bottom = -1;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (b.at(x, y) == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  const double x_points = 72.0 / page.xdpi, y_points = 72.0 / page.ydpi;
  return render::InkBox{left * x_points, (b.height - 1 - bottom) * y_points, (right + 1) * x_points,
                        (b.height - top) * y_points};
}

// Every page of a turned job of several pages, and every copy of a turned page, is turned
// alike: Ghostscript draws each one in the box that the job turning itself declares for it
// (on the page's own axes), whether pstops turns the pages, or the job does (cupsfilter to
// plain PostScript, or the filter run with no chain after it), or pdftopdf does on the way to
// a raster printer (after pcxtopdf, and after pcxtops and gstopdf). A page that leaves its
// turn behind turns the next one again.
TEST(TurnedJobs, EveryPageAndEveryCopyTurnedAlike) {
  if (std::string(MONOPS_CUPSFILTER).empty() || !render::tools()) {
    GTEST_SKIP() << "cupsfilter, or the drawing tools, not installed";
  }
  const std::string picture = turned_picture_pcx();
  const std::string five = test::dcx_file(std::vector<std::string>(5, picture));
  struct Case {
    const char* name;
    const std::string* file;
    std::vector<std::string> options;
    std::size_t copies;
    std::size_t pages;  // the file's
  };
  const Case kCases[] = {
      {"five_pages_landscape", &five, {"landscape", "position=top-left"}, 1, 5},
      {"five_pages_orientation_4", &five, {"orientation-requested=4"}, 1, 5},
      {"five_pages_orientation_5", &five, {"orientation-requested=5", "position=bottom"}, 1, 5},
      {"five_pages_orientation_6", &five, {"orientation-requested=6", "position=right"}, 1, 5},
      {"three_collated_copies_landscape", &picture, {"landscape", "collate=true"}, 3, 1},
  };
  enum class Turner { kFilterAlone, kPlainPostScript, kPstops, kPdftopdf, kGstopdf };
  const std::pair<Turner, const char*> kTurners[] = {
      {Turner::kFilterAlone, "the filter alone, no FINAL_CONTENT_TYPE: the job turns them"},
      {Turner::kPlainPostScript, "cupsfilter to plain PostScript: the job turns them"},
      {Turner::kPstops, "pstops turns the pages"},
      // pcxtopdf's pages are the turned pages.
      {Turner::kPdftopdf, "a driverless raster printer: pdftopdf turns them"},
      // The same printer without pcxtopdf's rules: pcxtops, then gstopdf. The job asks
      // Ghostscript for the turned page's size before each page's saved state, which would
      // take the request back, and the page with it.
      {Turner::kGstopdf, "a raster printer through gstopdf: pdftopdf turns them"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> want;  // the box of each sheet, as the job turning itself says
    for (const auto& route : kTurners) {
      const Turner turner = route.first;
      SCOPED_TRACE(std::string(c.name) + ": " + route.second);
      // Each run on its own, so that a failure stops only its own checks.
      [&] {
        const bool raster = turner == Turner::kPdftopdf || turner == Turner::kGstopdf;
        CupsTree tree(turner == Turner::kGstopdf ? Rules::kPostScriptOnly : Rules::kAll);
        test::write_file(tree.path("input"), *c.file);
        test::RunResult r;
        if (turner == Turner::kFilterAlone) {
          std::string options;
          for (const std::string& o : c.options) options += (options.empty() ? "" : " ") + o;
          test::RunOptions o;
          o.binary = MONOPS_PCXTOPS;
          o.argv0 = "pcxtops";
          o.args = {"1", "user", "title", std::to_string(c.copies), options, tree.path("input")};
          o.env.emplace_back("PPD", test::data_dir() + "/cups/generic-ps.ppd");
          r = test::run_monops(o);
        } else if (raster) {
          r = tree.cupsfilter("input", c.options, "image/pwg-raster",
                              {"-n", std::to_string(c.copies)}, "generic-pwg.ppd");
        } else {
          r = tree.cupsfilter("input", c.options,
                              turner == Turner::kPstops ? "application/vnd.cups-postscript"
                                                        : "application/postscript",
                              {"-n", std::to_string(c.copies)});
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(turner == Turner::kPstops ? "by pstops"
                             : raster                  ? "by pdftopdf"
                                                       : "by the job"),
                  std::string::npos)
            << r.err;
        if (raster) {
          EXPECT_NE(
              r.err.find(turner == Turner::kGstopdf ? "INFO: gstopdf (PID" : "INFO: pcxtopdf (PID"),
              std::string::npos)
              << r.err;
        }
        // pstops and pdftopdf make the copies; the filter writes each page once.
        const bool copied = turner == Turner::kPstops || raster;
        const std::size_t sheets = copied ? c.pages * c.copies : c.pages;
        if (turner == Turner::kFilterAlone) {
          // The box the job declares for every page (a one-page job's is the document's).
          want = declared_boxes(r.out);
          ASSERT_EQ(want.size(), c.pages) << r.out.substr(0, 4000);
          for (const std::string& box : want) EXPECT_EQ(box, want[0]);
          for (std::size_t n = 1; n < c.copies; ++n) want.push_back(want[0]);
        } else if (turner == Turner::kPlainPostScript) {
          EXPECT_EQ(declared_boxes(r.out),
                    std::vector<std::string>(want.begin(), want.end() - static_cast<std::ptrdiff_t>(
                                                                            want.size() - sheets)));
        }
        std::string error;
        std::optional<std::vector<std::optional<render::InkBox>>> drawn;
        if (raster) {
          const auto pages = read_pwg_raster(r.out, error);
          ASSERT_TRUE(pages) << error;
          drawn.emplace();
          for (const RasterPage& page : *pages) drawn->push_back(ink_of(page));
        } else {
          test::write_file(tree.path("job.ps"), r.out);
          drawn = render::measure_pages(tree.path(""), "job.ps", 612, 792, error);
        }
        ASSERT_TRUE(drawn) << error;
        ASSERT_EQ(drawn->size(), sheets);
        for (std::size_t n = 0; n < sheets; ++n) {
          SCOPED_TRACE("sheet " + std::to_string(n + 1));
          if ((*drawn)[n]) {
            EXPECT_EQ(enclosing_points(*(*drawn)[n]), want[n]);
          } else {
            ADD_FAILURE() << "nothing drawn";
          }
        }
      }();
    }
  }
}

}  // namespace
}  // namespace monops::cupstest
