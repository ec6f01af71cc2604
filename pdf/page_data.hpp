#pragma once

// A page's image data, chosen before any of it is written: the smallest of Group 4,
// run-length, zlib and the raw bits, by their exact sizes (Group 4 on a tie), so that no
// page's data is larger than its raw bits. The chosen data's size is then known, and the
// page's stream is written with its /Length in front.
//
// The rows are read once and coded every way at once (codec::Candidates: each coding on a
// thread of its own where one can be had), each into a spill of its own (memory, then a
// temporary file); a coding is given up as soon as it is larger than another can still
// become. A coding whose spill cannot be kept is still measured to its end: the page fails
// only when the smallest is one of those, so that a page gets the same bytes whether or not
// a temporary file could be had for a coding that loses.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codec/candidates.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"

namespace monops::pdf {

enum class Filter : std::uint8_t { kNone, kGroup4, kRunLength, kFlate };

class PageData {
 public:
  // `memory`: the bytes of each coding kept in memory before a temporary file takes the rest.
  explicit PageData(std::size_t memory = io::kSpillMemory, bool threads = true);

  // Reads every row of `image` from `input` (standing at its first row; the palette's reading,
  // turned over by `invert`) and chooses the data. A row that fails ends the rows read: the
  // rest of the page is white, and the status is the row's (pcx::read_rows). kTempFileFailed
  // when the smallest coding could not be kept (its spill could not be made or written): no
  // data is then chosen.
  io::Status read(io::ByteSource& input, const pcx::Image& image, bool invert);

  Filter filter() const { return filter_; }
  // The chosen data's bytes.
  std::uint64_t size() const { return size_; }

  // Writes exactly size() bytes of the chosen data to `out`. False when the data could not all
  // be read back (a temporary file): the bytes missing are written as zeros, so that the
  // document around them stays whole.
  [[nodiscard]] bool write(io::Sink& out);

 private:
  std::size_t memory_;
  bool threads_;
  std::unique_ptr<codec::Candidates> candidates_;  // the chosen data's, once read
  std::size_t chosen_ = 0;
  Filter filter_ = Filter::kNone;
  std::uint64_t size_ = 0;
};

}  // namespace monops::pdf
