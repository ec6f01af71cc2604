#pragma once

// What every monops CUPS filter does the same way, whatever document it writes:
//
//   filter job-id user title copies options [file]
//
// It checks its arguments, reads the job's settings (options and PPD), opens the file (or
// takes standard input as it comes), and runs the page driver (driver::Driver) over it into the
// filter's own page writer, a PostScript job or a PDF document: each page placed on the queue's
// page as the job asks, the place logged, all of it framed "LEVEL: filter: text". Status 0
// after a complete document, 1 otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "filter/placement.hpp"
#include "filter/print_settings.hpp"
#include "monops/driver/page_writer.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"

namespace monops::filter {

// What the filter has made of its arguments and environment before it reads the file.
struct FilterJob {
  std::string title;  // the job's title, made one line: messages name the job by it
  PrintSettings settings;
  Turner turner = Turner::kJob;
};

// Where page `page` of the file, `image`, goes as the job asks, its place logged; none when it
// cannot be printed (no pixels, or no place the writer can say), why kept for the message. A
// filter's writer places each page by it, in the page's turn.
using PlaceFilterPage =
    std::function<std::optional<PlacedImage>(const pcx::Image& image, const driver::Page& page)>;

struct FilterProgram {
  std::string_view name;  // "pcxtops": its log's frame and its usage line
  // Who turns a landscape or upside-down page, from the chain's FINAL_CONTENT_TYPE (null
  // when the environment has none).
  std::function<Turner(const char* final_type)> turner;
  // Why the writer cannot draw an image placed so (the end of a sentence, without a period),
  // though it has been placed; empty when it can.
  std::function<std::string(const PlacedImage& placed)> refusal;
  // The name of a file the writer reads beside the job's, for its messages (none when empty).
  std::string_view companion_name;
  // The page writer for `job`, writing on `out` (plain LF line ends), each page placed by
  // `place`.
  std::function<std::unique_ptr<driver::PageWriter>(io::TextWriter& out, const FilterJob& job,
                                                    PlaceFilterPage place)>
      writer;
};

// The whole run of `program` on its arguments and environment: the process's exit status.
int run_filter(int argc, char** argv, const FilterProgram& program);

}  // namespace monops::filter
