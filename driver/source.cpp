/*
 * Opens an input path as a Source that owns its descriptor, or gives none on failure.
 */
#include "monops/driver/source.hpp"

#include "io/files.hpp"

namespace monops::driver {

std::optional<Source> Source::open(const std::string& path) {
  const int fd = io::open_for_reading(path);
  if (fd < 0) return std::nullopt;
  return Source(fd, io::CloseFd::kYes);
}

}  // namespace monops::driver
