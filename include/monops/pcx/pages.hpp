#pragma once

// The images of one input, page by page: a PCX file's one image, or each page of a DCX file,
// recognised by its magic number whatever the file is called.

#include <cstddef>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/dcx.hpp"
#include "monops/pcx/image.hpp"

namespace monops::pcx {

class Pages {
 public:
  // Reads the start of the input where `in` stands: a DCX file's page table, checked
  // (read_dcx_table's statuses), or nothing for a PCX file (which is the one page).
  io::Status open(io::ByteSource& in);

  bool dcx() const { return dcx_; }
  std::size_t count() const { return dcx_ ? table_.offsets.size() : 1; }
  const DcxTable& table() const { return table_; }

  // Opens page `index` (from 0) of `in`: moves to a DCX page first (seek_dcx_page), then reads
  // and checks its header (open_image's statuses). On success `in` stands at its first row.
  io::Status open_page(io::ByteSource& in, std::size_t index, Image& image) const;

  // `status` naming page `index` when the input is a DCX file; as it is for a PCX file.
  io::Status of_page(std::size_t index, io::Status status) const;

 private:
  bool dcx_ = false;
  DcxTable table_;
};

}  // namespace monops::pcx
