#include "python/convert.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "io/files.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/pdf/document.hpp"
#include "monops/pdf/real_size.hpp"
#include "monops/postscript/job.hpp"
#include "pcx/scan_line.hpp"
#include "postscript/arith.hpp"

namespace monops::python {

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

// The program's automatic scaling: `scale` x res / dpi, truncated toward zero, its low 16 bits;
// a dpi of 0 (not stated) leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi) {
  if (dpi == 0) return scale;
  // |scale x res| <= 2^30 and dpi >= 1: the product and quotient fit in 32 bits.
  return postscript::low16(std::int32_t{scale} * std::int32_t{res} / std::int32_t{dpi});
}

postscript::Placement placement_of(const pcx::Image& image, const JobOptions& options) {
  postscript::ImageLayout layout{options.resolution, options.x,     options.y,
                                 options.width,      options.height, options.scale};
  if (options.auto_scale) {
    layout.scx = auto_scaled(options.width, options.resolution, image.hdpi);
    layout.scy = auto_scaled(options.height, options.resolution, image.vdpi);
  }
  return postscript::place_image(image.width, image.height, layout);
}

// The dpi of a page whose file states none: a DCX page's the fax resolution DCX files mostly
// hold, a PCX file's the program's default printer resolution.
constexpr std::int32_t kFaxDpi = 200;
constexpr std::int32_t kUnstatedDpi = 300;

pdf::PageGeometry page_geometry(const pcx::Image& image, bool dcx_page) {
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const std::int32_t unstated = dcx_page ? kFaxDpi : kUnstatedDpi;
  pdf::RealSizeLayout layout;
  layout.x_dpi = stated.x != 0 ? stated.x : unstated;
  layout.y_dpi = stated.y != 0 ? stated.y : unstated;
  return pdf::real_size_page(image.width, image.height, layout);
}

// SOURCE_DATE_EPOCH, when it is a count of seconds (decimal digits only): the document's date.
std::optional<std::int64_t> source_date_epoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::int64_t seconds = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || seconds > (INT64_MAX - 9) / 10) return std::nullopt;
    seconds = seconds * 10 + (*c - '0');
  }
  return seconds;
}

// The most pages of a DCX file read ahead at once, each on a thread of its own.
constexpr unsigned kPageThreads = 4;

// A page read ahead on a thread of its own: its header's status, its image, its data.
struct PageAhead {
  std::unique_ptr<io::ByteSource> source;  // read again when the raw bits are written
  io::Status opened;
  pcx::Image image;
  pdf::PreparedPage data;
};

std::unique_ptr<PageAhead> read_ahead(const pcx::Pages& pages, std::size_t index,
                                      const std::string& path, bool invert) {
  auto page = std::make_unique<PageAhead>();
  const int fd = io::open_for_reading(path);
  if (fd < 0) {
    page->opened = pages.of_page(index, {io::StatusCode::kInputCannotOpen});
    return page;
  }
  page->source = std::make_unique<io::ByteSource>(fd, io::CloseFd::kYes);
  page->opened = pages.open_page(*page->source, index, page->image);
  if (page->opened.ok()) static_cast<void>(page->data.read(*page->source, page->image, {invert}));
  return page;
}

// The pages after the first of a DCX file, read ahead up to kPageThreads at a time, each
// through a descriptor of its own, and written in order until the first that fails: the same
// pages as one source read page by page, sooner.
io::Status write_pages_ahead(const pcx::Pages& pages, const std::string& path, bool invert,
                             pdf::DocumentWriter& document) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kPageThreads);
  std::deque<std::pair<std::size_t, std::future<std::unique_ptr<PageAhead>>>> ahead;
  std::size_t next = 1;
  const auto launch = [&] {
    while (ahead.size() < threads && next < pages.count()) {
      // A thread each where one can be had, else read when its turn comes.
      ahead.emplace_back(next, std::async(std::launch::async | std::launch::deferred, read_ahead,
                                          std::cref(pages), next, std::cref(path), invert));
      ++next;
    }
  };
  launch();
  io::Status result;
  while (!ahead.empty()) {
    const std::size_t index = ahead.front().first;
    const std::unique_ptr<PageAhead> page = ahead.front().second.get();
    ahead.pop_front();
    if (!page->opened.ok()) {
      result = page->opened;  // refused before its rows: not written
      break;
    }
    const io::Status status = document.page(page->data, page_geometry(page->image, true));
    if (!status.ok()) {
      result = pages.of_page(index, status);
      break;
    }
    launch();
  }
  // Pages still being read once one has failed are waited for and dropped.
  for (auto& pending : ahead) pending.second.wait();
  return result;
}

