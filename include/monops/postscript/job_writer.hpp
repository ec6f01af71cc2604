#pragma once

// The structure of a job: the prolog with the document's own comments, then each page (the
// definitions that place its image, its rows through a row encoder, the call that shows it),
// then the end. A job of one page is what the prolog's own comments already describe
// (`%%Pages: 1`, `%%Page: 1 1`): it comes out as the prolog has it, with only its bounding box
// set. A job of several pages has its page count set, each page's `%%Page:` and
// `%%PageBoundingBox:` comments written here, and a trailer, as the Document Structuring
// Conventions ask, so that page-handling tools can take it apart.

#include <cstdint>
#include <span>

#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/image_placement.hpp"
#include "monops/postscript/prolog.hpp"
#include "monops/postscript/row_encoder.hpp"

namespace monops::postscript {

// What the document's header says.
struct DocumentInfo {
  std::uint32_t pages = 1;
  BoundingBox box{};              // holds every page
  bool end_of_job_byte = true;    // end with 0x04, for a printer on a serial line
  // The pages' own comments and a trailer even for one page (a document of pages, such as a
  // DCX file, whatever its count); a job of several pages always has them.
  bool page_comments = false;
  // The box is not known before the pages are: the header says "(atend)" and the trailer
  // gives the box that holds every page written (`box` is not used).
  bool box_at_end = false;
  // The PostScript language level the pages need: 2 for image data that the printer decodes
  // (filtered_encoder.hpp); the prolog's own says 1.
  int language_level = 1;
};

// "%%BoundingBox: left bottom right top" and a line feed, as the prolog's line is rewritten.
std::string bounding_box_line(const BoundingBox& box);

class JobWriter {
 public:
  // Writes to `out`, each page's rows through `encoder`.
  JobWriter(io::TextWriter& out, RowEncoder& encoder) : out_(out), encoder_(&encoder) {}
  // The encoder of the pages begun from now on.
  void set_encoder(RowEncoder& encoder) { encoder_ = &encoder; }

  // Copies the prolog with the document's comments: its statuses (nothing else is written
  // after a failure).
  io::Status begin_document(PrologCopier& prolog, const DocumentInfo& document);
  // The next page's comments, the definitions for `image` placed by `placement`, and the
  // placement's setup and turn if it has them. A turn is written after a save kept as
  // mo_page, which the prolog's showit restores once the page's own state (scaleit's) is
  // restored, before showpage: every page leaves the graphics state as it found it.
  void begin_page(const pcx::Image& image, const Placement& placement);
  // The page's next row (row_bytes bytes of it, already read the way the job draws them).
  void row(std::span<const std::uint8_t> bytes) { encoder_->row(bytes); }
  // After the page's last row: the call that prints it.
  void end_page();
  // After the last page: the trailer of a multi-page job, and the end-of-job byte.
  void end_document();

 private:
  bool multi_page() const { return document_.pages > 1 || document_.page_comments; }

  io::TextWriter& out_;
  RowEncoder* encoder_;
  DocumentInfo document_;
  std::uint32_t page_ = 0;  // pages begun
  BoundingBox pages_box_{};  // holds every page begun
};

}  // namespace monops::postscript
