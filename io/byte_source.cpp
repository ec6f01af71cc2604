#include "monops/io/byte_source.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace monops::io {

ByteSource::ByteSource(int fd)
    : fd_(fd), buffer_(new std::uint8_t[kBufferSize]) {
  pos_ = end_ = buffer_.get();
}

ByteSource::ByteSource(std::span<const std::uint8_t> data) : memory_(data) {
  pos_ = memory_.data();
  end_ = memory_.data() + memory_.size();
  at_end_ = true;  // memory holds everything there is
}

ByteSource::ByteSource(std::span<const std::uint8_t> data, std::size_t block)
    : memory_(data), block_(std::max<std::size_t>(block, 1)) {
  pos_ = end_ = memory_.data();
}

ByteSource::~ByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool ByteSource::refill() {
  if (at_end_) return false;
  if (fd_ < 0) {  // memory, a block at a time: the unconsumed bytes are already in front
    const std::size_t left = memory_.size() - static_cast<std::size_t>(end_ - memory_.data());
    if (left == 0) {
      at_end_ = true;
      return false;
    }
    end_ += std::min(left, block_);
    return true;
  }
  const std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  if (kept >= kBufferSize) return true;
  std::uint8_t* const buffer = buffer_.get();
  std::memmove(buffer, pos_, kept);
  pos_ = buffer;
  end_ = buffer + kept;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer + kept, kBufferSize - kept);
    if (got > 0) {
      end_ += got;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // A descriptor opened without blocking (a pipe whose writer set O_NONBLOCK, which the
    // reader shares) has no data yet: wait for some, or for the writer to close.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_readable()) continue;
    if (got < 0) failed_ = true;
    at_end_ = true;
    return false;
  }
}

bool ByteSource::wait_readable() const {
  pollfd ready{fd_, POLLIN, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

std::size_t ByteSource::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (pos_ == end_ && !refill()) break;
    const std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(out.data() + done, pos_, n);
    pos_ += n;
    done += n;
  }
  return done;
}

}  // namespace monops::io
