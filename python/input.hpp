#pragma once

// An input as the module's conversions read it: its name for messages and titles, and where its
// bytes come from. Nothing here knows Python: the bindings make inputs of what Python code
// hands them (sources.hpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "monops/io/byte_source.hpp"

namespace monops::python {

struct Input {
  std::string name;   // in messages: the path as given, or what names data held elsewhere
  std::string title;  // a document's title unless one is given: the file's name, or none
  // One of: a file by its path, bytes in memory (which must outlive the conversion), or a
  // stream read as it comes. The first two can be read in several places at once, so that a
  // DCX file's pages are read ahead side by side.
  std::optional<std::string> path;
  std::span<const std::uint8_t> bytes;
  io::ReadFunction read;
};

// A source standing at the input's first byte, or none when its path cannot be opened (errno
// says why).
std::unique_ptr<io::ByteSource> open_input(const Input& input);

}  // namespace monops::python
