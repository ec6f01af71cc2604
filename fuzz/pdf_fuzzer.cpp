// The command line's PDF documents over arbitrary PCX and DCX bytes and options, or over
// random bitmaps made into PCX files:
//
//   PCX or DCX bytes | x y scx scy scg res (six 16-bit little-endian values)
//                    | flags (bit 0 invert, bit 1 the body is a bitmap: width and height
//                      bytes, then its rows, made a PCX file here, bit 3 a PDF/A document
//                      titled by the body's first 16 bytes, whatever they are)
//
// Inputs shorter than the trailer are PCX or DCX bytes with the default options. Each runs
// read whole (as a file is) and a few bytes at a time (as a pipe is), beside the PostScript job
// of the same bytes and options: the status is the job's; a run the job refuses before
// anything is written writes no document either, any other leaves a document that a plain
// reader takes apart (every offset of the cross-reference table right, every stream its
// /Length), of the pages the job began; each page's image decodes (libtiff for Group 4, zlib,
// a run-length decoder) to the rows a plain decoder reads from the file, white below a row
// that failed; no page's data exceed its raw bits; a file and a pipe give the same document.
// A PDF/A document is all that and PDF 1.7, its XMP stream on the catalogue, its trailer's /ID
// two equal strings of 16 bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "check.hpp"
#include "dcx_table.hpp"
#include "options_tail.hpp"
#include "cli/convert.hpp"
#include "cli/document.hpp"
#include "cli/options.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pdf/document.hpp"
#include "monops/postscript/prolog.hpp"
#include "tests/support/pdf_image.hpp"

