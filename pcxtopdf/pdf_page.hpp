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
#include <string>

#include "filter/placement.hpp"
#include "monops/pdf/document.hpp"

namespace monops::pcxtopdf {

// Beyond this no number of the page is written: far past any page (a side of 200 inches is
// 14400 points), and well within what a millionth of a point counts (an int64_t).
inline constexpr double kLargestPdfPoints = 1e12;

// Below this a side of the image loses more than 0.5 % to the millionths of a point its
// matrix is written in.
inline constexpr double kSmallestPdfSide = 1e-4;

struct PdfPage {
  // The page and the image's matrix; none when the document cannot draw the image.
  std::optional<pdf::PageGeometry> geometry;
  // Why it cannot (a number beyond kLargestPdfPoints, a side below kSmallestPdfSide): the end
  // of a sentence, without a period.
  std::string refusal;
};

// The PDF page of `placed`, which has been placed (filter::PlacedImage::placed).
PdfPage pdf_page(const filter::PlacedImage& placed);

}  // namespace monops::pcxtopdf
