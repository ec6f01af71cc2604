#pragma once

// Where the pages come from: one PCX or DCX file, read from a descriptor (a file or a pipe), a
// path or bytes in memory, or a byte source of the caller's own.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "monops/io/byte_source.hpp"

namespace monops::driver {

class Source {
 public:
  // Reads `input` from where it stands; `input` must outlive the source.
  explicit Source(io::ByteSource& input) : input_(&input) {}
  // Reads descriptor `fd` from where it stands (a regular file can be read in several places
  // at once, a pipe as it comes); closes it at the end only with CloseFd::kYes.
  Source(int fd, io::CloseFd close)
      : owned_(std::make_unique<io::ByteSource>(fd, close)), input_(owned_.get()) {}
  // Reads `bytes`, which must outlive the source.
  explicit Source(std::span<const std::uint8_t> bytes)
      : owned_(std::make_unique<io::ByteSource>(bytes)), input_(owned_.get()) {}

  // The file at `path`, opened for reading; none when it cannot be opened or is a directory
  // (io::StatusCode::kInputCannotOpen for the caller's message).
  static std::optional<Source> open(const std::string& path);

  io::ByteSource& input() const { return *input_; }

 private:
  std::unique_ptr<io::ByteSource> owned_;
  io::ByteSource* input_;
};

}  // namespace monops::driver
