#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "monops/io/text_writer.hpp"

namespace monops::io {

// Writes full buffers to a sink on a thread of its own, so that the next buffer is filled
// while the one before is being written. At most kBuffers buffers exist, the one being filled
// among them (each made when it is first needed), so memory stays the same however much is
// written: a filler that gets ahead waits for a buffer to come back. The buffers reach the
// sink one at a time, in the order they were queued. The first failed write is remembered and
// every later buffer is dropped unwritten, as a TextWriter drops its output after a failure.
class WriteBehind {
 public:
  static constexpr std::size_t kBuffers = 4;

  // Writes to `sink` buffers of `buffer_size` bytes.
  WriteBehind(Sink& sink, std::size_t buffer_size);
  // Writes what is queued, then ends the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues the first `used` bytes of `buffer` (one of buffer_size bytes) and returns an empty
  // buffer to fill next.
  [[nodiscard]] std::unique_ptr<char[]> exchange(std::unique_ptr<char[]> buffer,
                                                 std::size_t used);
  // Waits until every queued buffer has been written or dropped; false once a write failed.
  [[nodiscard]] bool drain();

 private:
  struct Slot {
    std::unique_ptr<char[]> data;
    std::size_t used = 0;
  };

  void run();

  Sink& sink_;
  const std::size_t buffer_size_;
  std::mutex mutex_;
  std::condition_variable queued_;    // the thread waits here for work
  std::condition_variable returned_;  // the filler waits here for a buffer
  // Buffers waiting to be written: a ring of `pending_` starting at `head_`. The one the
  // thread is writing has left the ring (`writing_`).
  Slot ring_[kBuffers];
  std::size_t head_ = 0;
  std::size_t pending_ = 0;
  bool writing_ = false;
  // Written buffers kept for reuse, and how many buffers exist in all (the filler's first
  // one among them).
  std::unique_ptr<char[]> spare_[kBuffers];
  std::size_t spares_ = 0;
  std::size_t made_ = 1;
  bool failed_ = false;
  bool ending_ = false;  // the thread is to end once the ring is empty
  // Last, so that it ends (and is joined) before anything it uses is destroyed.
  std::jthread thread_;
};

}  // namespace monops::io
