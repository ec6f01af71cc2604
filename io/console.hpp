#pragma once

#include <initializer_list>
#include <string_view>

#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"

namespace monops::io {

// The process's standard output and standard error, both text streams.
struct Console {
  TextWriter& out;
  TextWriter& err;
  std::string_view error_prefix = {};  // put before every message (a print filter's "ERROR: ")

  // Writes a message, made of `parts` in order, to standard error at once.
  void error(std::initializer_list<std::string_view> parts) {
    out.settle();  // the message follows what was written before it
    err.put(error_prefix);
    for (const std::string_view part : parts) err.put(part);
    err.flush();
  }
};

}  // namespace monops::io
