#pragma once

// A PDF document written page by page, in one pass: each page is one opened PCX image, its
// rows decoded from the byte source and stored as one image XObject (the smallest of Group 4,
// run-length, zlib and the raw bits), drawn by one `cm` and `Do`. Objects go out in order with their byte offsets counted for the cross-reference table; nothing is ever
// sought back in the output, so it can be a pipe. Memory stays the same whatever the size of
// the images; per page the writer keeps a few numbers (its objects' offsets).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"

namespace monops::pdf {

// A length in millionths of a point (1/72 inch): the document's numbers, written with up to
// six decimals, exactly as given.
using MicroPoints = std::int64_t;
inline constexpr MicroPoints kPoint = 1'000'000;

// `points` rounded to the nearest millionth.
MicroPoints micro_points(double points);

// What the document's information dictionary says, and with `pdfa` its XMP metadata too.
struct DocumentInfo {
  // A name (a file's), any bytes, written as a PDF text string no name can break (printable
  // ASCII as it is, anything else as UTF-16BE, a byte that is no UTF-8 taken as Latin-1); with
  // `title_is_text`, text as the author's below. Left out when empty.
  std::string title;
  std::string producer;  // "monops 1.0.0"; left out when empty
  // Seconds since 1970-01-01 00:00 UTC: the /CreationDate, when given (years 0 to 9999), and
  // with `pdfa` the /ModDate too.
  std::optional<std::int64_t> creation_time;
  // Text, UTF-8 (is_utf8() tells; a byte that is no UTF-8 is taken as Latin-1): written as a
  // PDF text string, in PDFDocEncoding where every character has a code there, else UTF-16BE.
  // Each left out when empty.
  std::string author = {};
  std::string subject = {};
  std::string keywords = {};
  bool title_is_text = false;
  // A PDF/A-2b document (ISO 19005-2, level B): PDF 1.7, the metadata in XMP as well, a gray
  // output intent of the program's own ICC profile, and a trailer /ID of the file's MD5. Where
  // XML cannot hold a character of a text (a control but tab, line feed, carriage return),
  // both say U+FFFD in its place.
  bool pdfa = false;
};

// Whether `text` is well-formed UTF-8 (no sequence cut short or overlong, no surrogate, nothing
// beyond U+10FFFF).
bool is_utf8(std::string_view text);

// The most bytes a string may hold in a PDF/A document; and how many the text string of
// `text` (UTF-8, as DocumentInfo's author) holds, a PDF/A document's characters replaced.
inline constexpr std::size_t kPdfaStringBytes = 32767;
std::size_t pdfa_text_bytes(std::string_view text);

// Where the image's unit square lands on the page: the matrix [a b c d e f] of its `cm`, in
// points. An image of W x H pixels fills the unit square, its first row at the top, so
// [w 0 0 h x y] draws it upright w points wide and h high, its lower left corner at (x, y); a
// negative w or h mirrors it.
struct Matrix {
  MicroPoints a = kPoint, b = 0, c = 0, d = kPoint, e = 0, f = 0;
  bool operator==(const Matrix&) const = default;
};

// PDF's smallest page side: 3 points.
inline constexpr MicroPoints kMinPageSide = 3 * kPoint;

// One page: its /MediaBox [0 0 width height] (sides below kMinPageSide are raised to it) and
// where the image is drawn on it (anywhere: what falls outside is cut).
struct PageGeometry {
  MicroPoints width = 0;
  MicroPoints height = 0;
  Matrix image;
  bool operator==(const PageGeometry&) const = default;
};

class ObjectWriter;
class PageData;

// How a page's rows are read.
struct PageSettings {
  bool invert = false;  // complement the image (after the palette's reading)
};

// A page's image data read and chosen ahead of writing, on any thread: pages of a file that can
// be read in several places at once (a DCX file's pages, each through a source of its own) are
// read side by side and written in order. Holds the page's chosen data (its first
// io::kSpillMemory bytes in memory, the rest in a temporary file) until it is written.
class PreparedPage {
 public:
  PreparedPage();
  ~PreparedPage();
  PreparedPage(const PreparedPage&) = delete;
  PreparedPage& operator=(const PreparedPage&) = delete;

  // Reads the rows of `image` from `input` (standing at its first row), as
  // DocumentWriter::page() does: its statuses. Once; `input` is read no more after it.
  io::Status read(io::ByteSource& input, const pcx::Image& image,
                  const PageSettings& settings = {});

 private:
  friend class DocumentWriter;
  std::unique_ptr<PageData> data_;
  pcx::Image image_;
  io::Status status_;
};

// The largest byte offset at which the document's cross-reference table (ten digits an
// offset) can place an object: a document ends before a page whose objects, or the page tree
// after them, would start beyond it.
inline constexpr std::uint64_t kLargestOffset = 9'999'999'999;

class DocumentWriter {
 public:
  // Writes the document's bytes to `out` exactly as given (put_untranslated: a PDF is binary,
  // no line end is changed whatever `out` does with text). `out` is left open and unflushed; a
  // failed write shows when the caller closes it. `largest_offset` is kLargestOffset but in
  // tests, which reach it with small documents.
  explicit DocumentWriter(io::TextWriter& out, std::uint64_t largest_offset = kLargestOffset);
  ~DocumentWriter();
  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;

  // The header, the catalogue and the information dictionary (with `info.pdfa`, the XMP
  // metadata and the output intent's profile too). Once, first.
  void begin(const DocumentInfo& info);

  // One page of `image`, whose header `input` has just been read (it stands at the first
  // row), placed by `geometry`. The rows are read as a PostScript job reads them
  // (io::StatusCode::kShortRow or kZeroLengthLine at the first row that fails, with its
  // number and the height). A failed page is still written, whole: the rows read before the
  // failure, and white below them, so that the document stays valid once end() is called.
  // A page's data is measured before it is written, each form in a temporary file beyond its
  // first io::kSpillMemory bytes: io::StatusCode::kTempFileFailed when no form could be kept
  // (the files could not be made or written) or the chosen one cannot be read back
  // (the page is then left out, or its data written as zeros, and the document stays valid).
  // io::StatusCode::kDocumentTooLarge, the page left out and the document still valid, when
  // the page would take the document's objects past the largest offset (and for every page
  // after it).
  io::Status page(io::ByteSource& input, const pcx::Image& image, const PageGeometry& geometry,
                  const PageSettings& settings = {});
  // The same for a page read ahead: its status (a page whose data could not be kept is left
  // out). In a PDF/A document a page larger than 14400 points a side (200 inches), the most
  // PDF/A allows, counts in units of several points (/UserUnit), so that it keeps its size.
  io::Status page(const PreparedPage& prepared, const PageGeometry& geometry);

  // The page tree, the cross-reference table and the trailer (with PDF/A, its /ID the MD5 of
  // every byte before it), after the last page. A document of no page is still a valid
  // document (of no page).
  void end();

  // The pages written so far.
  std::size_t pages() const { return page_objects_.size(); }

 private:
  std::unique_ptr<ObjectWriter> out_;
  std::uint64_t largest_offset_;
  bool ended_ = false;  // a page was left out for the largest offset
  std::vector<std::uint32_t> page_objects_;  // each page's object number, for the page tree
  bool pdfa_ = false;                        // a PDF/A document: its limits kept
};

}  // namespace monops::pdf
