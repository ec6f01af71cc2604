// pcxtops: the CUPS filter from image/x-pcx and image/x-dcx to application/postscript.
//
//   pcxtops job-id user title copies options [file]
//
// Reads the PCX or DCX file (or, without one, standard input as it comes), sizes and places
// each image on a page of the queue (turned for landscape) as the job's options ask, and writes
// the same job monops writes, with LF line ends and no end-of-job byte (the backend ends the
// job), and its image data compressed unless the queue is Level 1 (monops-compress decides
// either way). Messages go to standard error as CUPS log lines. Status 0 after a complete job,
// 1 otherwise.

#include <memory>
#include <optional>

#include "filter/filter_run.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcxtops/job_layout.hpp"

namespace {

using namespace monops;

// The job monops writes, a page for each page of the file.
class PostScriptJob final : public filter::FilterOutput {
 public:
  PostScriptJob(io::TextWriter& out, const filter::PrintSettings& settings)
      : job_(out, postscript::JobSettings{settings.invert, false, settings.compress}) {}

  std::string_view companion_name() const override { return prolog_.name(); }

  std::string refusal(const filter::PlacedImage& placed) const override {
    return pcxtops::job_layout(placed).refusal;
  }
  io::Status begin(const pcx::Pages& pages, const filter::PlacedImage& first) override {
    return job_.begin(
        prolog_, postscript::document_of(pages, pcxtops::job_layout(first).layout->box, false));
  }
  io::Status page(io::ByteSource& input, const pcx::Image& image,
                  const filter::PlacedImage& placed) override {
    return job_.page(input, image, *pcxtops::job_layout(placed).layout);
  }
  // A job that failed is left as it stands: its end would tell the printer it is whole.
  void end(bool complete) override {
    if (complete) job_.end();
  }

 private:
  // The prolog compiled into the filter: it needs no file beside it, wherever it is copied.
  postscript::PrologCopier prolog_{postscript::Prolog::builtin()};
  postscript::PageJob job_;
};

}  // namespace

int main(int argc, char** argv) {
  return filter::run_filter(
      argc, argv,
      {"pcxtops", filter::page_turner, [](io::TextWriter& out, const filter::FilterJob& job) {
         return std::make_unique<PostScriptJob>(out, job.settings);
       }});
}
