/*
 * Writes a PostScript job page by page, drawing each image where the place callback puts it. The
 * placement is made before its page and waits in placed_. For the first page, begin() reads the
 * box from it without consuming it, and page() then takes the same placement and empties the slot.
 */
#include "monops/driver/postscript_job.hpp"

#include <utility>

namespace monops::driver {

postscript::Placement default_placement(const pcx::Image& image, const Page&) {
  return postscript::place_image(image.width, image.height, postscript::ImageLayout{});
}

PostScriptJob::PostScriptJob(io::TextWriter& out, const postscript::JobSettings& settings,
                             postscript::PrologCopier& prolog, PlaceImage place)
    : job_(out, settings),
      prolog_(prolog),
      place_(std::move(place)),
      end_of_job_byte_(settings.end_of_job_byte) {}

io::Status PostScriptJob::place(const pcx::Image& image, const Page& page) {
  placed_ = place_(image, page);
  if (!placed_) return {io::StatusCode::kPageRefused};
  return {};
}

io::Status PostScriptJob::begin(const pcx::Pages& pages, const pcx::Image& first) {
  // The first page's box is the job's: placed already, unless the writer is handed pages by a
  // loop of its caller's own that places none.
  if (!placed_) {
    if (const io::Status status = place(first, page_of(pages, 0)); !status.ok()) return status;
  }
  return job_.begin(prolog_, postscript::document_of(pages, placed_->box, end_of_job_byte_));
}

io::Status PostScriptJob::page(io::ByteSource& input, const pcx::Image& image, const Page& page) {
  if (!placed_) {
    if (const io::Status status = place(image, page); !status.ok()) return status;
  }
  const postscript::Placement placement = std::move(*placed_);
  // Moving from an optional leaves it engaged, so without this reset the next page could pass the
  // check above with a spent placement.
  placed_.reset();
  return job_.page(input, image, placement);
}

void PostScriptJob::end(bool complete) {
  // After a failure the job's ending is left out, where PdfDocument ends its document either way.
  if (complete) job_.end();
}

}  // namespace monops::driver
