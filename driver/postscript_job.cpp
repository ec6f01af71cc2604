#include "monops/driver/postscript_job.hpp"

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

io::Status PostScriptJob::begin(const pcx::Pages& pages, const pcx::Image& first) {
  first_ = place_(first, page_of(pages, 0));
  return job_.begin(prolog_, postscript::document_of(pages, first_->box, end_of_job_byte_));
}

io::Status PostScriptJob::page(io::ByteSource& input, const pcx::Image& image, const Page& page) {
  if (first_) {  // the first page, placed already
    const postscript::Placement placement = *first_;
    first_.reset();
    return job_.page(input, image, placement);
  }
  return job_.page(input, image, place_(image, page));
}

void PostScriptJob::end(bool complete) {
  if (complete) job_.end();
}

}  // namespace monops::driver
