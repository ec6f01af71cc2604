#pragma once

// A page's image data, chosen before any of it is written: Group 4 where it is smaller than
// the raw bits, else the smallest of run-length, zlib and the raw bits, so that no page's data
// is larger than its raw bits. The chosen data's size is then known, and the page's stream is
// written with its /Length in front.
//
// The rows are decoded once and coded as Group 4 into a spill (memory, then a temporary file).
// When Group 4 loses, the rows are read a second time, from the input when it can go back, or
// else from a spill of the raw rows kept in the first pass, and coded both as run-length and
// zlib data. Raw bits are read once more the same way when they win.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "io/spill.hpp"

namespace monops::pdf {

enum class Filter : std::uint8_t { kNone, kGroup4, kRunLength, kFlate };

class PageData {
 public:
  // Bytes of each spill kept in memory before a temporary file takes the rest.
  static constexpr std::size_t kMemory = std::size_t{1} << 20;

  explicit PageData(std::size_t memory = kMemory);

  // Reads every row of `image` from `input` (standing at its first row; the palette's reading,
  // turned over by `invert`) and chooses the data. A row that fails ends the rows read: the
  // rest of the page is white, and the status is the row's (pcx::read_rows). kTempFileFailed
  // when a spill could not be made or written: no data is then chosen.
  io::Status read(io::ByteSource& input, const pcx::Image& image, bool invert);

  Filter filter() const { return filter_; }
  // The chosen data's bytes.
  std::uint64_t size() const { return size_; }

  // Writes exactly size() bytes of the chosen data to `out`. False when the data could not all
  // be read back (a temporary file, or an input read again that changed): the bytes missing
  // are written as zeros, so that the document around them stays whole.
  [[nodiscard]] bool write(io::Sink& out);

 private:
  // Hands `rows` every row of the page again, the rest white after a failure. False when they
  // could not be read back (a spill that fails: `rows` still gets every row).
  template <typename Take>
  bool replay(Take take);

  std::size_t memory_;
  io::ByteSource* input_ = nullptr;
  const pcx::Image* image_ = nullptr;
  bool invert_ = false;
  std::optional<std::uint64_t> start_;  // where the rows start, on input that can go back
  std::unique_ptr<io::Spill> coded_;  // the chosen data, unless raw
  std::unique_ptr<io::Spill> raw_;    // the raw rows, on input that cannot go back
  Filter filter_ = Filter::kNone;
  std::uint64_t size_ = 0;
};

}  // namespace monops::pdf
