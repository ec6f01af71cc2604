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
#include "monops/driver/postscript_job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcxtops/job_layout.hpp"

int main(int argc, char** argv) {
  using namespace monops;
  // The prolog compiled into the filter: it needs no file beside it, wherever it is copied.
  postscript::PrologCopier prolog{postscript::Prolog::builtin()};
  // The job monops writes, a page for each page of the file. A job that failed is left as it
  // stands: its end would tell the printer it is whole.
  const auto job_writer = [&prolog](io::TextWriter& out, const filter::FilterJob& job,
                                    filter::PlaceFilterPage place) {
    return std::make_unique<driver::PostScriptJob>(
        out, postscript::JobSettings{job.settings.invert, false, job.settings.compress}, prolog,
        [place = std::move(place)](const pcx::Image& image, const driver::Page& page)
            -> std::optional<postscript::Placement> {
          const std::optional<filter::PlacedImage> placed = place(image, page);
          if (!placed) return std::nullopt;
          return pcxtops::job_layout(*placed).layout;
        });
  };
  return filter::run_filter(
      argc, argv,
      {"pcxtops", filter::page_turner,
       [](const filter::PlacedImage& placed) { return pcxtops::job_layout(placed).refusal; },
       prolog.name(), job_writer});
}
