/*
 * Keeps a list of file paths that a signal's handler can reach through the global `active` and
 * unlink before the signal ends the process. The constructor fills in the object before it
 * publishes the pointer, and installs the handlers last; the destructor goes the other way.
 */
#include "cli/interrupt.hpp"

#include <signal.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <iterator>

namespace monops::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<const TemporaryFiles*> active{nullptr};
// Indexed like kSignals: filled by the constructor, put back by the destructor.
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

// Removes the temporary files, then lets the signal end the process as it would have.
extern "C" void on_signal(int signal) {
  if (const TemporaryFiles* files = active.load()) files->remove_all();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  // The signal is blocked while its handler runs, so this one waits and takes the default action
  // once the handler returns.
  raise(signal);
}

}  // namespace

TemporaryFiles::TemporaryFiles(std::size_t slots, std::size_t longest)
    : longest_(longest), slots_(new Slot[slots]), count_(slots) {
  for (std::size_t i = 0; i < count_; ++i) slots_[i].path.reset(new char[longest_ + 1]());
  static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal's handler");
  assert(active.load() == nullptr && "one at a time");
  active.store(this);
  struct sigaction handler {};
  handler.sa_handler = on_signal;
  sigemptyset(&handler.sa_mask);
  // Blocks all three during the handler, so that a second signal cannot cut the removal short.
  for (const int s : kSignals) sigaddset(&handler.sa_mask, s);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal the caller ignores (nohup, a background job's SIGINT) stays ignored.
    if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &handler, nullptr);
  }
}

TemporaryFiles::~TemporaryFiles() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  active.store(nullptr);
}

void TemporaryFiles::hold(std::size_t slot, const std::string& path) {
  assert(slot < count_ && path.size() <= longest_);
  Slot& s = slots_[slot];
  // The path goes in before `held` is set: a handler that sees the flag finds a complete name.
  std::memcpy(s.path.get(), path.c_str(), path.size() + 1);
  s.held.store(true);
}

void TemporaryFiles::release(std::size_t slot) { slots_[slot].held.store(false); }

void TemporaryFiles::remove_all() const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (slots_[i].held.load()) ::unlink(slots_[i].path.get());
  }
}

}  // namespace monops::cli
