#include "io/row_ring.hpp"

#include <algorithm>
#include <cassert>

namespace monops::io {

RowRing::RowRing(std::size_t row_bytes, std::size_t readers, std::size_t ring_bytes)
    : row_bytes_(row_bytes),
      rows_per_block_(std::max<std::size_t>(1, ring_bytes / kBlocks / std::max<std::size_t>(1, row_bytes))),
      memory_(new std::uint8_t[kBlocks * rows_per_block_ * row_bytes]),
      last_rows_(kBlocks, 0), done_(readers, 0), reading_(readers, true),
      holding_(readers, false) {
  assert(row_bytes >= 1 && "rows of at least one byte");
}

std::span<std::uint8_t> RowRing::next_row() {
  if (rows_in_block_ == rows_per_block_ || rows_in_block_ == 0) {
    std::unique_lock lock(mutex_);
    if (rows_in_block_ != 0) publish(lock);
    // The block to fill next is free once every reader still reading is done with the block
    // a whole ring before it. A writer that has to wait waits until half the ring is free, so
    // that it sleeps and wakes once per half ring rather than once per block.
    if (written_ - slowest() >= kBlocks) {
      writer_waiting_ = true;
      freed_.wait(lock, [this] { return written_ - slowest() <= kBlocks / 2; });
      writer_waiting_ = false;
    }
  }
  const std::size_t slot = static_cast<std::size_t>(written_ % kBlocks);
  std::uint8_t* const row =
      memory_.get() + (slot * rows_per_block_ + rows_in_block_) * row_bytes_;
  ++rows_in_block_;
  return {row, row_bytes_};
}

void RowRing::publish(std::unique_lock<std::mutex>&) {
  last_rows_[static_cast<std::size_t>(written_ % kBlocks)] = rows_in_block_;
  ++written_;
  rows_in_block_ = 0;
  published_.notify_all();
}

void RowRing::close() {
  std::unique_lock lock(mutex_);
  if (rows_in_block_ != 0) publish(lock);
  closed_ = true;
  published_.notify_all();
}

std::span<const std::uint8_t> RowRing::read(std::size_t reader) {
  std::unique_lock lock(mutex_);
  if (holding_[reader]) {
    holding_[reader] = false;
    ++done_[reader];
    if (writer_waiting_ && written_ - slowest() <= kBlocks / 2) freed_.notify_one();
  }
  published_.wait(lock, [&] { return done_[reader] < written_ || closed_; });
  if (done_[reader] == written_) return {};  // closed, and every block read
  holding_[reader] = true;
  const std::size_t slot = static_cast<std::size_t>(done_[reader] % kBlocks);
  return {memory_.get() + slot * rows_per_block_ * row_bytes_, last_rows_[slot] * row_bytes_};
}

void RowRing::leave(std::size_t reader) {
  const std::lock_guard lock(mutex_);
  reading_[reader] = false;
  holding_[reader] = false;
  freed_.notify_one();
}

std::uint64_t RowRing::slowest() const {
  std::uint64_t least = written_;
  for (std::size_t r = 0; r < done_.size(); ++r) {
    if (reading_[r]) least = std::min(least, done_[r]);
  }
  return least;
}

}  // namespace monops::io
