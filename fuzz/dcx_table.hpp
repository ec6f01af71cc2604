#pragma once

// A DCX file's page table as the format's rules read it, for the fuzz targets that model a
// run: after the magic number, up to 1024 offsets (32-bit little-endian) ended by a 0; what a
// file, read in any order, and a stream, read as it comes, make of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "monops/io/status.hpp"

namespace monops::fuzz {

inline constexpr std::uint32_t kDcxMagic = 987654321u;

// Whether `data` begins with the DCX magic number.
inline bool is_dcx(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && le32_at(data, 0) == kDcxMagic;
}

struct DcxTable {
  std::vector<std::uint32_t> offsets;  // the pages', in the table's order
  std::size_t end = 4;                 // where the table ends, its 0 included
  // The verdicts, each with the page its refusal names. Both refuse a cut table, one of no
  // page and a page inside the table; a file, a page that starts less than a header before
  // its end; a stream, a page that does not start after the one before it.
  io::StatusCode file = io::StatusCode::kOk, stream = io::StatusCode::kOk;
  std::uint16_t file_page = 0, stream_page = 0;
};

// The table of the DCX file `data` (which begins with the magic number).
inline DcxTable model_dcx_table(std::span<const std::uint8_t> data) {
  using io::StatusCode;
  DcxTable t;
  for (std::size_t i = 0; i < 1024; ++i) {
    if (data.size() - t.end < 4) {
      t.file = t.stream = StatusCode::kDcxShortTable;
      return t;
    }
    const std::uint32_t entry = le32_at(data, t.end);
    t.end += 4;
    if (entry == 0) break;
    t.offsets.push_back(entry);
  }
  if (t.offsets.empty()) {
    t.file = t.stream = StatusCode::kDcxNoPages;
    return t;
  }
  for (std::size_t i = 0; i < t.offsets.size(); ++i) {
    const auto page = static_cast<std::uint16_t>(i + 1);
    const std::uint32_t offset = t.offsets[i];
    const bool in_table = offset < t.end;
    if (t.file == StatusCode::kOk) {
      if (in_table) {
        t.file = StatusCode::kDcxPageInTable;
      } else if (data.size() < 128 || offset > data.size() - 128) {
        t.file = StatusCode::kDcxPagePastEnd;
      }
      if (t.file != StatusCode::kOk) t.file_page = page;
    }
    if (t.stream == StatusCode::kOk) {
      if (in_table) {
        t.stream = StatusCode::kDcxPageInTable;
      } else if (i > 0 && offset <= t.offsets[i - 1]) {
        t.stream = StatusCode::kDcxOutOfOrder;
      }
      if (t.stream != StatusCode::kOk) t.stream_page = page;
    }
  }
  return t;
}

// Where the page at `offset` ends: where the next page in the file begins (the smallest
// offset above its own), or the end of the file.
inline std::size_t dcx_page_end(std::span<const std::uint8_t> data,
                                const std::vector<std::uint32_t>& offsets, std::uint32_t offset) {
  std::size_t end = data.size();
  for (const std::uint32_t other : offsets) {
    if (other > offset && other < end) end = other;
  }
  return end;
}

}  // namespace monops::fuzz
