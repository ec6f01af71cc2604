#pragma once

// The module's conversions, each a run of the library's page driver (driver/) on inputs, with the
// program's own defaults and rules: a PostScript job as `monops` writes it, a PDF document as
// `monops --pdf` writes it; and a file's pages decoded as a job decodes them. Nothing here knows
// Python or holds its lock: the bindings let it go around these calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/pages.hpp"
#include "monops/pdf/page_fit.hpp"
#include "python/input.hpp"

namespace monops::python {

// The command line's options of a job, with its defaults.
struct JobOptions {
  std::int16_t x = 0;             // -x, points
  std::int16_t y = 0;             // -y
  std::int16_t scale = 100;       // -s, percent
  std::int16_t width = 100;       // -w
  std::int16_t height = 100;      // -h
  std::int16_t resolution = 300;  // -r, the printer's dots per inch
  bool auto_scale = false;        // -a
  bool invert = false;            // -i
  bool compress = false;          // --compress
};

// The job of `input` on `out` (its lines ended CR LF, as the program's output), through the
// prolog built into the library: every page of a PCX or DCX file, placed by `options`.
io::Status write_job(const Input& input, const JobOptions& options, io::TextWriter& out);

struct DocumentOptions {
  std::optional<std::string> title;  // --title (text, UTF-8; empty: none), else the first input's
  std::string author;                // --author, --subject, --keywords (text, UTF-8; empty: none)
  std::string subject;
  std::string keywords;
  bool pdfa = false;  // --pdfa: a PDF/A-2b document
  // --page-size (with --fit, --margin, --no-rotate): each page of this size, the image fitted
  // on it; none: each page the image's real size.
  std::optional<pdf::FitLayout> page;
  bool invert = false;  // -i
};

// How a document ended: its status, and the input it names (an index into the inputs).
struct DocumentResult {
  io::Status status;
  std::size_t input = 0;
};

// One document of every page of `inputs` in turn on `out`, as `monops --pdf` writes one input's:
// its producer the program's, its date SOURCE_DATE_EPOCH's when set. Nothing is written when the
// first input is refused before its first page's rows; an input that fails later ends the
// document there, valid (the pages before it, a failed page white below its last good row).
DocumentResult write_document(std::span<const Input> inputs, const DocumentOptions& options,
                              io::TextWriter& out);

// One page's rows, decoded as a job decodes them: a set bit white (the palette and -i applied),
// row_bytes bytes a row, the leftmost pixel in the high bit, one buffer for the page.
struct Page {
  std::uint32_t number = 0;  // from 1
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  // The resolution the document gives the page: the file's, else 200 for a DCX page (a fax's),
  // else 300.
  std::uint16_t x_dpi = 0;
  std::uint16_t y_dpi = 0;
  std::uint16_t row_bytes = 0;
  std::unique_ptr<std::uint8_t[]> rows;  // height x row_bytes
};

// The pages of one input, decoded one at a time as they are asked for.
class PageReader {
 public:
  explicit PageReader(Input input) : input_(std::move(input)) {}

  // Decodes the next page into `page`: false after the last one (or once one failed). A failed
  // page's status names it and its row.
  bool next(Page& page, io::Status& status);
  const Input& input() const { return input_; }

 private:
  Input input_;
  std::unique_ptr<io::ByteSource> source_;
  pcx::Pages pages_;
  std::size_t next_ = 0;
  bool done_ = false;
};

}  // namespace monops::python
