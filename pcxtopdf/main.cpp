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
#include <string>

#include "filter/filter_run.hpp"
#include "monops/pdf/document.hpp"
#include "pcxtopdf/pdf_page.hpp"

namespace {

using namespace monops;

// The document, a page for each page of the file.
class PdfDocument final : public filter::FilterOutput {
 public:
  PdfDocument(io::TextWriter& out, const filter::FilterJob& job)
      : invert_(job.settings.invert), title_(job.title), document_(out) {}

  std::string refusal(const filter::PlacedImage& placed) const override {
    return pcxtopdf::pdf_page(placed).refusal;
  }

  // No date: the same job gives the same bytes.
  io::Status begin(const pcx::Pages&, const filter::PlacedImage&) override {
    document_.begin({title_, "monops " MONOPS_VERSION, std::nullopt});
    return {};
  }
  io::Status page(io::ByteSource& input, const pcx::Image& image,
                  const filter::PlacedImage& placed) override {
    return document_.page(input, image, *pcxtopdf::pdf_page(placed).geometry, {invert_});
  }
  // A page that failed is in the document with the rows read before the failure: the
  // document is ended either way, so that what was written stays a valid PDF.
  void end(bool) override { document_.end(); }

 private:
  bool invert_;
  std::string title_;
  pdf::DocumentWriter document_;
};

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
      argc, argv, {"pcxtopdf", pdf_turner, [](io::TextWriter& out, const filter::FilterJob& job) {
                     return std::make_unique<PdfDocument>(out, job);
                   }});
}
