/*
 * Recognizes a DCX file, reads its table of page offsets and moves the input to one page at a
 * time. starts_dcx only looks ahead; read_dcx_table then reads the magic number itself, along with
 * the table, and checks the offsets that seek_dcx_page later relies on. Offsets count from
 * table.start, which need not be the input's first byte.
 */
#include "monops/pcx/dcx.hpp"

#include <algorithm>
#include <cassert>

namespace monops::pcx {

namespace {

std::uint32_t le32(const std::array<std::uint8_t, 4>& b) {
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

io::Status page_status(io::StatusCode code, const DcxTable& table, std::size_t index) {
  io::Status status{code};
  // At most kDcxEntries pages: the count fits 16 bits.
  status.page = static_cast<std::uint16_t>(index + 1);
  status.pages = static_cast<std::uint16_t>(table.offsets.size());
  status.offset = table.offsets[index];
  return status;
}

}  // namespace

bool starts_dcx(io::ByteSource& in) {
  const std::span<const std::uint8_t> first = in.peek(kDcxMagic.size());
  // The four-iterator std::equal compares lengths too, so an input too short for the magic number
  // is not a DCX file.
  return std::equal(first.begin(), first.end(), kDcxMagic.begin(), kDcxMagic.end());
}

io::Status read_dcx_table(io::ByteSource& in, DcxTable& table) {
  table = {};
  table.start = in.offset();
  std::array<std::uint8_t, 4> entry{};
  if (in.read(entry) != entry.size()) return {io::StatusCode::kDcxShortTable};
  assert(entry == kDcxMagic && "the caller found the magic number");
  // A 0 ends the list, but a table of kDcxEntries offsets has none. Two pages and the 0 make
  // table.end 4 + 2 * 4 + 4 = 16.
  for (std::size_t i = 0; i < kDcxEntries; ++i) {
    if (in.read(entry) != entry.size()) return {io::StatusCode::kDcxShortTable};
    const std::uint32_t offset = le32(entry);
    if (offset == 0) break;
    table.offsets.push_back(offset);
  }
  if (table.offsets.empty()) return {io::StatusCode::kDcxNoPages};
  // The magic number and every entry read, the 0 included.
  table.end = static_cast<std::uint32_t>(in.offset() - table.start);

  const std::optional<std::uint64_t> size = in.size();
  for (std::size_t i = 0; i < table.offsets.size(); ++i) {
    const std::uint32_t offset = table.offsets[i];
    if (offset < table.end) {
      io::Status status = page_status(io::StatusCode::kDcxPageInTable, table, i);
      status.at = table.end;
      return status;
    }
    // The size is tested first because the unsigned subtraction would wrap for an input shorter
    // than a header.
    if (size && (*size < kPcxHeaderSize || offset > *size - kPcxHeaderSize)) {
      io::Status status = page_status(io::StatusCode::kDcxPagePastEnd, table, i);
      status.at = *size;
      return status;
    }
    // Input that cannot go back needs strictly rising offsets; a seekable one may list its pages
    // in any order, even one twice.
    if (!in.seekable() && i > 0 && offset <= table.offsets[i - 1]) {
      io::Status status = page_status(io::StatusCode::kDcxOutOfOrder, table, i);
      status.at = table.offsets[i - 1];
      return status;
    }
  }
  return {};
}

// A page ends at the nearest larger offset, wherever that stands in the table: for 500, 200, 900
// the ends are 900, 500 and none.
std::optional<std::uint32_t> dcx_page_end(const DcxTable& table, std::size_t index) {
  assert(index < table.offsets.size());
  const std::uint32_t own = table.offsets[index];
  std::optional<std::uint32_t> end;
  for (const std::uint32_t offset : table.offsets) {
    if (offset > own && (!end || offset < *end)) end = offset;
  }
  return end;
}

io::Status seek_dcx_page(io::ByteSource& in, const DcxTable& table, std::size_t index) {
  assert(index < table.offsets.size());
  // Lifts the limit set for a page opened earlier: the page with the largest offset sets none of
  // its own and would otherwise keep the old one.
  in.set_limit(std::nullopt);
  const std::uint64_t target = table.start + table.offsets[index];
  if (!in.seekable() && in.offset() > target) {
    io::Status status = page_status(io::StatusCode::kDcxPageOverlap, table, index);
    status.at = in.offset() - table.start;
    return status;
  }
  if (!in.seek(target)) return page_status(io::StatusCode::kShortHeader, table, index);
  if (const std::optional<std::uint32_t> end = dcx_page_end(table, index)) {
    in.set_limit(table.start + *end);
  }
  return {};
}

}  // namespace monops::pcx
