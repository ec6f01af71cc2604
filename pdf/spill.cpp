/*
 * Fills a memory buffer up to its limit, then sends the overflow to an unlinked temporary file;
 * reading back replays the buffer first and the file after it. An open descriptor marks the
 * switch: from then on writes bypass memory, which keeps the two parts in order. A failed write
 * sticks until clear() resets everything.
 */
#include "pdf/spill.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace monops::pdf {

namespace {

// A new file in $TMPDIR (or /tmp), removed at once: only its descriptor names it.
int unnamed_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  pattern += "/monops-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

Spill::Spill(std::size_t memory) : memory_limit_(memory) {}

Spill::~Spill() { clear(); }

void Spill::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::vector<char>().swap(memory_);
  size_ = 0;
  failed_ = false;
}

bool Spill::write(std::span<const char> bytes) {
  // Counted before the failure check, so size() also covers bytes that were not kept.
  size_ += bytes.size();
  if (failed_) return false;
  if (fd_ < 0) {
    // Cannot underflow, as memory_ stops at the limit: with a limit of 10 and 8 held, 5 bytes
    // split into 2 here and 3 for the file.
    const std::size_t room = memory_limit_ - memory_.size();
    const std::size_t kept = std::min(room, bytes.size());
    memory_.insert(memory_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    bytes = bytes.subspan(kept);
    if (bytes.empty()) return true;
    fd_ = unnamed_file();
    if (fd_ < 0) {
      failed_ = true;
      return false;
    }
  }
  if (!to_file(bytes)) failed_ = true;
  return !failed_;
}

bool Spill::to_file(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool Spill::copy_to(io::Sink& out) {
  if (failed_) return false;
  if (!memory_.empty() && !out.write(memory_)) return false;
  if (fd_ < 0) return true;
  constexpr std::size_t kBlock = 64 * 1024;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  const std::uint64_t in_file = size_ - memory_.size();
  std::uint64_t done = 0;
  while (done < in_file) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, in_file - done));
    // Reading at an explicit offset leaves the descriptor's write position at the end, so later
    // writes still append.
    const ssize_t n = ::pread(fd_, block.get(), want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!out.write({block.get(), static_cast<std::size_t>(n)})) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace monops::pdf
