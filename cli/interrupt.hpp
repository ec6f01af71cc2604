#pragma once

// Files a run is writing under a temporary name, removed when the run is stopped by SIGINT,
// SIGTERM or SIGHUP, so that an interrupted run leaves no half-written file behind.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace monops::cli {

class TemporaryFiles {
 public:
  // Room for `slots` names at once (one for each thread that writes), each at most
  // `longest` bytes; the signals' handlers are installed until this ends. One at a time.
  TemporaryFiles(std::size_t slots, std::size_t longest);
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // Notes `path` in `slot` before the file is made: a signal from now on removes it.
  void hold(std::size_t slot, const std::string& path);
  // Forgets the file of `slot`, once it has been renamed or removed.
  void release(std::size_t slot);

  // Removes the files held now (from a signal's handler: only calls safe there).
  void remove_all() const;

 private:
  struct Slot {
    std::unique_ptr<char[]> path;  // NUL-terminated
    std::atomic<bool> held{false};
  };
  std::size_t longest_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t count_;
};

}  // namespace monops::cli