namespace {

using monops::fuzz::le16_at;
using monops::fuzz::require;
namespace io = monops::io;
namespace ps = monops::postscript;
namespace cli = monops::cli;
namespace test = monops::test;
using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kTrailer = 13;

struct Input {
  std::vector<std::uint8_t> file;
  cli::OptionRecord options;
  monops::pdf::DocumentInfo info;
};

// A PCX file of a `width` x `height` bitmap of `bits` (repeated as needed), run-length coded
// when `coded`.
std::vector<std::uint8_t> bitmap_pcx(std::uint16_t width, std::uint16_t height, Bytes bits,
                                     bool coded) {
  std::vector<std::uint8_t> file(128, 0);
  file[0] = 0x0A, file[1] = 5, file[2] = coded ? 1 : 0, file[3] = 1;
  const auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<std::uint8_t>(v), file[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  const std::size_t row_bytes = (width + 7u) / 8;
  put16(8, width - 1u), put16(10, height - 1u), put16(12, 200), put16(14, 200);
  file[65] = 1;
  put16(66, static_cast<std::uint32_t>(row_bytes));
  for (std::size_t i = 0; i < row_bytes * height; ++i) {
    const std::uint8_t b = bits.empty() ? 0xFF : bits[i % bits.size()];
    if (coded && b >= 0xC0) file.push_back(0xC1);
    file.push_back(b);
  }
  return file;
}

Input split(Bytes data) {
  Input in;
  if (data.size() < kTrailer) {
    in.file.assign(data.begin(), data.end());
    return in;
  }
  const Bytes trailer = data.last(kTrailer);
  const Bytes body = data.first(data.size() - kTrailer);
  monops::fuzz::read_placement(trailer, in.options);
  const std::uint8_t flags = trailer[monops::fuzz::kPlacementBytes];
  in.options.invert = flags & 1;
  if ((flags & 8) != 0) {
    in.info.pdfa = true;
    in.info.title.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(
                                                          std::min<std::size_t>(body.size(), 16)));
  }
  if ((flags & 2) != 0 && body.size() >= 2) {
    const auto width = static_cast<std::uint16_t>(1 + body[0] % 200);
    const auto height = static_cast<std::uint16_t>(1 + body[1] % 200);
    in.file = bitmap_pcx(width, height, body.subspan(2), (flags & 4) != 0);
  } else {
    in.file.assign(body.begin(), body.end());
  }
  return in;
}

struct Run {
  io::Status status;
  std::string out;
};

Run job(Bytes file, bool pipe, const cli::OptionRecord& options) {
  io::ByteSource input =
      pipe ? io::ByteSource(file, monops::fuzz::block_size(file)) : io::ByteSource(file);
  io::StringSink sink, report_sink;
  io::TextWriter out(sink), report(report_sink);
  ps::PrologCopier prolog(ps::Prolog::builtin());
  Run run{cli::convert(input, options, prolog, out, report), {}};
  require(out.flush() && report.flush(), "memory sinks take every byte");
  run.out = std::move(sink.text);
  return run;
}

Run document(Bytes file, bool pipe, const cli::OptionRecord& options,
             const monops::pdf::DocumentInfo& info) {
  io::ByteSource input =
      pipe ? io::ByteSource(file, monops::fuzz::block_size(file)) : io::ByteSource(file);
  io::StringSink sink;
  io::TextWriter out(sink);
  Run run{cli::write_document(input, options, info, out), {}};
  require(out.flush(), "memory sinks take every byte");
  run.out = std::move(sink.text);
  return run;
}

bool same_status(const io::Status& a, const io::Status& b) {
  return a.code == b.code && a.row == b.row && a.height == b.height && a.page == b.page &&
         a.pages == b.pages && a.width == b.width && a.bytes_per_line == b.bytes_per_line &&
         a.offset == b.offset && a.at == b.at;
}

// The rows of the image whose PCX file starts at `start` in `file` and ends at `end`, as a page
// draws them: decoded plainly, bit 1 white unless the palette puts white first, `invert`
// turning that over, white below a row that fails.
std::vector<std::uint8_t> plain_rows(Bytes file, std::size_t start, std::size_t end, bool invert) {
  const Bytes h = file.subspan(start, 128);
  const std::uint16_t width = static_cast<std::uint16_t>(le16_at(h, 8) - le16_at(h, 4) + 1);
  const std::uint16_t height = static_cast<std::uint16_t>(le16_at(h, 10) - le16_at(h, 6) + 1);
  const std::size_t row_bytes = (width + 7u) / 8;
  const std::size_t length = le16_at(h, 66);
  const bool white_first =
      (h[1] == 2 || h[1] == 4 || h[1] == 5) && h[16] + h[17] + h[18] > h[19] + h[20] + h[21];
  const bool complement = invert != white_first;
  std::vector<std::uint8_t> rows(row_bytes * height, 0xFF);
  monops::fuzz::ReferenceDecoder decoder(file.first(end), start + 128, length, h[2] == 0);
  std::vector<std::uint8_t> line(length);
  for (std::size_t y = 0; y < height && decoder.next(line); ++y) {
    for (std::size_t i = 0; i < row_bytes; ++i) {
      rows[y * row_bytes + i] = complement ? static_cast<std::uint8_t>(~line[i]) : line[i];
    }
  }
  return rows;
}

// The rows an image XObject holds, through its filter, which are no more than its raw bits.
std::vector<std::uint8_t> stored_rows(const test::PdfObject& image, std::uint32_t width,
                                      std::uint32_t height) {
  require(image.stream && image.stream->size() <= (width + 7u) / 8 * height,
          "no page's data exceed its raw bits");
  std::string error;
  auto rows = test::image_rows(image, error);
  if (!rows) std::fprintf(stderr, "%s\n", error.c_str());
  require(rows.has_value(), "the image's data decode through its filter, to their end");
  return *rows;
}

bool same_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                 std::uint32_t width) {
  if (a.size() != b.size()) return false;
  const std::size_t row_bytes = (width + 7u) / 8;
  const auto last_mask = static_cast<std::uint8_t>(0xFF00u >> (width % 8 == 0 ? 8 : width % 8));
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint8_t mask = (i + 1) % row_bytes == 0 ? last_mask : 0xFF;
    if (((a[i] ^ b[i]) & mask) != 0) return false;
  }
  return true;
}

