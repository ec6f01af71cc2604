#include "io/spill.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace monops::io {

namespace {

std::string temporary_directory(const std::string& given) {
  if (!given.empty()) return given;
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? std::string(tmpdir) : std::string("/tmp");
}

// A file of `directory` that no name leads to: -1 (errno set) when none can be made.
int nameless_file(const std::string& directory) {
#if defined(O_TMPFILE)
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // File systems without nameless files say so with EOPNOTSUPP (or EISDIR on old kernels);
  // they still take a named file, unlinked at once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
#endif
  std::string name = directory + "/monops-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(name.c_str());
  return named;
}

}  // namespace

Spill::Spill(std::uint64_t bound, std::size_t memory, std::string directory)
    : bound_(bound), memory_((memory + kBlockSize - 1) / kBlockSize * kBlockSize),
      directory_(std::move(directory)) {}

Spill::~Spill() { release(); }

bool Spill::write(std::span<const char> bytes) {
  if (state_ != State::kKeeping) return false;
  if (bytes.size() > bound_ - size_) {
    abandon();
    return false;
  }
  // Into memory while the budget lasts, a block at a time.
  while (!bytes.empty() && !in_file_ && size_ < memory_) {
    const std::size_t at = static_cast<std::size_t>(size_ % kBlockSize);
    if (at == 0) blocks_.emplace_back(new char[kBlockSize]);
    const std::size_t n = std::min(bytes.size(), kBlockSize - at);
    std::memcpy(blocks_.back().get() + at, bytes.data(), n);
    size_ += n;
    bytes = bytes.subspan(n);
  }
  if (bytes.empty()) return true;
  if (!write_file(bytes)) return false;
  size_ += bytes.size();
  return true;
}

bool Spill::open_file() {
  if (state_ != State::kKeeping) return false;
  if (fd_ >= 0) return true;
  fd_ = nameless_file(temporary_directory(directory_));
  if (fd_ < 0) return fail(errno);
  return true;
}

bool Spill::write_file(std::span<const char> bytes) {
  if (!open_file()) return false;
  if (!staged_) staged_.reset(new char[kBlockSize]);
  // The bytes kept in memory go first, and memory is let go.
  if (!in_file_) {
    in_file_ = true;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.swap(blocks_);
    std::uint64_t left = size_;
    for (const std::unique_ptr<char[]>& block : blocks) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockSize));
      if (!write_file({block.get(), n})) return false;
      left -= n;
    }
  }
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kBlockSize - staged_used_);
    std::memcpy(staged_.get() + staged_used_, bytes.data(), n);
    staged_used_ += n;
    bytes = bytes.subspan(n);
    if (staged_used_ == kBlockSize && !flush_file()) return false;
  }
  return true;
}

bool Spill::flush_file() {
  std::size_t done = 0;
  while (done < staged_used_) {
    const ssize_t n = ::write(fd_, staged_.get() + done, staged_used_ - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is a full disk that did not say so.
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  staged_used_ = 0;
  return true;
}

bool Spill::copy_to(Sink& out) {
  if (state_ != State::kKeeping) return false;
  std::uint64_t left = size_;
  for (const std::unique_ptr<char[]>& block : blocks_) {  // none once the file has them
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockSize));
    if (!out.write({block.get(), n})) return false;
    left -= n;
  }
  if (left == 0) return true;
  // The file's bytes, read back from its start into the staging block, then the bytes still
  // staged.
  const std::uint64_t in_file = left - staged_used_;
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  for (std::uint64_t at = 0; at < in_file;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(in_file - at, kBlockSize));
    const ssize_t n = ::pread(fd_, buffer.get(), want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);  // the file is shorter than was written
    if (!out.write({buffer.get(), static_cast<std::size_t>(n)})) return false;
    at += static_cast<std::uint64_t>(n);
  }
  return staged_used_ == 0 || out.write({staged_.get(), staged_used_});
}

void Spill::abandon() {
  if (state_ == State::kKeeping) state_ = State::kAbandoned;
  release();
}

bool Spill::fail(int error) {
  state_ = State::kFailed;
  error_ = error;
  release();
  return false;
}

void Spill::release() {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  staged_.reset();
  staged_used_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace monops::io
