#pragma once

// From a job's settings and the facts of its image to where the image goes, in plain numbers:
// the dpi the image is taken at, the page it is laid out on (the printer's, turned for
// landscape), the area it covers there, and the turn from that page to the printer's. Each
// filter writes these numbers its own way, within what its document can say. Plain arithmetic;
// nothing here reads options, files or the environment.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filter/orientation.hpp"
#include "filter/page_layout.hpp"
#include "filter/print_settings.hpp"
#include "monops/pcx/image.hpp"

namespace monops::filter {

// Who turns the page of a landscape or upside-down job: the filters after this one, which
// cupsd names by the end of their chain in FINAL_CONTENT_TYPE. pstops, which alone makes
// application/postscript into a PostScript printer's application/vnd.cups-postscript, and
// pdftopdf, which every other printer's format is reached through (after gstopdf), both turn
// the page for such a job, taking it as laid out on the turned page; pdftopdf also takes the
// turned page's size from the PDF page. With no chain after it (run by hand, or to plain
// PostScript), the job turns its page itself.
enum class Turner { kJob, kPstops, kPdftopdf };

// The turner for the chain that ends in `final_type` (none: nothing follows).
Turner page_turner(const char* final_type);

struct PlacedImage {
  // Why no filter can print the image (it has no pixels to draw): the end of a sentence,
  // without a period. Empty when it is placed.
  std::string error;
  // For the log's DEBUG lines: what was made of the file's dpi.
  std::vector<std::string> dpi_notes;
  // Where the image went, for the log: its pixels, dpi, page, turn and area.
  std::string where;

  std::uint16_t width = 0, height = 0;  // the image's pixels
  double x_dpi = 0, y_dpi = 0;          // the dpi it is taken at
  // The page the image is laid out on (the printer's, turned for the job's orientation) and
  // the area the image covers there.
  Page page;
  Rect area;
  // The printer's page, its orientation and the turn from `page` onto it; who makes that turn.
  Page sheet;
  Orientation orientation = Orientation::kPortrait;
  Turn turn;
  Turner turner = Turner::kJob;

  bool placed() const { return error.empty(); }
  bool turned() const { return orientation != Orientation::kPortrait; }
};

// Places `image` on the page of `settings`, turned for its orientation, the turn left to
// `turner`. The numbers are not checked against any document's limits: that is each writer's
// part. `unstated_dpi`, when given, is the dpi of an image whose file gives none (a DCX page:
// the fax resolution), in place of the printer's.
PlacedImage place(const PrintSettings& settings, const pcx::Image& image,
                  Turner turner = Turner::kJob, std::optional<double> unstated_dpi = std::nullopt);

}  // namespace monops::filter
