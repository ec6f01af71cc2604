#pragma once

// The progress line of a run that converts many files: files and pages done of the total, the
// rate and the time left, rewritten in place on a terminal.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "monops/io/text_writer.hpp"

namespace monops::cli {

class Progress {
 public:
  // Shows the line on `err` (a terminal) when `shown`; else only counts.
  Progress(io::TextWriter& err, bool shown, std::size_t files, std::size_t pages);

  // One more file done, of `pages` pages. From any thread.
  void done(std::size_t pages);
  // Clears the line, so that what follows starts a line of its own.
  void finish();

  // The line for these counts, `seconds` after the start ("3/10 files, 9/30 pages, 4.5 pages/s,
  // 0:05 left").
  static std::string line(std::size_t files_done, std::size_t files, std::size_t pages_done,
                          std::size_t pages, double seconds);

 private:
  void show(bool always);

  io::TextWriter& err_;
  const bool shown_;
  const std::size_t files_;
  const std::size_t pages_;
  std::size_t files_done_ = 0;
  std::size_t pages_done_ = 0;
  std::size_t width_ = 0;  // of the line on the terminal now
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
  std::mutex mutex_;
};

}  // namespace monops::cli
