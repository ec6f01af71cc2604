#pragma once

// The command line's PDF documents: each page at the image's real size, scaled and given
// margins by the options.

#include "cli/options.hpp"
#include "monops/driver/driver.hpp"
#include "monops/driver/page_writer.hpp"
#include "monops/driver/pdf_document.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pdf/document.hpp"

namespace monops::cli {

// The page of `image` by `options`: the image at its real size, W x 72 / dpi by H x 72 / dpi
// points (the file's dpi where it states them, else the fax dpi for a DCX page, else -r, 0
// taken as 72 and a negative one mirroring the image), times the scales (-s, -w, -h, percent, a
// negative one mirroring it in its place), with -x and -y white margins at the left and the
// bottom (driver::real_size). With --page-size, that drawing laid on the page given, centred,
// fitted and turned by the page options (driver::fitted), -x and -y playing no part. -a has no
// effect.
pdf::PageGeometry page_geometry(const pcx::Image& image, const OptionRecord& options,
                                const driver::Page& page);

// The document of the PCX or DCX file open as `input`, read from where it stands, on `out`:
// a page per image, in table order (driver::Driver::add, whose pages a DCX file that can be
// read again has read ahead). Nothing is written when the file is refused before its first
// page's rows (not PCX, a bad DCX table, a first page refused). A page that fails once its rows
// have begun ends the document there: the pages before it, the failed page white below its
// last good row, and the failure's status.
//
// With ReadAhead::kNo the pages are read in order on the caller's thread: where the caller
// already converts several files side by side, a thread each.
enum class ReadAhead { kYes, kNo };
io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out,
                          ReadAhead ahead = ReadAhead::kYes);

// A document of the pages of several inputs, one after another (driver::Driver::add): begun
// with the first page of the first input that gives one, so that while none has, nothing is
// written.
class OpenDocument {
 public:
  OpenDocument(io::TextWriter& out, pdf::DocumentInfo info, const OptionRecord& options);
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

  // The pages of `input`, read from where it stands, as write_document() writes them; a page
  // that fails ends the input there, with its status.
  io::Status add(io::ByteSource& input);
  // Ends the document, when one was begun: after the last input, or the first that failed.
  void end();
  // The pages written so far.
  std::size_t pages() const { return document_.pages(); }

 private:
  driver::PdfDocument document_;
  driver::Driver driver_;
};

}  // namespace monops::cli
