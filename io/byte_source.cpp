#include "monops/io/byte_source.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace monops::io {

ByteSource::ByteSource(int fd, CloseFd close)
    : fd_(fd), close_fd_(close == CloseFd::kYes), buffer_(new std::uint8_t[kBufferSize]) {
  pos_ = end_ = buffer_.get();
}

ByteSource::ByteSource(ReadFunction read)
    : read_(std::move(read)), buffer_(new std::uint8_t[kBufferSize]) {
  pos_ = end_ = buffer_.get();
}

ByteSource::ByteSource(std::span<const std::uint8_t> data) : memory_(data) {
  pos_ = memory_.data();
  end_ = memory_.data() + memory_.size();
  fetched_ = memory_.size();
  at_end_ = true;  // memory holds everything there is
}

ByteSource::ByteSource(std::span<const std::uint8_t> data, std::size_t block)
    : memory_(data), block_(std::max<std::size_t>(block, 1)) {
  pos_ = end_ = memory_.data();
}

ByteSource::ByteSource(Positioned, int fd, std::uint64_t origin)
    : fd_(fd), positioned_(true), buffer_(new std::uint8_t[kBufferSize]) {
  pos_ = end_ = buffer_.get();
  seekable_ = 1;
  origin_ = origin;
}

std::unique_ptr<ByteSource> ByteSource::another_reader() const {
  if (!seekable()) return nullptr;
  if (!buffer_) return std::make_unique<ByteSource>(memory_);
  return std::unique_ptr<ByteSource>(new ByteSource(Positioned{}, fd_, origin_));
}

ByteSource::~ByteSource() {
  if (close_fd_ && fd_ >= 0) ::close(fd_);
}

bool ByteSource::refill() {
  if (fetched_ >= limit_) return false;
  if (hidden_ > 0) {  // bytes fetched past an earlier limit: at least one is shown now
    apply_limit();
    return true;
  }
  if (at_end_) return false;
  if (!buffer_) {  // memory, a block at a time: the unconsumed bytes are already in front
    const std::size_t left = memory_.size() - static_cast<std::size_t>(end_ - memory_.data());
    if (left == 0) {
      at_end_ = true;
      return false;
    }
    const std::size_t n = std::min(left, block_);
    end_ += n;
    fetched_ += n;
    apply_limit();
    return true;
  }
  const std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  if (kept >= kBufferSize) return true;
  std::uint8_t* const buffer = buffer_.get();
  std::memmove(buffer, pos_, kept);
  pos_ = buffer;
  end_ = buffer + kept;
  const std::ptrdiff_t got = fill(buffer + kept, kBufferSize - kept);
  if (got > 0) {
    end_ += got;
    fetched_ += static_cast<std::uint64_t>(got);
    apply_limit();
    return true;
  }
  failed_ = got < 0;
  at_end_ = true;
  return false;
}

std::ptrdiff_t ByteSource::fill(std::uint8_t* at, std::size_t room) {
  if (!read_) {
    for (;;) {
      const ssize_t got =
          positioned_ ? ::pread(fd_, at, room, static_cast<off_t>(origin_ + fetched_ + hidden_))
                      : ::read(fd_, at, room);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      // A descriptor opened without blocking (a pipe whose writer set O_NONBLOCK, which the
      // reader shares) has no data yet: wait for some, or for the writer to close.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_readable()) continue;
      return -1;
    }
  }
  const std::ptrdiff_t got = read_({at, room});
  // A function that claims more than the room it was given has broken its contract: that
  // is a failed read, not bytes to trust.
  return got > static_cast<std::ptrdiff_t>(room) ? -1 : std::max<std::ptrdiff_t>(got, -1);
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

namespace monops::io {

std::span<const std::uint8_t> ByteSource::peek(std::size_t n) {
  assert(n < kBufferSize && "a peek fits the buffer");
  while (static_cast<std::size_t>(end_ - pos_) < n && refill()) {
  }
  return {pos_, std::min(n, static_cast<std::size_t>(end_ - pos_))};
}

bool ByteSource::seekable() const {
  if (!buffer_) return block_ == 0;
  if (fd_ < 0) return false;  // a read function: read as it comes
  if (seekable_ < 0) {
    seekable_ = 0;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      const off_t at = ::lseek(fd_, 0, SEEK_CUR);
      // The descriptor stands past every byte fetched so far.
      if (at >= 0 && static_cast<std::uint64_t>(at) >= fetched_) {
        origin_ = static_cast<std::uint64_t>(at) - fetched_;
        seekable_ = 1;
      }
    }
  }
  return seekable_ == 1;
}

std::optional<std::uint64_t> ByteSource::size() const {
  if (!seekable()) return std::nullopt;
  if (!buffer_) return memory_.size();
  struct stat st;
  if (::fstat(fd_, &st) != 0 || st.st_size < 0) return std::nullopt;
  const auto bytes = static_cast<std::uint64_t>(st.st_size);
  return bytes > origin_ ? bytes - origin_ : 0;
}

void ByteSource::set_limit(std::optional<std::uint64_t> end) {
  assert((!end || *end >= offset()) && "a limit is not behind where the source stands");
  limit_ = end.value_or(UINT64_MAX);
  apply_limit();
}

void ByteSource::apply_limit() {
  if (hidden_ > 0 && fetched_ < limit_) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(hidden_, limit_ - fetched_));
    end_ += n;
    fetched_ += n;
    hidden_ -= n;
  }
  if (fetched_ > limit_) {
    // Never more than the unconsumed bytes: the limit is not behind pos_.
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(fetched_ - limit_, static_cast<std::uint64_t>(end_ - pos_)));
    end_ -= n;
    fetched_ -= n;
    hidden_ += n;
  }
}

bool ByteSource::seek(std::uint64_t target) {
  if (failed_) return false;
  const std::uint64_t here = offset();
  if (target >= here && target - here <= static_cast<std::uint64_t>(end_ - pos_)) {
    pos_ += target - here;
    return true;
  }
  if (seekable()) {
    if (!buffer_) {  // end_ stands at the limit or at the end of the memory
      const std::uint64_t to = std::min<std::uint64_t>({target, memory_.size(), limit_});
      pos_ = memory_.data() + to;
      return to == target;
    }
    const std::optional<std::uint64_t> bytes = size();
    if (!bytes) return false;
    const std::uint64_t to = std::min({target, *bytes, limit_});
    if (!positioned_ && ::lseek(fd_, static_cast<off_t>(origin_ + to), SEEK_SET) < 0) {
      failed_ = true;
      return false;
    }
    pos_ = end_ = buffer_.get();
    fetched_ = to;
    hidden_ = 0;
    at_end_ = false;
    return to == target;
  }
  if (target < here) return false;
  // A stream: read up to the target and drop what comes before it.
  for (;;) {
    const std::uint64_t left = target - offset();
    const auto have = static_cast<std::uint64_t>(end_ - pos_);
    if (left <= have) {
      pos_ += left;
      return true;
    }
    pos_ = end_;
    if (!refill()) return false;
  }
}

}  // namespace monops::io
