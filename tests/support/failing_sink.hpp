#pragma once

// A sink that takes its first `accepted` writes and fails every later one, as a full disk or a
// closed pipe does; it counts the calls and keeps what it took.

#include <cstddef>
#include <span>
#include <string>

#include "monops/io/text_writer.hpp"

namespace monops::test {

class FailingSink final : public io::Sink {
 public:
  explicit FailingSink(std::size_t accepted = 0) : accepted_(accepted) {}
  bool write(std::span<const char> bytes) override {
    if (++calls > accepted_) return false;
    text.append(bytes.data(), bytes.size());
    return true;
  }
  std::size_t calls = 0;
  std::string text;

 private:
  std::size_t accepted_;
};

}  // namespace monops::test
