// pcxtopdf: the CUPS filter from image/x-pcx and image/x-dcx to application/pdf.
//
//   pcxtopdf job-id user title copies options [file]
//
// Reads the PCX or DCX file (or, without one, standard input as it comes), sizes and places
// each image on a page of the queue (turned for landscape) as the job's options ask, exactly
// as pcxtops does, and writes a PDF document of a page for each image: the queue's page, and
// on it the image, one compressed 1-bit image. pdftopdf, after it on every chain to a
// printer, turns landscape pages and does copies, page ranges, N-up and the order. Messages go
// to standard error as CUPS log lines. Status 0 after a complete document, 1 otherwise.

#include <memory>
#include <optional>

#include "filter/filter_run.hpp"
#include "monops/driver/pdf_document.hpp"
#include "pcxtopdf/pdf_page.hpp"

namespace {

using namespace monops;

// The document, a page for each page of the file, its title the job's and no date: the same
// job gives the same bytes. A page that failed is in the document with the rows read before
// the failure: the document is ended either way, so that what was written stays a valid PDF.
std::unique_ptr<driver::PageWriter> pdf_writer(io::TextWriter& out, const filter::FilterJob& job,
                                               filter::PlaceFilterPage place) {
  return std::make_unique<driver::PdfDocument>(
      out, pdf::DocumentInfo{job.title, "monops " MONOPS_VERSION, std::nullopt},
      pdf::PageSettings{job.settings.invert},
      [place = std::move(place)](const pcx::Image& image,
                                 const driver::Page& page) -> std::optional<pdf::PageGeometry> {
        const std::optional<filter::PlacedImage> placed = place(image, page);
        if (!placed) return std::nullopt;
        return pcxtopdf::pdf_page(*placed).geometry;
      });
}

// pdftopdf follows this filter on every chain to a printer, whatever its end
// (FINAL_CONTENT_TYPE image/pwg-raster, application/vnd.cups-raster, application/pdf for a PDF
// printer or cupsfilter -m application/pdf), and takes the turned page from the PDF. Run by
// hand, with no chain, the document turns its pages itself.
filter::Turner pdf_turner(const char* final_type) {
  return final_type == nullptr || *final_type == '\0' ? filter::Turner::kJob
                                                      : filter::Turner::kPdftopdf;
}

}  // namespace

int main(int argc, char** argv) {
  return filter::run_filter(
      argc, argv,
      {"pcxtopdf",
       pdf_turner,
       [](const filter::PlacedImage& placed) { return pcxtopdf::pdf_page(placed).refusal; },
       {},
       pdf_writer});
}
