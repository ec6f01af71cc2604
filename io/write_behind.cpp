/*
 * Writes buffers to a sink on a thread of its own, in the order they were handed over. exchange()
 * queues a full buffer and gives back an empty one, waiting when all are in use; run() writes each
 * and returns it as a spare. One mutex guards the ring, the spares and the flags.
 */
#include "io/write_behind.hpp"

#include <cassert>
#include <utility>

namespace monops::io {

WriteBehind::WriteBehind(Sink& sink, std::size_t buffer_size)
    : sink_(sink), buffer_size_(buffer_size),
      thread_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

std::unique_ptr<char[]> WriteBehind::exchange(std::unique_ptr<char[]> buffer, std::size_t used) {
  std::unique_lock lock(mutex_);
  if (failed_) return buffer;  // dropped, as everything after a failed write
  assert(pending_ < kBuffers && "the ring holds every buffer but the one being filled");
  ring_[(head_ + pending_) % kBuffers] = {std::move(buffer), used};
  ++pending_;
  queued_.notify_one();
  if (spares_ == 0 && made_ < kBuffers) {
    ++made_;
    lock.unlock();
    return std::unique_ptr<char[]>(new char[buffer_size_]);
  }
  returned_.wait(lock, [this] { return spares_ != 0; });
  return std::move(spare_[--spares_]);
}

bool WriteBehind::drain() {
  std::unique_lock lock(mutex_);
  // An empty ring is not enough: run() takes a buffer out of it before writing.
  returned_.wait(lock, [this] { return pending_ == 0 && !writing_; });
  return !failed_;
}

void WriteBehind::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return pending_ != 0 || ending_; });
    // Once asked to end, the ring is still written out first.
    if (pending_ == 0) return;
    Slot slot = std::move(ring_[head_]);
    head_ = (head_ + 1) % kBuffers;
    --pending_;
    writing_ = true;
    // After a failure the buffers still queued are not written, but still come back as spares, so
    // a waiting exchange() wakes.
    const bool drop = failed_;
    lock.unlock();
    const bool written = drop || sink_.write({slot.data.get(), slot.used});
    lock.lock();
    if (!written) failed_ = true;
    writing_ = false;
    spare_[spares_++] = std::move(slot.data);
    returned_.notify_all();
  }
}

}  // namespace monops::io
