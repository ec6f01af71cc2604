/*
 * Supplies defaults for page writers that neither place nor hold pages: placing succeeds at once,
 * while the held-page calls assert, as the driver asks holds_pages() before using them.
 */
#include "monops/driver/page_writer.hpp"

#include <cassert>

namespace monops::driver {

io::Status PageWriter::place(const pcx::Image&, const Page&) { return {}; }

std::unique_ptr<HeldPage> PageWriter::hold(io::ByteSource&, const pcx::Image&) const {
  assert(false && "only a writer that holds pages is asked to hold one");
  return nullptr;
}

io::Status PageWriter::write_held(HeldPage&, const pcx::Image&, const Page&) {
  assert(false && "only a writer that holds pages is handed one");
  return {};
}

}  // namespace monops::driver
