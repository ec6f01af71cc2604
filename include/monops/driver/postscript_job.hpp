#pragma once

// Pages written as a PostScript job: a PCX file's one page makes the job the prolog describes,
// its box in the header; a DCX file's pages make a document of pages whose box comes at its
// end (postscript::document_of). The job is one source's: its comments count that source's
// pages.

#include <functional>
#include <optional>

#include "monops/driver/page_writer.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/image_placement.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"

namespace monops::driver {

// Where a page's image lands on its sheet; none when it cannot be drawn anywhere the job can
// say (io::StatusCode::kPageRefused: the caller keeps why).
using PlaceImage =
    std::function<std::optional<postscript::Placement>(const pcx::Image&, const Page&)>;

// The placement a job gets without options (postscript::place_image with a default layout).
postscript::Placement default_placement(const pcx::Image& image, const Page& page);

class PostScriptJob final : public PageWriter {
 public:
  // The job on `out` through `prolog` (both outlive the writer), each page placed by `place`.
  PostScriptJob(io::TextWriter& out, const postscript::JobSettings& settings,
                postscript::PrologCopier& prolog, PlaceImage place = default_placement);

  io::Status place(const pcx::Image& image, const Page& page) override;
  io::Status begin(const pcx::Pages& pages, const pcx::Image& first) override;
  io::Status page(io::ByteSource& input, const pcx::Image& image, const Page& page) override;
  // The job's end only after its last page: a failed page leaves the job unfinished.
  void end(bool complete) override;

 private:
  postscript::PageJob job_;
  postscript::PrologCopier& prolog_;
  PlaceImage place_;
  bool end_of_job_byte_;
  std::optional<postscript::Placement> placed_;  // the next page's, from place()
};

}  // namespace monops::driver
