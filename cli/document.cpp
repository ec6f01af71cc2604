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
};

// Opens page `index` of the DCX file in a source of its own (a descriptor from `reopen`) and
// reads its data, as the page loop of one source would.
std::unique_ptr<PageAhead> read_ahead(const pcx::Pages& pages, std::size_t index,
                                      const Reopen& reopen, bool invert) {
  auto page = std::make_unique<PageAhead>();
  const int fd = reopen();
  if (fd < 0) {
    page->opened = pages.of_page(index, {io::StatusCode::kInputCannotOpen});
    return page;
  }
  page->source = std::make_unique<io::ByteSource>(fd, io::CloseFd::kYes);
  page->opened = pages.open_page(*page->source, index, page->image);
  if (page->opened.ok()) static_cast<void>(page->data.read(*page->source, page->image, {invert}));
  return page;
}

// The pages after the first of a DCX file, read ahead up to kPageThreads at a time and written
// in order until the first that fails: the same document as one source read page by page.
io::Status write_pages_ahead(const pcx::Pages& pages, const OptionRecord& options,
                             const Reopen& reopen, pdf::DocumentWriter& document) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kPageThreads);
  std::deque<std::pair<std::size_t, std::future<std::unique_ptr<PageAhead>>>> ahead;
  std::size_t next = 1;
  const auto launch = [&] {
    while (ahead.size() < threads && next < pages.count()) {
      // A thread each where one can be had, else read when its turn comes.
      ahead.emplace_back(
          next, std::async(std::launch::async | std::launch::deferred, read_ahead, std::cref(pages),
                           next, std::cref(reopen), options.invert != 0));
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
    const io::Status status = document.page(page->data, page_geometry(page->image, options, true));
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

}  // namespace

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out,
                          const Reopen& reopen) {
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  pdf::DocumentWriter document(out);
  document.begin(info);
  io::Status result;
  // A DCX file whose pages can be read in several places at once: pages read side by side.
  const bool ahead =
      reopen && pages.dcx() && pages.count() > 1 && input.seekable() && pages.table().start == 0;
  if (ahead) {
    result = pages.of_page(
        0, document.page(input, image, page_geometry(image, options, true), {options.invert != 0}));
    if (result.ok()) result = write_pages_ahead(pages, options, reopen, document);
    document.end();
    return result;
  }
  for (std::size_t i = 0;;) {
    const io::Status status = document.page(
        input, image, page_geometry(image, options, pages.dcx()), {options.invert != 0});
    if (!status.ok()) {
      result = pages.of_page(i, status);
      break;
    }
    if (++i == pages.count()) break;
    if (const io::Status opened = pages.open_page(input, i, image); !opened.ok()) {
      result = opened;
      break;
    }
  }
  document.end();
  return result;
}

}  // namespace monops::cli
