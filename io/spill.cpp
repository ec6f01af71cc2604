#include "io/spill.hpp"

#include <fcntl.h>
#include <sys/mman.h>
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

SpillFile::SpillFile(std::string directory) : directory_(std::move(directory)) {}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

int SpillFile::open() {
  const std::lock_guard lock(mutex_);
  if (fd_ >= 0) return 0;
  fd_ = nameless_file(temporary_directory(directory_));
  return fd_ >= 0 ? 0 : errno;
}

std::uint64_t SpillFile::take_block() {
  const std::lock_guard lock(mutex_);
  if (!free_.empty()) {
    const std::uint64_t block = free_.back();
    free_.pop_back();
    return block;
  }
  const std::uint64_t block = end_;
  end_ += kBlockSize;
  return block;
}

void SpillFile::give_back(std::uint64_t block) {
  const std::lock_guard lock(mutex_);
  free_.push_back(block);
}

int SpillFile::write(std::uint64_t at, std::span<const char> bytes) {
  // The descriptor never changes once made, and pwrite keeps no offset of its own: no lock.
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is a full disk that did not say so.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int SpillFile::read(std::uint64_t at, std::span<char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;  // the file is shorter than was written
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return 0;
}

Spill::Spill(std::uint64_t bound, std::size_t memory, std::string directory)
    : bound_(bound), memory_((memory + kBlockSize - 1) / kBlockSize * kBlockSize),
      own_file_(std::make_unique<SpillFile>(std::move(directory))), file_(*own_file_) {}

Spill::Spill(std::uint64_t bound, std::size_t memory, SpillFile& file)
    : bound_(bound), memory_((memory + kBlockSize - 1) / kBlockSize * kBlockSize),
      file_(file) {}

Spill::~Spill() { release(); }

bool Spill::write(std::span<const char> bytes) {
  if (state_ != State::kKeeping) return false;
  if (bytes.size() > bound_ - size_) {
    abandon();
    return false;
  }
  // Into memory while the budget lasts; its pages are mapped at the first byte, and count
  // only once written. Where none can be mapped, the bytes go to the file.
  if (!in_file_ && size_ < memory_ && !bytes.empty()) {
    if (memory_pages_ == nullptr) {
      void* pages = ::mmap(nullptr, memory_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
      if (pages != MAP_FAILED) memory_pages_ = static_cast<char*>(pages);
    }
    if (memory_pages_ != nullptr) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), memory_ - size_));
      std::memcpy(memory_pages_ + size_, bytes.data(), n);
      size_ += n;
      bytes = bytes.subspan(n);
    }
  }
  if (bytes.empty()) return true;
  if (!write_file(bytes)) return false;
  size_ += bytes.size();
  return true;
}

bool Spill::open_file() {
  if (state_ != State::kKeeping) return false;
  if (const int error = file_.open(); error != 0) return fail(error);
  return true;
}

bool Spill::write_file(std::span<const char> bytes) {
  if (!open_file()) return false;
  if (!staged_) staged_.reset(new char[kBlockSize]);
  // The bytes kept in memory go first, and memory is let go.
  if (!in_file_) {
    in_file_ = true;
    if (memory_pages_ != nullptr) {
      const bool moved = write_file({memory_pages_, static_cast<std::size_t>(size_)});
      unmap();
      if (!moved) return false;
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
  const std::uint64_t block = file_.take_block();
  file_blocks_.push_back(block);
  if (const int error = file_.write(block, {staged_.get(), staged_used_}); error != 0) {
    return fail(error);
  }
  staged_used_ = 0;
  return true;
}

bool Spill::copy_to(Sink& out) {
  if (state_ != State::kKeeping) return false;
  if (!in_file_) {
    return size_ == 0 || out.write({memory_pages_, static_cast<std::size_t>(size_)});
  }
  // The file's blocks, read back in turn, then the bytes still staged.
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  for (const std::uint64_t block : file_blocks_) {
    if (const int error = file_.read(block, {buffer.get(), kBlockSize}); error != 0) {
      return fail(error);
    }
    if (!out.write({buffer.get(), kBlockSize})) return false;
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

void Spill::unmap() {
  if (memory_pages_ != nullptr) ::munmap(memory_pages_, memory_);
  memory_pages_ = nullptr;
}

void Spill::release() {
  unmap();
  staged_.reset();
  staged_used_ = 0;
  for (const std::uint64_t block : file_blocks_) file_.give_back(block);
  std::vector<std::uint64_t>().swap(file_blocks_);
}

}  // namespace monops::io
