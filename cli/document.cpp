#include "cli/document.hpp"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "monops/pcx/pages.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/pdf/real_size.hpp"

namespace monops::cli {

pdf::PageGeometry page_geometry(const pcx::Image& image, const OptionRecord& options,
                                bool dcx_page) {
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const std::int32_t unstated = dcx_page ? kFaxDpi : options.res == 0 ? 72 : options.res;
  pdf::RealSizeLayout layout;
  layout.x_dpi = stated.x != 0 ? stated.x : unstated;
  layout.y_dpi = stated.y != 0 ? stated.y : unstated;
  layout.x = options.x;
  layout.y = options.y;
  layout.scx = options.scx;
  layout.scy = options.scy;
  layout.scg = options.scg;
  return pdf::real_size_page(image.width, image.height, layout);
}

namespace {

// A page read ahead on a thread of its own: its header's status, its image, its data.
struct PageAhead {
  std::unique_ptr<io::ByteSource> source;  // read again when the raw bits are written
  io::Status opened;
  pcx::Image image;
  pdf::PreparedPage data;
  io::Status read;  // the data's status
};

// Opens page `index` of the DCX file in `source`, a reader of its own of the input, and reads
// its data, as the page loop of one source would.
std::unique_ptr<PageAhead> read_ahead(const pcx::Pages& pages, std::size_t index,
                                      std::unique_ptr<io::ByteSource> source, bool invert) {
  auto page = std::make_unique<PageAhead>();
  page->source = std::move(source);
  page->opened = pages.open_page(*page->source, index, page->image);
  if (page->opened.ok()) page->read = page->data.read(*page->source, page->image, {invert});
  return page;
}

// How the pages read ahead ended: the status, and the first page not yet written (the page
// count once every page is written or one has failed).
struct AheadEnd {
  io::Status status;
  std::size_t next = 0;
};

// The pages from `first` on of a DCX file, read ahead up to kPageThreads at a time, each
// through a reader of its own of `input`, and written in order until the first that fails: the
// same document as one source read page by page. A page whose data could not be kept (no
// temporary file while other pages hold theirs) is not written: the pages from it are left to
// be read in order.
AheadEnd write_pages_ahead(const pcx::Pages& pages, const OptionRecord& options,
                           const io::ByteSource& input, std::size_t first,
                           pdf::DocumentWriter& document) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kPageThreads);
  std::deque<std::pair<std::size_t, std::future<std::unique_ptr<PageAhead>>>> ahead;
  std::size_t next = first;
  const auto launch = [&] {
    while (ahead.size() < threads && next < pages.count()) {
      // A thread each where one can be had, else read when its turn comes.
      ahead.emplace_back(next, std::async(std::launch::async | std::launch::deferred, read_ahead,
                                          std::cref(pages), next, input.another_reader(),
                                          options.invert != 0));
      ++next;
    }
  };
  launch();
  AheadEnd result{{}, pages.count()};
  while (!ahead.empty()) {
    const std::size_t index = ahead.front().first;
    const std::unique_ptr<PageAhead> page = ahead.front().second.get();
    ahead.pop_front();
    if (!page->opened.ok()) {
      result.status = page->opened;  // refused before its rows: not written
      break;
    }
    if (page->read.code == io::StatusCode::kTempFileFailed) {
      result.next = index;
      break;
    }
    const io::Status status = document.page(page->data, page_geometry(page->image, options, true));
    if (!status.ok()) {
      result.status = pages.of_page(index, status);
      break;
    }
    launch();
  }
  // Pages still being read once one has failed are waited for and dropped, their temporary
  // files with them.
  for (auto& pending : ahead) pending.second.wait();
  return result;
}

}  // namespace

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out) {
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  pdf::DocumentWriter document(out);
  document.begin(info);
  io::Status result;
  // A DCX file that can be read in several places at once: the pages after the first read
  // side by side.
  bool ahead = pages.dcx() && pages.count() > 1 && input.seekable();
  for (std::size_t i = 0;;) {
    const io::Status status = document.page(
        input, image, page_geometry(image, options, pages.dcx()), {options.invert != 0});
    if (!status.ok()) {
      result = pages.of_page(i, status);
      break;
    }
    if (++i == pages.count()) break;
    if (ahead) {
      ahead = false;  // whatever pages are left after it are read in order
      const AheadEnd end = write_pages_ahead(pages, options, input, i, document);
      if (!end.status.ok() || end.next == pages.count()) {
        result = end.status;
        break;
      }
      i = end.next;
    }
    if (const io::Status opened = pages.open_page(input, i, image); !opened.ok()) {
      result = opened;
      break;
    }
  }
  document.end();
  return result;
}

}  // namespace monops::cli
