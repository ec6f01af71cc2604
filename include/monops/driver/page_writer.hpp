#pragma once

// What the pages of a source go to: a PostScript job, a PDF document (postscript_job.hpp,
// pdf_document.hpp), or a writer of the caller's own. The driver (driver.hpp) opens each page,
// has it placed and hands it here; a writer only places and writes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"

namespace monops::driver {

// The dpi of a DCX page whose file states none: the fax resolution DCX files mostly hold.
inline constexpr std::int16_t kFaxDpi = 200;

// Which page of its source a page is.
struct Page {
  std::size_t index = 0;  // from 0, in table order
  std::size_t count = 1;  // the pages of its source
  bool dcx = false;       // a page of a DCX file

  // The dpi taken for this page where its file states none: kFaxDpi for a DCX page, else
  // `otherwise` (the front end's own, whole or not).
  template <typename Dpi>
  Dpi unstated_dpi(Dpi otherwise) const {
    return dcx ? static_cast<Dpi>(kFaxDpi) : otherwise;
  }
};

// Page `index` of `pages`.
inline Page page_of(const pcx::Pages& pages, std::size_t index) {
  return {index, pages.count(), pages.dcx()};
}

// A page read before its turn to be written (on a thread of its own, through a reader of its
// own of the input), held until then.
class HeldPage {
 public:
  virtual ~HeldPage() = default;
  // False when what the page needs could not be kept (no temporary file while other pages
  // held theirs): nothing of it is written, and the driver reads it again in its turn.
  virtual bool kept() const = 0;
};

class PageWriter {
 public:
  virtual ~PageWriter() = default;

  // Before each page, in its turn (the first page's before begin()), its header read and
  // checked: where `image` goes, for the page() or write_held() that follows. A failure
  // (kPageRefused: the page has no place the writer can draw) ends the source there with
  // nothing of the page written; the driver names the page of a DCX file. The library's
  // writers place a page in begin(), page() or write_held() themselves when it was not placed
  // (a writer of the caller's own that hands its pages on and not this).
  virtual io::Status place(const pcx::Image& image, const Page& page);

  // Once, at the first page of the first source whose first page opens (its header read and
  // checked, `input` at its first row) and is placed, before anything is written: begins the
  // output. A failure (the job's prolog unreadable) ends the run with nothing of the page
  // written.
  virtual io::Status begin(const pcx::Pages& pages, const pcx::Image& first) = 0;
  // One page of `image`, placed, `input` standing at its first row: how it went (the driver
  // names the page of a DCX file).
  virtual io::Status page(io::ByteSource& input, const pcx::Image& image, const Page& page) = 0;
  // Once, after the last page, when begin() succeeded; `complete` unless a page failed.
  virtual void end(bool complete) = 0;

  // Whether pages can be read ahead of their turn (hold()), side by side.
  virtual bool holds_pages() const { return false; }
  // Reads page `image` from `input` (its own reader, at the first row) for write_held() in its
  // turn: on any thread, several at once. Only when holds_pages().
  virtual std::unique_ptr<HeldPage> hold(io::ByteSource& input, const pcx::Image& image) const;
  // Writes a page held, kept(), in its turn, placed: as page() would have.
  virtual io::Status write_held(HeldPage& held, const pcx::Image& image, const Page& page);
};

}  // namespace monops::driver