// Every page of one input into `document`, begun by `begin` before its first page once that
// page's header has passed its checks.
io::Status write_input(const Input& input, bool invert, pdf::DocumentWriter& document,
                       const std::function<void()>& begin) {
  const std::unique_ptr<io::ByteSource> source = open_input(input);
  if (!source) return {io::StatusCode::kInputCannotOpen};
  io::ByteSource& in = *source;
  pcx::Pages pages;
  if (const io::Status status = pages.open(in); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(in, 0, image); !status.ok()) return status;
  begin();
  // A DCX file whose pages can be read in several places at once: pages read side by side.
  if (input.path && pages.dcx() && pages.count() > 1 && in.seekable() && pages.table().start == 0) {
    const io::Status first =
        pages.of_page(0, document.page(in, image, page_geometry(image, true), {invert}));
    return first.ok() ? write_pages_ahead(pages, *input.path, invert, document) : first;
  }
  for (std::size_t i = 0;;) {
    const io::Status status =
        document.page(in, image, page_geometry(image, pages.dcx()), {invert});
    if (!status.ok()) return pages.of_page(i, status);
    if (++i == pages.count()) return {};
    if (const io::Status opened = pages.open_page(in, i, image); !opened.ok()) return opened;
  }
}

}  // namespace

io::Status write_job(const Input& input, const JobOptions& options, io::TextWriter& out) {
  const std::unique_ptr<io::ByteSource> source = open_input(input);
  if (!source) return {io::StatusCode::kInputCannotOpen};
  io::ByteSource& in = *source;
  pcx::Pages pages;
  if (const io::Status status = pages.open(in); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(in, 0, image); !status.ok()) return status;
  postscript::Placement placement = placement_of(image, options);
  postscript::PageJob job(out, {options.invert, true, options.compress});
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  const postscript::DocumentInfo document = postscript::document_of(pages, placement.box, true);
  if (const io::Status status = job.begin(prolog, document); !status.ok()) return status;
  for (std::size_t i = 0;;) {
    if (const io::Status status = job.page(in, image, placement); !status.ok()) {
      return pages.of_page(i, status);
    }
    if (++i == pages.count()) break;
    if (const io::Status status = pages.open_page(in, i, image); !status.ok()) return status;
    placement = placement_of(image, options);
  }
  job.end();
  return {};
}

DocumentResult write_document(std::span<const Input> inputs, const DocumentOptions& options,
                              io::TextWriter& out) {
  pdf::DocumentInfo info;
  info.title = options.title ? *options.title : inputs.empty() ? std::string() : inputs[0].title;
  info.producer = "monops " MONOPS_VERSION;
  info.creation_time = source_date_epoch();
  pdf::DocumentWriter document(out);
  bool begun = false;
  const auto begin = [&] {
    if (!begun) document.begin(info);
    begun = true;
  };
  DocumentResult result;
  for (std::size_t i = 0; i < inputs.size() && result.status.ok(); ++i) {
    result = {write_input(inputs[i], options.invert, document, begin), i};
  }
  // Nothing at all when the first input was refused before its first page.
  if (begun) document.end();
  return result;
}

bool PageReader::next(Page& page, io::Status& status) {
  status = {};
  if (done_) return false;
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
  const auto unstated = static_cast<std::uint16_t>(pages_.dcx() ? kFaxDpi : kUnstatedDpi);
  page.number = static_cast<std::uint32_t>(next_ + 1);
  page.width = image.width;
  page.height = image.height;
  page.x_dpi = stated.x != 0 ? stated.x : unstated;
  page.y_dpi = stated.y != 0 ? stated.y : unstated;
  page.row_bytes = image.row_bytes;
  // Each row is decoded straight into its place: the decoder stores a whole line (the header's
  // bytes per line, at least row_bytes), whose bytes past the row fall on the next row's, which
  // its own decoding overwrites, and past the last row on a tail kept for them. No copy.
  const std::size_t line = pcx::line_length(image.header);
  const std::size_t rows = std::size_t{image.height} * image.row_bytes;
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
      for (std::uint8_t* b = at; b != at + image.row_bytes; ++b) {
        *b = static_cast<std::uint8_t>(~*b);
      }
    }
  }
  if (!status.ok()) {
    status = pages_.of_page(next_, status);
    done_ = true;
    return false;
  }
  ++next_;
  return true;
}

}  // namespace monops::python
