#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace monops::io {

// Rows of an image handed from the thread that makes them to readers on other threads, each
// of which reads every row, in order. The rows travel in blocks of whole rows: a ring of
// kBlocks of them, made once, so memory stays the same however many rows pass. The writer
// fills one block while the readers read the ones before it, and waits only when the ring is
// full (the slowest reader is a whole ring behind); a reader waits only when it has caught
// up. Handing on a block costs one lock, whatever the number of rows in it; a writer that has
// to wait sleeps until half the ring is free.
class RowRing {
 public:
  static constexpr std::size_t kBlocks = 8;

  // Rows of `row_bytes` (at least 1) bytes for `readers` readers, about `ring_bytes` of
  // memory in all (at least a row per block).
  RowRing(std::size_t row_bytes, std::size_t readers, std::size_t ring_bytes);
  RowRing(const RowRing&) = delete;
  RowRing& operator=(const RowRing&) = delete;

  std::size_t row_bytes() const { return row_bytes_; }
  std::size_t rows_per_block() const { return rows_per_block_; }

  // The writer. The place of the next row, to be filled with row_bytes() bytes before the
  // next call; it waits for a free block when the ring is full.
  std::span<std::uint8_t> next_row();
  // Hands on the rows written, and tells the readers that no more will come.
  void close();

  // A reader (0 to readers - 1). The next block's rows, row_bytes() each, back to back; empty
  // once the writer has closed and every row was read. The block is the reader's until its
  // next call (or leave()).
  std::span<const std::uint8_t> read(std::size_t reader);
  // The reader reads no more: the writer no longer waits for it.
  void leave(std::size_t reader);

 private:
  void publish(std::unique_lock<std::mutex>& lock);
  std::uint64_t slowest() const;  // the fewest blocks a reader still reading has taken back

  const std::size_t row_bytes_;
  const std::size_t rows_per_block_;
  std::unique_ptr<std::uint8_t[]> memory_;  // kBlocks blocks of rows_per_block_ rows
  std::mutex mutex_;
  std::condition_variable published_;  // readers wait here for a block
  std::condition_variable freed_;      // the writer waits here for a free block
  std::uint64_t written_ = 0;          // blocks handed on
  std::size_t rows_in_block_ = 0;      // rows of the block being filled
  std::vector<std::size_t> last_rows_; // rows of each block in the ring (the last may be short)
  bool closed_ = false;
  bool writer_waiting_ = false;
  // For each reader: the blocks it is done with (it holds the next one while reading it),
  // and whether it still reads.
  std::vector<std::uint64_t> done_;
  std::vector<bool> reading_;
  std::vector<bool> holding_;
};

}  // namespace monops::io
