#pragma once

// From a job's settings and the facts of its image to what the job draws: the dpi the image is
// taken at, its place on the page (turned for landscape), and the numbers of the job's
// definitions. Plain arithmetic; nothing here reads options, files or the environment.

#include <optional>
#include <string>
#include <vector>

#include "monops/pcx/image.hpp"
#include "monops/postscript/image_placement.hpp"
#include "pcxtops/print_settings.hpp"

namespace monops::cups {

// The dpi of a DCX page whose file gives none: the fax resolution, which is what DCX files
// mostly hold (204 x 196 dpi and the like), not the printer's.
inline constexpr double kFaxDpi = 200;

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

struct Placement {
  // What the job's definitions and box say; none when the image cannot be printed.
  std::optional<postscript::Placement> layout;
  // Why it cannot (no pixels to draw, a place that no number can say): the end of a sentence,
  // without a period.
  std::string error;
  // For the log's DEBUG lines, in order: what was made of the file's dpi, then where the image
  // went.
  std::vector<std::string> debug;
  // With a layout, the same place in plain numbers, for a writer that takes them so: the page
  // the image is laid out on (the printer's, turned for the job's orientation) and the area the
  // image covers there.
  Page page;
  Rect area;
};

// Places `image` on the page of `settings`, turned for its orientation, the turn left to
// `turner`. Every number of the layout is finite, at most 1e15 in size and written with six
// decimals; the box holds the drawing, rounded outward.
// `unstated_dpi`, when given, is the dpi of an image whose file gives none (a DCX page: the
// fax resolution), in place of the printer's.
Placement place(const PrintSettings& settings, const pcx::Image& image,
                Turner turner = Turner::kJob, std::optional<double> unstated_dpi = std::nullopt);

}  // namespace monops::cups
