/*
 * Runs the Python module's conversions: a PostScript job from one input, a PDF document from
 * several, or decoded pages handed out one at a time. The first two open an input, wrap it as a
 * driver source and let the driver take its pages to the writer, with a callback that places each
 * page. The page reader instead keeps its open source and page index between calls, and once it
 * has reached the end or failed it gives no more pages.
 */
#include "python/convert.hpp"

#include <cstdlib>
#include <utility>

#include "io/files.hpp"
#include "monops/driver/driver.hpp"
#include "monops/driver/pdf_document.hpp"
#include "monops/driver/postscript_job.hpp"
#include "monops/driver/source_date.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/postscript/job.hpp"
#include "pcx/scan_line.hpp"

namespace monops::python {

// A path wins over a read function, and that over bytes; only a path that cannot be opened gives
// null.
std::unique_ptr<io::ByteSource> open_input(const Input& input) {
  if (input.path) {
    const int fd = io::open_for_reading(*input.path);
    if (fd < 0) return nullptr;
    return std::make_unique<io::ByteSource>(fd, io::CloseFd::kYes);
  }
  if (input.read) return std::make_unique<io::ByteSource>(input.read);
  return std::make_unique<io::ByteSource>(input.bytes);
}

namespace {

postscript::Placement placement_of(const pcx::Image& image, const JobOptions& options) {
  postscript::ImageLayout layout{options.resolution, options.x,      options.y,
                                 options.width,      options.height, options.scale};
  // Here width and height are percentages, not lengths, and each is adapted with the image's
  // resolution on its own axis.
  if (options.auto_scale) {
    layout.scx = postscript::auto_scaled(options.width, options.resolution, image.hdpi);
    layout.scy = postscript::auto_scaled(options.height, options.resolution, image.vdpi);
  }
  return postscript::place_image(image.width, image.height, layout);
}

// The dpi of a PCX page whose file states none: the program's default printer resolution (a
// DCX page's is the fax dpi, driver::kFaxDpi).
constexpr std::int32_t kUnstatedDpi = 300;

}  // namespace

io::Status write_job(const Input& input, const JobOptions& options, io::TextWriter& out) {
  const std::unique_ptr<io::ByteSource> in = open_input(input);
  if (!in) return {io::StatusCode::kInputCannotOpen};
  driver::Source source(*in);
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  driver::PostScriptJob job(out, {options.invert, true, options.compress}, prolog,
                            [&options](const pcx::Image& image, const driver::Page&) {
                              return placement_of(image, options);
                            });
  return driver::write_source(source, job);
}

DocumentResult write_document(std::span<const Input> inputs, const DocumentOptions& options,
                              io::TextWriter& out) {
  pdf::DocumentInfo info;
  // A title given as empty still counts as given, so the first input's title does not take its
  // place.
  if (options.title) {
    info.title = *options.title;
    info.title_is_text = true;
  } else if (!inputs.empty()) {
    info.title = inputs[0].title;
  }
  info.author = options.author;
  info.subject = options.subject;
  info.keywords = options.keywords;
  info.producer = "monops " MONOPS_VERSION;
  info.creation_time = driver::source_date_epoch();
  info.pdfa = options.pdfa;
  driver::PlacePage place = driver::default_page;
  if (options.page) {
    place = [&options](const pcx::Image& image, const driver::Page& page) {
      return driver::fitted(image, page, pdf::RealSizeLayout{}, kUnstatedDpi, *options.page);
    };
  }
  driver::PdfDocument document(out, info, {options.invert}, place);
  driver::Driver pages(document);
  DocumentResult result;
  // The first failure ends the loop with that input's index in the result: if the second of three
  // fails, `input` is 1 and the third is not opened.
  for (std::size_t i = 0; i < inputs.size() && result.status.ok(); ++i) {
    const std::unique_ptr<io::ByteSource> in = open_input(inputs[i]);
    if (!in) {
      result = {{io::StatusCode::kInputCannotOpen}, i};
      break;
    }
    driver::Source source(*in);
    result = {pages.add(source), i};
  }
  // Nothing at all when the first input was refused before its first page.
  pages.end();
  return result;
}

bool PageReader::next(Page& page, io::Status& status) {
  // Cleared first so that false with an ok status means the pages are over, while false with
  // another status means a failure.
  status = {};
  if (done_) return false;
  // Opening waits for the first call, so a path that cannot be opened shows up here and not in the
  // constructor.
  if (!source_) {
    source_ = open_input(input_);
    if (!source_) {
      done_ = true;
      status = {io::StatusCode::kInputCannotOpen};
      return false;
    }
    if (status = pages_.open(*source_); !status.ok()) {
      done_ = true;
      return false;
    }
  }
  if (next_ == pages_.count()) {
    done_ = true;
    return false;
  }
  pcx::Image image;
  if (status = pages_.open_page(*source_, next_, image); !status.ok()) {
    done_ = true;
    return false;
  }
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const auto unstated =
      static_cast<std::uint16_t>(driver::page_of(pages_, next_).unstated_dpi(kUnstatedDpi));
  page.number = static_cast<std::uint32_t>(next_ + 1);
  page.width = image.width;
  page.height = image.height;
  // Each axis falls back on its own: a stated 0 by 150 keeps 150 for y and takes the default for
  // x.
  page.x_dpi = stated.x != 0 ? stated.x : unstated;
  page.y_dpi = stated.y != 0 ? stated.y : unstated;
  page.row_bytes = image.row_bytes;
  // Each row is decoded straight into its place: the decoder stores a whole line (the header's
  // bytes per line, at least row_bytes), whose bytes past the row fall on the next row's, which
  // its own decoding overwrites, and past the last row on a tail kept for them. No copy.
  const std::size_t line = pcx::line_length(image.header);
  const std::size_t rows = std::size_t{image.height} * image.row_bytes;
  // With 3 rows of 10 bytes and a line of 12, the buffer has 30 + 2 bytes, and the last row's
  // line, from 20 up to 32, just fits.
  const std::size_t tail = line > image.row_bytes ? line - image.row_bytes : 0;  // none: no rows
  page.rows = std::make_unique_for_overwrite<std::uint8_t[]>(rows + tail);
  const bool complement = image.bit_one_black;  // read as the job reads it
  status = {};
  for (std::uint16_t row = 0; row < image.height && status.ok(); ++row) {
    std::uint8_t* const at = page.rows.get() + std::size_t{row} * image.row_bytes;
    status = pcx::read_scan_line(image.header, std::span<std::uint8_t>(at, line), *source_);
    if (!status.ok()) {
      status.row = static_cast<std::uint16_t>(row + 1u);  // row < height <= 65535
      status.height = image.height;
    } else if (complement) {
      // Only the row's own bytes are flipped; the places past it are filled again by the next
      // row's decoding and flipped then.
      for (std::uint8_t* b = at; b != at + image.row_bytes; ++b) {
        *b = static_cast<std::uint8_t>(~*b);
      }
    }
  }
  if (!status.ok()) {
    // The page's fields are already filled and its rows perhaps partly decoded, so the caller must
    // go by the return value.
    status = pages_.of_page(next_, status);
    done_ = true;
    return false;
  }
  ++next_;
  return true;
}

}  // namespace monops::python
