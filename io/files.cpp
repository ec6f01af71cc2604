/*
 * Opens files for reading on raw descriptors, searches paths, and keeps descriptors 0 to 2
 * occupied. Both openers return a descriptor the caller must close, or -1 with nothing left open.
 * The path search opens and closes each candidate, so a later open can still fail.
 */
#include "io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace monops::io {

int open_for_reading(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // A directory opens read-only without error and would fail only at the first read.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_regular_for_reading(const std::string& path) {
  int fd;
  do {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; the flag is cleared below once
    // the type is known.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags == -1 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Two links to one file match; a path that cannot be examined counts as different.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool readable(const std::string& path) {
  const int fd = open_regular_for_reading(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::string> first_readable(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    if (readable(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> executable_directory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path().string();
}

StandardDescriptors reserve_standard_descriptors() {
  StandardDescriptors open{true, true};
  // Ascending order matters: with 0 and 2 closed, filling 2 first would land on 0.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) open.stdout_open = false;
    if (fd == 2) open.stderr_open = false;
    // The lowest free number is fd itself; /dev/null only holds the place.
    const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) ::close(held);
  }
  return open;
}

}  // namespace monops::io