// The document `pdf` of `file`, `pages` of it written: parsed, each page's rows checked.
void check_document(const std::string& pdf, Bytes file, std::size_t pages,
                    const cli::OptionRecord& options, bool pdfa) {
  std::string error;
  const auto doc = test::read_pdf(pdf, error);
  if (!doc) std::fprintf(stderr, "%s\n", error.c_str());
  require(doc.has_value(), "the document parses, every offset right");
  if (pdfa) {
    require(doc->header == "%PDF-1.7", "a PDF/A document is PDF 1.7");
    const auto id = test::dict_value(doc->trailer, "ID");
    require(id && id->size() == 71 && id->substr(1, 34) == id->substr(36, 34),
            "a PDF/A document's /ID is two equal strings of 16 bytes");
    const auto catalog = test::reference_to(test::dict_value(doc->trailer, "Root").value_or(""));
    const auto metadata = test::reference_to(
        test::dict_value(doc->objects.at(*catalog).value, "Metadata").value_or(""));
    require(metadata && doc->objects.count(*metadata) != 0 &&
                doc->objects.at(*metadata).stream.has_value(),
            "a PDF/A document's XMP stream is on its catalogue");
  }
  require(doc->pages.size() == pages, "the document holds the pages the job began");
  const bool dcx = monops::fuzz::is_dcx(file);
  const std::vector<std::uint32_t> offsets =
      dcx ? monops::fuzz::model_dcx_table(file).offsets : std::vector<std::uint32_t>{};
  for (std::size_t i = 0; i < pages; ++i) {
    const std::uint32_t start = dcx ? offsets[i] : 0;
    const std::size_t end = dcx ? monops::fuzz::dcx_page_end(file, offsets, start) : file.size();
    const Bytes h = file.subspan(start, 128);
    const std::uint16_t width = static_cast<std::uint16_t>(le16_at(h, 8) - le16_at(h, 4) + 1);
    const std::uint16_t height = static_cast<std::uint16_t>(le16_at(h, 10) - le16_at(h, 6) + 1);
    const std::string& page = doc->page(i).value;
    const auto resources = test::dict_value(page, "Resources");
    const auto xobjects = resources ? test::dict_value(*resources, "XObject") : std::nullopt;
    const auto ref = xobjects ? test::dict_value(*xobjects, "Im0") : std::nullopt;
    if (!ref) continue;  // nothing drawn: no pixels, or no area
    require(width != 0 && height != 0, "only an image of pixels is drawn");
    const auto number = test::reference_to(*ref);
    require(number && doc->objects.count(*number) != 0, "the page's image is an object");
    const test::PdfObject& image = doc->objects.at(*number);
    require(test::dict_value(image.value, "Width") == std::to_string(width) &&
                test::dict_value(image.value, "Height") == std::to_string(height),
            "the image's size");
    require(same_pixels(stored_rows(image, width, height),
                        plain_rows(file, start, end, options.invert != 0), width),
            "the page's image holds the file's rows, white below a row that failed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Input in = split(Bytes(bytes, size));
  const Bytes file(in.file);
  // A bound on the work: an image's rows, real or white below a cut, all coded.
  if (file.size() >= 128 && !monops::fuzz::is_dcx(file)) {
    const std::uint32_t width = static_cast<std::uint16_t>(le16_at(file, 8) - le16_at(file, 4) + 1);
    const std::uint32_t height =
        static_cast<std::uint16_t>(le16_at(file, 10) - le16_at(file, 6) + 1);
    if (std::uint64_t{(width + 7) / 8} * height > (std::uint64_t{1} << 22)) return 0;
  }
  if (monops::fuzz::is_dcx(file)) {
    // Every page decodes at most the bytes from its offset on; its white rows, a bound.
    for (const std::uint32_t offset : monops::fuzz::model_dcx_table(file).offsets) {
      if (offset > file.size() || file.size() - offset < 128) continue;
      const std::uint32_t width =
          static_cast<std::uint16_t>(le16_at(file, offset + 8) - le16_at(file, offset + 4) + 1);
      const std::uint32_t height =
          static_cast<std::uint16_t>(le16_at(file, offset + 10) - le16_at(file, offset + 6) + 1);
      if (std::uint64_t{(width + 7) / 8} * height > (std::uint64_t{1} << 20)) return 0;
    }
  }

  Run documents[2];
  for (const bool pipe : {false, true}) {
    const Run j = job(file, pipe, in.options);
    const Run d = document(file, pipe, in.options, in.info);
    require(same_status(d.status, j.status), "the document's status is the job's");
    require(d.out.empty() == j.out.empty(), "a document is written where the job writes one");
    if (!d.out.empty()) {
      std::size_t pages = 0;
      if (d.status.ok()) {
        pages = monops::fuzz::is_dcx(file) ? monops::fuzz::model_dcx_table(file).offsets.size()
                                           : 1;
      } else if (d.status.pages == 0) {
        pages = 1;  // a PCX file's page, failed in its rows
      } else {
        const bool rows = d.status.code == io::StatusCode::kShortRow ||
                          d.status.code == io::StatusCode::kZeroLengthLine;
        pages = rows ? d.status.page : d.status.page - 1u;
      }
      // Rows are checked where the file's pages can be found the way a file is read.
      if (!pipe) check_document(d.out, file, pages, in.options, in.info.pdfa);
    }
    documents[pipe ? 1 : 0] = d;
  }
  if (documents[0].status.ok() && documents[1].status.ok()) {
    require(documents[0].out == documents[1].out, "a pipe's document is a file's");
  }
  return 0;
}
