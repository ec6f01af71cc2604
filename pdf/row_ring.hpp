#pragma once

// A page's rows decoded on a thread of their own while the caller codes them: the decoder fills
// blocks of rows, a few of them, which the caller takes in order and hands back, so that
// decoding and coding overlap and memory stays a few blocks whatever the image's size.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "monops/io/status.hpp"

namespace monops::pdf {

class RowRing {
 public:
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  explicit RowRing(std::size_t row_bytes)
      : row_bytes_(std::max<std::size_t>(row_bytes, 1)),
        rows_per_block_(std::max<std::size_t>(1, kBlockBytes / row_bytes_)) {
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks_[i].bytes.resize(rows_per_block_ * row_bytes_);
      free_.push_back(i);
    }
  }

  // Runs `produce(put)` on a thread of its own, where `put(row, read)` stores each row, while
  // `take(row, read)` gets every row here, in order; `produce`'s status. Throws
  // std::system_error when no thread can be started (nothing has been read then).
  template <typename Produce, typename Take>
  io::Status run(Produce produce, Take take) {
    io::Status status;
    std::thread producer([&] {
      std::size_t current = take_free();
      status = produce([&](std::span<const std::uint8_t> row, bool read) {
        Block& block = blocks_[current];
        std::memcpy(block.bytes.data() + block.rows * row_bytes_, row.data(), row.size());
        block.read += read ? 1 : 0;
        if (++block.rows == rows_per_block_) {
          hand_on(current);
          current = take_free();
        }
      });
      if (blocks_[current].rows != 0) {
        hand_on(current);
      } else {
        give_back(current);
      }
      const std::lock_guard lock(mutex_);
      done_ = true;
      ready_.notify_all();
    });
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !full_.empty() || done_; });
        if (full_.empty()) break;
        index = full_.front();
        full_.pop_front();
      }
      Block& block = blocks_[index];
      for (std::size_t r = 0; r < block.rows; ++r) {
        take(std::span<const std::uint8_t>(block.bytes.data() + r * row_bytes_, row_bytes_),
             r < block.read);
      }
      give_back(index);
    }
    producer.join();
    return status;
  }

 private:
  struct Block {
    std::vector<std::uint8_t> bytes;
    std::size_t rows = 0;
    std::size_t read = 0;  // the first `read` rows were read; the rest are white
  };

  std::size_t take_free() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return !free_.empty(); });
    const std::size_t index = free_.front();
    free_.pop_front();
    return index;
  }
  void hand_on(std::size_t index) {
    const std::lock_guard lock(mutex_);
    full_.push_back(index);
    ready_.notify_one();
  }
  void give_back(std::size_t index) {
    blocks_[index].rows = blocks_[index].read = 0;
    const std::lock_guard lock(mutex_);
    free_.push_back(index);
    room_.notify_one();
  }

  std::size_t row_bytes_;
  std::size_t rows_per_block_;
  Block blocks_[kBlocks];
  std::mutex mutex_;
  std::condition_variable ready_;  // a block is full, or the rows are done
  std::condition_variable room_;   // a block is free
  std::deque<std::size_t> full_;
  std::deque<std::size_t> free_;
  bool done_ = false;
};

}  // namespace monops::pdf
