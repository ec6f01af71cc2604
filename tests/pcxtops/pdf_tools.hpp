#pragma once

// What the PDF tools say of a document pcxtopdf (or pdftopdf after it) wrote: qpdf's check,
// and Poppler's reading of its pages and images.

#include <optional>
#include <string>
#include <vector>

namespace monops::cupstest {

// True when qpdf, pdfinfo and pdfimages were all found when the build was configured.
bool pdf_tools_found();

// qpdf --check of the file at `path`: empty when it finds no error and no warning.
std::string pdf_check(const std::string& path);

// A page's /MediaBox (left, bottom, right, top, in points) and the width in pixels of each
// image drawn on it, in order.
struct PdfPage {
  std::vector<double> media_box;
  std::vector<int> image_widths;
};

// The document's pages as Poppler reads them; none, and why in `error`, when it cannot.
std::optional<std::vector<PdfPage>> pdf_pages(const std::string& path, std::string& error);

}  // namespace monops::cupstest
