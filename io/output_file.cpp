#include "io/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace monops::io {

namespace {

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // Made here, or there before: which of the two decides whether close() removes it. A file
  // that appears or goes between the two opens is tried again.
  for (int tries = 0; tries < 8 && fd_ < 0; ++tries) {
    fd_ = open_retrying(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
    if (fd_ >= 0) {
      created_ = true;
      break;
    }
    if (errno != EEXIST) return;
    fd_ = open_retrying(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0 && errno != ENOENT) return;
  }
  // A name that keeps coming and going, or a link to a file yet to be made: opened as any
  // writer would, and never removed.
  if (fd_ < 0) fd_ = open_retrying(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC);
  struct stat st;
  regular_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

OutputFile::~OutputFile() { static_cast<void>(close()); }

bool OutputFile::prepare() {
  if (fd_ < 0) return false;
  written_ = true;
  return !regular_ || created_ || ::ftruncate(fd_, 0) == 0;
}

bool OutputFile::write(std::span<const char> bytes) {
  if (fd_ < 0 || (!written_ && !prepare())) return false;
  FdSink sink(fd_, false);
  return sink.write(bytes);
}

bool OutputFile::close() {
  if (fd_ < 0) return true;
  if (created_ && !written_) {
    // Only the file this run made: not one that has taken its name since.
    struct stat ours;
    struct stat named;
    if (::fstat(fd_, &ours) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino) {
      ::unlink(path_.c_str());
    }
  }
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0;
}

}  // namespace monops::io
