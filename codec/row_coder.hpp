#pragma once

// One coding of an image's rows (a set bit white), into a sink: Group 4, run-length, zlib or
// the raw bits. PostScript's and PDF's writers, and the candidates that choose between codings
// (candidates.hpp), make their coders here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/flate.hpp"
#include "monops/io/text_writer.hpp"

namespace monops::codec {

enum class Coding : std::uint8_t { kGroup4, kRunLength, kFlate, kRaw };

// A coding of rows into a sink it was made with.
class RowCoder {
 public:
  virtual ~RowCoder() = default;
  virtual void row(std::span<const std::uint8_t> bytes) = 0;
  // Several rows of `row_bytes` bytes each, back to back: row() for each, unless the coding
  // takes them as one run of bytes.
  virtual void rows(std::span<const std::uint8_t> bytes, std::size_t row_bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += row_bytes) row(bytes.subspan(at, row_bytes));
  }
  // After the last row: hands everything on. False when a write to the sink failed.
  [[nodiscard]] virtual bool finish() = 0;
  // How large the data are, as their writer will count them (it may write them in another
  // form than the bytes the sink keeps): so far, and after finish() all of it.
  virtual std::uint64_t size() const = 0;
};

// Counts the bytes that pass on to `out`.
class ByteCountingSink final : public io::Sink {
 public:
  explicit ByteCountingSink(io::Sink& out) : out_(out) {}
  bool write(std::span<const char> bytes) override {
    count += bytes.size();
    return out_.write(bytes);
  }
  std::uint64_t count = 0;

 private:
  io::Sink& out_;
};

// Rows `width` pixels wide coded by `coding` into `out`; its size() is the bytes handed to
// `out`. `flate`: how zlib's coder splits its input (FlateEncoder::split_for).
std::unique_ptr<RowCoder> make_row_coder(Coding coding, io::Sink& out, std::uint16_t width,
                                         FlateSplit flate = FlateSplit::kWhole);

// The most bytes a run-length coder (made here) can still hand on, those it holds included,
// when `bytes` bytes of rows are still to come.
std::uint64_t max_run_length_to_come(std::uint64_t bytes);

// The bytes a run-length coder may hold before it hands them on (its buffer, its literal
// block and its pending run), counted generously.
inline constexpr std::uint64_t kRunLengthHeld = 2 * 4096 + 2 * 128 + 8;

}  // namespace monops::codec
