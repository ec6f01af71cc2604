#pragma once

// What every monops CUPS filter does the same way, whatever document it writes:
//
//   filter job-id user title copies options [file]
//
// It checks its arguments, reads the job's settings (options and PPD), opens the file (or
// takes standard input as it comes), places each page of it on the queue's page, hands the
// pages to the filter's own document writer, and logs all of it framed "LEVEL: filter: text".
// Status 0 after a complete document, 1 otherwise.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "filter/placement.hpp"
#include "filter/print_settings.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"

namespace monops::filter {

// A filter's own part: the document it writes, page by page, on its standard output, and
// the numbers it writes each page's place in.
class FilterOutput {
 public:
  virtual ~FilterOutput() = default;
  // The name of a file the writer reads beside the job's, for its messages (none by default).
  virtual std::string_view companion_name() const { return {}; }
  // Why the writer cannot draw an image placed so (the end of a sentence, without a period),
  // though it has been placed; empty when it can.
  virtual std::string refusal(const PlacedImage& placed) const = 0;
  // The first page of `pages` has been read and placed (nothing was written before): the
  // document's start.
  virtual io::Status begin(const pcx::Pages& pages, const PlacedImage& first) = 0;
  // One page: `image`, whose header `input` has just been read, placed as `placed` says.
  virtual io::Status page(io::ByteSource& input, const pcx::Image& image,
                          const PlacedImage& placed) = 0;
  // After the last page (`complete`), or after a page that failed once begin() had been
  // called: what the writer leaves of the document then is its own choice.
  virtual void end(bool complete) = 0;
};

// What the filter has made of its arguments and environment before it reads the file.
struct FilterJob {
  std::string title;  // the job's title, made one line: messages name the job by it
  PrintSettings settings;
  Turner turner = Turner::kJob;
};

struct FilterProgram {
  std::string_view name;  // "pcxtops": its log's frame and its usage line
  // Who turns a landscape or upside-down page, from the chain's FINAL_CONTENT_TYPE (null
  // when the environment has none).
  std::function<Turner(const char* final_type)> turner;
  // The document writer for `job`, writing on `out` (plain LF line ends).
  std::function<std::unique_ptr<FilterOutput>(io::TextWriter& out, const FilterJob& job)> writer;
};

// The whole run of `program` on its arguments and environment: the process's exit status.
int run_filter(int argc, char** argv, const FilterProgram& program);

}  // namespace monops::filter
