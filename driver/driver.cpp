#include "monops/driver/driver.hpp"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace monops::driver {

namespace {

// A page read ahead on a thread of its own: its header's status, its image, its data.
struct PageAhead {
  std::unique_ptr<io::ByteSource> source;  // the page's own reader, read again in its turn
  io::Status opened;
  pcx::Image image;
  std::unique_ptr<HeldPage> held;
};

// Opens page `index` of the DCX file in `source`, a reader of its own of the input, and has
// `writer` read it, as the page loop of one source would.
std::unique_ptr<PageAhead> read_ahead(const PageWriter& writer, const pcx::Pages& pages,
                                      std::size_t index, std::unique_ptr<io::ByteSource> source) {
  auto page = std::make_unique<PageAhead>();
  page->source = std::move(source);
  page->opened = pages.open_page(*page->source, index, page->image);
  if (page->opened.ok()) page->held = writer.hold(*page->source, page->image);
  return page;
}

}  // namespace

Driver::AheadEnd Driver::write_ahead(io::ByteSource& input, const pcx::Pages& pages,
                                     std::size_t first) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kPageThreads);
  std::deque<std::pair<std::size_t, std::future<std::unique_ptr<PageAhead>>>> ahead;
  std::size_t next = first;
  const auto launch = [&] {
    while (ahead.size() < threads && next < pages.count()) {
      // A thread each where one can be had, else read when its turn comes.
      ahead.emplace_back(
          next, std::async(std::launch::async | std::launch::deferred, read_ahead,
                           std::cref(writer_), std::cref(pages), next, input.another_reader()));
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
    if (!page->held->kept()) {
      result.next = index;  // this page and the rest read in order
      break;
    }
    const Page which = page_of(pages, index);
    io::Status status = writer_.place(page->image, which);
    if (status.ok()) status = writer_.write_held(*page->held, page->image, which);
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

io::Status Driver::add(Source& source) {
  const io::Status status = add_pages(source);
  // Once something is written, any failure leaves the output short of a page.
  if (!status.ok() && begun_) failed_ = true;
  return status;
}

io::Status Driver::add_pages(Source& source) {
  io::ByteSource& input = source.input();
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  if (const io::Status status = writer_.place(image, page_of(pages, 0)); !status.ok()) {
    return pages.of_page(0, status);
  }
  if (!begun_) {
    if (const io::Status status = writer_.begin(pages, image); !status.ok()) return status;
    begun_ = true;
  }
  // A DCX file that can be read in several places at once: the pages after the first read
  // side by side.
  bool ahead = writer_.holds_pages() && pages.dcx() && pages.count() > 1 && input.seekable();
  for (std::size_t i = 0;;) {
    if (const io::Status status = writer_.page(input, image, page_of(pages, i)); !status.ok()) {
      return pages.of_page(i, status);
    }
    if (++i == pages.count()) return {};
    if (ahead) {
      ahead = false;  // whatever pages are left after it are read in order
      const AheadEnd end = write_ahead(input, pages, i);
      if (!end.status.ok() || end.next == pages.count()) return end.status;
      i = end.next;
    }
    if (const io::Status status = pages.open_page(input, i, image); !status.ok()) return status;
    if (const io::Status status = writer_.place(image, page_of(pages, i)); !status.ok()) {
      return pages.of_page(i, status);
    }
  }
}

void Driver::end() {
  if (begun_) writer_.end(!failed_);
}

io::Status write_source(Source& source, PageWriter& writer) {
  Driver driver(writer);
  const io::Status status = driver.add(source);
  driver.end();
  return status;
}

}  // namespace monops::driver
