#pragma once

// DCX files: a page table, then a complete PCX file for each page. The file begins with the
// magic number 987654321 as a 32-bit little-endian integer, then the offsets of the pages from
// the start of the file, each 32-bit little-endian, in page order, ended by a 0 entry. The
// table has at most 1024 entries with its 0; a table that fills all 1024 with pages has no 0.
// Offsets need not ascend. Nothing here writes a message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"

namespace monops::pcx {

inline constexpr std::array<std::uint8_t, 4> kDcxMagic = {0xB1, 0x68, 0xDE, 0x3A};
inline constexpr std::size_t kDcxEntries = 1024;
inline constexpr std::uint32_t kPcxHeaderSize = 128;

struct DcxTable {
  std::uint64_t start = 0;              // where the file begins in its byte source
  std::vector<std::uint32_t> offsets;   // each page's, from the start of the file
  std::uint32_t end = 0;                // the bytes the magic number and the table take
};

// True when the bytes where `in` stands begin with the DCX magic number; nothing is consumed.
bool starts_dcx(io::ByteSource& in);

// Reads the magic number and the page table from where `in` stands, which is taken as the
// start of the file, and checks it before any page is read: kDcxShortTable when the input ends
// inside it, kDcxNoPages, kDcxPageInTable for an offset inside the table. On a seekable source,
// kDcxPagePastEnd for a page that starts less than a header before the end; on one read as it
// comes, kDcxOutOfOrder unless the offsets ascend. Page statuses carry the page, the count and
// the offset.
io::Status read_dcx_table(io::ByteSource& in, DcxTable& table);

// Where page `index` (from 0) ends, from the start of the file: where the next page in the
// file begins (the smallest offset in the table above its own), or none for the page that
// runs to the end of the file.
std::optional<std::uint32_t> dcx_page_end(const DcxTable& table, std::size_t index);

// Moves `in` to the header of page `index` (from 0) and ends the input where the page ends
// (dcx_page_end), so that a page whose header or rows run past it is cut short there, as at
// the end of a file, and never reads the next page's bytes: kDcxPageOverlap when input read
// as it comes has already passed it, kShortHeader when the input ends before it. Page statuses
// carry the page and the count.
io::Status seek_dcx_page(io::ByteSource& in, const DcxTable& table, std::size_t index);

}  // namespace monops::pcx
