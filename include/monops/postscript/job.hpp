#pragma once

// The job of one opened PCX image: the prolog, the page placed as the front end decided, its
// rows decoded from the byte source and drawn as hexadecimal data (or compressed data). The front
// end has opened and checked the image (pcx/image.hpp) and placed it; this writes, and reports how
// it ended.

#include <cstddef>
#include <memory>
#include <string>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"
#include "monops/postscript/image_placement.hpp"
#include "monops/postscript/hex_encoder.hpp"
#include "monops/postscript/job_writer.hpp"
#include "monops/postscript/prolog.hpp"

namespace monops::postscript {

struct JobSettings {
  bool invert = false;          // complement the image's bits (after the palette's reading)
  bool end_of_job_byte = true;  // end with 0x04, for a printer on a serial line
  // Image data a Level 2 printer decodes (Group 4 or run-length) wherever it makes the job
  // smaller than hexadecimal data would; otherwise, and when false, hexadecimal data.
  bool compress = false;
  // The pass that chooses compressed data codes a page each way at once and keeps each coding
  // until the choice: up to `spill_memory` bytes of it in memory, the rest in a temporary file
  // in `spill_directory` (empty: $TMPDIR, or /tmp), which has no name and goes with the page.
  std::size_t spill_memory = io::kSpillMemory;
  std::string spill_directory{};
  // Each coding on a thread of its own while the rows are decoded; false: all on the caller's.
  bool coder_threads = true;
};

// Decodes the rows of `image` from `input` (standing at its first row) and hands each to
// `job`, read the way the job draws them: bit 1 white, unless the palette says otherwise, and
// `invert` turns whichever reading over. kShortRow or kZeroLengthLine at the first row that
// fails, with its number and the height; the rows before it have been handed on.
io::Status write_rows(io::ByteSource& input, const pcx::Image& image, bool invert,
                      RowEncoder& rows);

// The document of `pages`, the first page's box in its header: a PCX file's one page makes the
// job the prolog describes; a DCX file's pages make a document of pages whose box comes at its
// end.
inline DocumentInfo document_of(const pcx::Pages& pages, const BoundingBox& first_box,
                                bool end_of_job_byte) {
  DocumentInfo document{static_cast<std::uint32_t>(pages.count()), first_box, end_of_job_byte};
  document.page_comments = document.box_at_end = pages.dcx();
  return document;
}

// A job written page by page, as the front end opens and places each one: the document, then
// its pages (each image's rows decoded from the byte source and drawn), then the end. Which
// encoder draws a page's rows is chosen here, for every front end.
class PageJob {
 public:
  PageJob(io::TextWriter& out, const JobSettings& settings)
      : out_(out), settings_(settings), hex_(out), writer_(out, hex_) {}

  // The prolog with the document's comments: its statuses. A job whose pages may carry
  // compressed data says LanguageLevel 2.
  io::Status begin(PrologCopier& prolog, DocumentInfo document) {
    if (settings_.compress) document.language_level = 2;
    return writer_.begin_document(prolog, document);
  }
  // One whole page of `image`, whose header `input` has just been read: write_rows' statuses
  // (the page is then left unfinished), or kTempFileFailed. With settings.compress, the page's
  // data are the smallest of Group 4, run-length and hexadecimal data.
  io::Status page(io::ByteSource& input, const pcx::Image& image, const Placement& placement);
  // After the last page.
  void end() { writer_.end_document(); }

 private:
  // The page with its rows coded by `encoder` as they are read.
  io::Status write_page(io::ByteSource& input, const pcx::Image& image,
                        const Placement& placement, RowEncoder& encoder);

  io::TextWriter& out_;
  JobSettings settings_;
  HexRowEncoder hex_;
  std::unique_ptr<RowEncoder> page_encoder_;  // the page's compressed data, if any
  JobWriter writer_;
};

// The whole one-page job on `out`, through `prolog`. The prolog's statuses (nothing of the job
// written but the pieces before a read error), or write_rows'; `out` is left open and unflushed
// (a failed write shows when the caller closes it).
io::Status write_job(io::ByteSource& input, const pcx::Image& image, const Placement& placement,
                     const JobSettings& settings, PrologCopier& prolog, io::TextWriter& out);

}  // namespace monops::postscript
