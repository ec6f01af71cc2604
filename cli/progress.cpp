/*
 * Counts finished files and pages and redraws one line in place, returning to its start with "\r".
 * done() and finish() hold the mutex while they touch the counts and the terminal; show() takes no
 * lock itself and relies on its caller's.
 */
#include "cli/progress.hpp"

#include <algorithm>
#include <cstdio>

namespace monops::cli {

Progress::Progress(io::TextWriter& err, bool shown, std::size_t files, std::size_t pages)
    : err_(err), shown_(shown), files_(files), pages_(std::max(pages, files)) {
  if (shown_) show(true);
}

void Progress::done(std::size_t pages) {
  const std::lock_guard lock(mutex_);
  ++files_done_;
  // Capped at the total, since line() subtracts the two as unsigned numbers.
  pages_done_ = std::min(pages_done_ + pages, pages_);
  // The last file's line is drawn even within the 100 ms pause.
  if (shown_) show(files_done_ == files_);
}

void Progress::finish() {
  const std::lock_guard lock(mutex_);
  if (!shown_ || width_ == 0) return;
  std::string blank(width_ + 2, ' ');
  blank.front() = blank.back() = '\r';
  err_.put(blank);
  err_.flush();
  width_ = 0;
}

std::string Progress::line(std::size_t files_done, std::size_t files, std::size_t pages_done,
                           std::size_t pages, double seconds) {
  std::string text = std::to_string(files_done);
  text.append("/").append(std::to_string(files)).append(" files, ");
  text.append(std::to_string(pages_done)).append("/").append(std::to_string(pages)).append(" pages");
  // No rate can be worked out yet, so the line ends after the counts.
  if (seconds <= 0 || pages_done == 0) return text;
  const double rate = static_cast<double>(pages_done) / seconds;
  char figures[64];
  const double left = static_cast<double>(pages - pages_done) / rate;
  // With 9 of 30 pages done in 2 seconds the rate is 4.5, and 21 / 4.5 = 4.67 rounds to 5, shown
  // as "0:05".
  const long whole = std::clamp(static_cast<long>(left + 0.5), 0L, 99L * 3600);
  std::snprintf(figures, sizeof figures, ", %.1f pages/s, %ld:%02ld left", rate, whole / 60,
                whole % 60);
  return text.append(figures);
}

void Progress::show(bool always) {
  const auto now = std::chrono::steady_clock::now();
  // A few times a second is all a reader can follow.
  if (!always && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string text = line(files_done_, files_, pages_done_, pages_, seconds);
  // Blanks over what is left of a longer line before.
  const std::size_t blanks = width_ > text.size() ? width_ - text.size() : 0;
  std::string shown(1, '\r');
  shown.append(text).append(blanks, ' ');
  err_.put(shown);
  err_.flush();
  width_ = text.size();
}

}  // namespace monops::cli
