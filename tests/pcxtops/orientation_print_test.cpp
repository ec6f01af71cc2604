// Landscape and upside-down jobs as CUPS runs them, through cupsfilter to each kind of printer:
// a PostScript printer (pstops turns the page), plain PostScript (the job turns itself), a
// driverless raster printer and a PDF printer (pcxtopdf's page, turned by pdftopdf on the way
// to PWG raster or to the printer's PDF), and the raster printer on the route before pcxtopdf
// (pcxtops, gstopdf, then pdftopdf). On every route the picture lands where the turned page
// puts it, turned the right way round.

#include <gtest/gtest.h>

#include <cmath>

#include "cups_sandbox.hpp"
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
    Placement want;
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

}  // namespace
}  // namespace monops::cupstest
