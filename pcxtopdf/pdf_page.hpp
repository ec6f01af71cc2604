#pragma once

// Where pcxtopdf's page puts the image: the PDF page and the matrix that draws the image on
// it, from the placement the filters share, so that the image lands where pcxtops puts it.
//
// For a job turned for landscape or upside down, the page is laid out as the picture sees it.
// When a filter after this one turns pages (pdftopdf, on every chain from PDF to a printer),
// the PDF page is the turned page itself, as Ghostscript makes a PDF page of a PostScript job
// that asks for the turned page's size: pdftopdf takes the job's orientation and turns it
// onto the paper. With none after it, the page is the printer's page and the matrix turns the
// drawing onto it, as pcxtops' job turns itself.

#include <optional>

#include "monops/pdf/document.hpp"
#include "pcxtops/placement.hpp"
#include "pcxtops/print_settings.hpp"

namespace monops::cups {

// Beyond this no number of the page is written: far past any page (a side of 200 inches is
// 14400 points), and well within what a millionth of a point counts (an int64_t).
inline constexpr double kLargestPdfPoints = 1e12;

// The PDF page of an image placed by `placement` on the page of `settings`, its turn left to
// `turner`; none when a number of it is beyond kLargestPdfPoints.
std::optional<pdf::PageGeometry> pdf_page(const Placement& placement, const PrintSettings& settings,
                                          Turner turner);

}  // namespace monops::cups
