#pragma once

// Several codings of one image's rows made in one pass, so that a writer can choose the
// smallest once their exact sizes are known, without coding any row twice: each candidate's
// coder writes into a spill of its own (io/spill.hpp), which it is copied out of afterwards.
// A candidate whose spill fails is still coded to its end, its bytes let go, so that its exact
// size still tells whether it would have been the smallest.
// With threads, each coder runs on a thread of its own, fed through a ring of rows
// (io/row_ring.hpp), while the caller's thread makes the next rows.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "codec/row_coder.hpp"
#include "io/row_ring.hpp"
#include "io/spill.hpp"

namespace monops::codec {

class Candidates {
 public:
  struct Settings {
    std::size_t memory = io::kSpillMemory;  // each spill's bytes kept in memory
    std::string directory;            // where spills go beyond that (empty: $TMPDIR or /tmp)
    bool threads = true;              // each coder on a thread of its own
    std::size_t ring_bytes = 256 * 1024;
  };

  // Makes a candidate's coder, writing into the sink given.
  using MakeCoder = std::function<std::unique_ptr<RowCoder>(io::Sink&)>;
  // The most bytes a candidate can still write, the bytes its coder holds included, when
  // `rows` rows are still to come.
  using MostToCome = std::function<std::uint64_t(std::uint64_t rows)>;

  // For `height` rows of `row_bytes` bytes (at least 1).
  Candidates(std::size_t row_bytes, std::uint64_t height, Settings settings);
  // Stops the threads (as cancel()) if finish() was not called.
  ~Candidates();
  Candidates(const Candidates&) = delete;
  Candidates& operator=(const Candidates&) = delete;

  // A candidate whose data (as its coder counts them) are given up once larger than `bound`,
  // or once larger than another candidate (one with a `most`, whose spill still keeps) can end
  // up. `least`: the fewest bytes its data end with, where that is known before the rows (the
  // raw bits' exact size), so that it is given up as soon as another is sure to end smaller,
  // rather than once it has grown past it. Before the first row.
  void add(const MakeCoder& make, std::uint64_t bound, MostToCome most = {},
           std::uint64_t least = 0);

  // The next row (row_bytes), for every candidate still in the running.
  void row(std::span<const std::uint8_t> bytes);
  // After the last row: every coder finishes; their threads end.
  void finish();
  // Instead of finish(): stops the coders where they stand, the rows given so far coded (but
  // the coders not finished, their last bytes still held), and ends their threads.
  void cancel();

  std::size_t size() const { return candidates_.size(); }
  // Each candidate's data, once finished or cancelled: kept (a coder whose spill failed or
  // was given up has it in that state).
  io::Spill& spill(std::size_t i) { return *candidates_[i]->spill; }
  // Lets go of a candidate's data.
  void release(std::size_t i) { candidates_[i]->spill->abandon(); }
  // The size of a candidate's data, as its coder counts them, once finished: their whole size
  // even where the spill failed, unless the candidate was given up.
  std::uint64_t data_size(std::size_t i) const { return candidates_[i]->size.load(); }
  // Whether a candidate was given up (past its bound, beaten, or its coder failed) rather than
  // coded to its end.
  bool given_up(std::size_t i) const { return candidates_[i]->given_up.load(); }

 private:
  // Hands a coder's bytes to its spill while the spill keeps them; never fails, so that the
  // coder goes on and its size is known whatever became of the spill.
  class Keeper final : public io::Sink {
   public:
    explicit Keeper(io::Spill& spill) : spill_(spill) {}
    bool write(std::span<const char> bytes) override {
      if (spill_.keeping()) static_cast<void>(spill_.write(bytes));
      return true;
    }

   private:
    io::Spill& spill_;
  };

  struct Candidate {
    std::unique_ptr<io::Spill> spill;
    std::unique_ptr<Keeper> keeper;
    std::unique_ptr<RowCoder> coder;
    MostToCome most;
    std::uint64_t bound = 0;
    std::uint64_t least = 0;
    std::atomic<std::uint64_t> size{0};  // the coder's size, as its thread last saw it
    std::atomic<std::uint64_t> rows{0};
    std::atomic<bool> out{false};        // coded no more: given up, or (at the end) not kept
    std::atomic<bool> given_up{false};
    std::atomic<bool> failed{false};     // its spill failed (its coder goes on, to measure)
  };

  void start();
  void code(std::size_t i, std::span<const std::uint8_t> rows);
  // Whether candidate i is past its bound or has been beaten.
  bool lost(std::size_t i) const;
  void run(std::size_t i);
  // Finishes candidate i's coder, and gives it up if its data went past its bound.
  void finish(std::size_t i);
  void stop(bool finishing);

  std::size_t row_bytes_;
  std::uint64_t height_;
  Settings settings_;
  io::SpillFile file_;  // the spills' one temporary file, made when the first needs it
  std::vector<std::unique_ptr<Candidate>> candidates_;
  std::optional<io::RowRing> ring_;
  std::vector<std::jthread> threads_;
  std::atomic<bool> cancelled_{false};
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace monops::codec
