/*
 * Gives a lone PCX image and the pages of a DCX file one interface; open must come first, as it
 * sets dcx_ and the table open_page uses.
 */
#include "monops/pcx/pages.hpp"

#include <cassert>

namespace monops::pcx {

io::Status Pages::open(io::ByteSource& in) {
  dcx_ = starts_dcx(in);
  if (!dcx_) return {};
  return read_dcx_table(in, table_);
}

io::Status Pages::open_page(io::ByteSource& in, std::size_t index, Image& image) const {
  assert(index < count());
  if (dcx_) {
    if (const io::Status status = seek_dcx_page(in, table_, index); !status.ok()) return status;
  }
  return of_page(index, open_image(in, image));
}

io::Status Pages::of_page(std::size_t index, io::Status status) const {
  // A pages count of 0 means that no page is named yet; the failures of seek_dcx_page already name
  // theirs.
  if (dcx_ && !status.ok() && status.pages == 0) {
    status.page = static_cast<std::uint16_t>(index + 1);  // at most kDcxEntries pages
    status.pages = static_cast<std::uint16_t>(table_.offsets.size());
  }
  return status;
}

}  // namespace monops::pcx
