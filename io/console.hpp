#pragma once

#include <initializer_list>
#include <string_view>

#include "io/text_writer.hpp"

namespace monops::io {

// The process's standard output and standard error, both text streams.
struct Console {
  TextWriter& out;
  TextWriter& err;

  // Writes a message, made of `parts` in order, to standard error at once.
  void error(std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) err.put(part);
    err.flush();
  }
};

}  // namespace monops::io
