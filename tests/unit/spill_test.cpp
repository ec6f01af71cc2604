// The pieces of the one-pass choice of image data: the spill that keeps a coding (in memory,
// then in a nameless file), the ring of rows that feeds coders on their own threads, and the
// candidates coded together, on threads or not, with the same results.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/candidates.hpp"
#include "codec/row_coder.hpp"
#include "codec/run_length.hpp"
#include "files.hpp"
#include "io/row_ring.hpp"
#include "io/spill.hpp"

namespace monops::io {
namespace {

std::string noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Writes `bytes` in pieces of `piece`; what write() said last.
bool write_in_pieces(Spill& spill, const std::string& bytes, std::size_t piece) {
  bool ok = true;
  for (std::size_t at = 0; at < bytes.size() && ok; at += piece) {
    ok = spill.write({bytes.data() + at, std::min(piece, bytes.size() - at)});
  }
  return ok;
}

bool empty_dir(const std::string& path) { return std::filesystem::is_empty(path); }

std::string copied(Spill& spill) {
  StringSink sink;
  EXPECT_TRUE(spill.copy_to(sink));
  return sink.text;
}

TEST(Spill, GivesBackWhatItWasGivenFromMemoryOrFile) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::size_t memory;
    bool spilled;
  };
  const Case kCases[] = {
      {"nothing", 0, 0, false},
      {"in memory", 100000, 256 * 1024, false},
      {"memory exactly full", 2 * Spill::kBlockSize, 2 * Spill::kBlockSize, false},
      {"a byte past memory", 2 * Spill::kBlockSize + 1, 2 * Spill::kBlockSize, true},
      {"all in the file", 300000, 0, true},
      {"mostly in the file", 1000000, 64 * 1024, true},
  };
  for (const Case& c : kCases) {
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{4096}, std::size_t{70000}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const std::string bytes = noise(c.bytes, 3);
      Spill spill(c.bytes, c.memory);
      ASSERT_TRUE(write_in_pieces(spill, bytes, piece));
      EXPECT_TRUE(spill.keeping());
      EXPECT_EQ(spill.size(), c.bytes);
      EXPECT_EQ(spill.spilled(), c.spilled);
      EXPECT_TRUE(copied(spill) == bytes);
      EXPECT_TRUE(copied(spill) == bytes) << "copied out twice";
    }
  }
}

TEST(Spill, GivesUpPastItsBound) {
  for (const std::size_t memory : {std::size_t{0}, std::size_t{1} << 20}) {
    SCOPED_TRACE("memory " + std::to_string(memory));
    Spill spill(5000, memory);
    EXPECT_TRUE(spill.write({std::string(5000, 'a').data(), 5000}));
    EXPECT_FALSE(spill.write({"b", 1}));
    EXPECT_EQ(spill.state(), Spill::State::kAbandoned);
    EXPECT_FALSE(spill.write({"c", 1})) << "and stays so";
    StringSink sink;
    EXPECT_FALSE(spill.copy_to(sink));
    EXPECT_EQ(sink.text, "");
  }
}

// The file is made only when memory is full, in the directory given (or $TMPDIR), and leaves
// no name behind.
TEST(Spill, MakesANamelessFileOnlyWhenMemoryIsFull) {
  test::TempDir dir;
  const std::string bytes = noise(200000, 5);
  {
    Spill spill(bytes.size(), 64 * 1024, dir.path());
    ASSERT_TRUE(spill.write({bytes.data(), 60000}));
    EXPECT_FALSE(spill.spilled());
    ASSERT_TRUE(write_in_pieces(spill, bytes.substr(60000), 9999));
    EXPECT_TRUE(spill.spilled());
    EXPECT_TRUE(empty_dir(dir.path())) << "no name in the directory";
    EXPECT_TRUE(copied(spill) == bytes);
  }
  EXPECT_TRUE(empty_dir(dir.path()));
}

// A directory that cannot take the file, or a file that cannot grow (a full disk): the spill
// fails with the system's error, lets go, and says so to whoever writes into it.
// The descriptors this process holds.
std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(Spill, SpillsShareOneFileAndItsBlocks) {
  // Four spills past their memory, written in turns, one given up halfway (its blocks used
  // again by the others): one descriptor between them, and each gives back what it was given.
  test::TempDir dir;
  const std::size_t before = open_descriptors();
  SpillFile file(dir.path());
  std::vector<std::string> bytes;
  std::vector<std::unique_ptr<Spill>> spills;
  for (unsigned i = 0; i < 4; ++i) {
    bytes.push_back(noise(300000 + 70001 * i, 10 + i));
    spills.push_back(std::make_unique<Spill>(bytes.back().size(), 64 * 1024, file));
  }
  for (std::size_t at = 0; at < bytes.back().size(); at += 7777) {
    for (std::size_t i = 0; i < spills.size(); ++i) {
      if (i == 1 && at >= 150000) spills[i]->abandon();
      if (at >= bytes[i].size() || !spills[i]->keeping()) continue;
      const std::size_t n = std::min<std::size_t>(7777, bytes[i].size() - at);
      ASSERT_TRUE(spills[i]->write({bytes[i].data() + at, n}));
    }
  }
  EXPECT_EQ(open_descriptors(), before + 1);
  EXPECT_TRUE(empty_dir(dir.path())) << "no name in the directory";
  for (std::size_t i = 0; i < spills.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 1) {
      EXPECT_EQ(spills[i]->state(), Spill::State::kAbandoned);
      continue;
    }
    EXPECT_TRUE(spills[i]->spilled());
    EXPECT_TRUE(copied(*spills[i]) == bytes[i]);
  }
}

TEST(Spill, FailsWhenTheFileCannotBeMadeOrWritten) {
  test::TempDir dir;
  const std::string bytes = noise(500000, 9);
  {
    Spill spill(bytes.size(), 64 * 1024, dir.path() + "/missing");
    EXPECT_TRUE(spill.write({bytes.data(), 1000})) << "in memory, no file needed yet";
    EXPECT_FALSE(write_in_pieces(spill, bytes.substr(1000), 4096));
    EXPECT_EQ(spill.state(), Spill::State::kFailed);
    EXPECT_EQ(spill.error(), ENOENT);
    EXPECT_FALSE(spill.write({"x", 1}));
  }
  {
    Spill spill(bytes.size(), 0, dir.path() + "/missing");
    EXPECT_FALSE(spill.open_file()) << "asked for before the first byte";
    EXPECT_EQ(spill.error(), ENOENT);
  }
  {
    // The largest file this process may write is cut down for a moment, as a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Spill spill(bytes.size(), 0, dir.path());
    const bool written = write_in_pieces(spill, bytes, 4096);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(spill.state(), Spill::State::kFailed);
    EXPECT_EQ(spill.error(), EFBIG);
  }
}

TEST(RowRing, EveryReaderGetsEveryRowInOrder) {
  for (const std::size_t ring_bytes : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    SCOPED_TRACE("ring of " + std::to_string(ring_bytes));
    constexpr std::size_t kRowBytes = 7;
    constexpr std::size_t kRows = 5000;
    RowRing ring(kRowBytes, 3, ring_bytes);
    std::vector<std::string> got(3);
    std::vector<std::jthread> readers;
    for (std::size_t r = 0; r < 3; ++r) {
      readers.emplace_back([&, r] {
        for (std::span<const std::uint8_t> rows; !(rows = ring.read(r)).empty();) {
          got[r].append(reinterpret_cast<const char*>(rows.data()), rows.size());
          // The last reader stops halfway: the others go on without it.
          if (r == 2 && got[r].size() >= kRows * kRowBytes / 2) return ring.leave(r);
        }
      });
    }
    std::string want;
    for (std::size_t i = 0; i < kRows; ++i) {
      const std::span<std::uint8_t> row = ring.next_row();
      ASSERT_EQ(row.size(), kRowBytes);
      for (std::size_t b = 0; b < kRowBytes; ++b) row[b] = static_cast<std::uint8_t>(i * 7 + b);
      want.append(reinterpret_cast<const char*>(row.data()), kRowBytes);
    }
    ring.close();
    readers.clear();
    EXPECT_TRUE(got[0] == want);
    EXPECT_TRUE(got[1] == want);
    EXPECT_TRUE(got[2] == want.substr(0, got[2].size()));
    EXPECT_GE(got[2].size(), kRows * kRowBytes / 2);
  }
}

}  // namespace
}  // namespace monops::io

namespace monops::codec {
namespace {

// The rows as they are, and their run-length coding: two codings of different sizes.
class Copy final : public RowCoder {
 public:
  Copy(io::Sink& out, std::uint64_t& rows) : out_(out), rows_(rows) {}
  void row(std::span<const std::uint8_t> bytes) override {
    ok_ = out_.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) && ok_;
    ++rows_;
  }
  bool finish() override { return ok_; }
  std::uint64_t size() const override { return out_.count; }

 private:
  ByteCountingSink out_;
  std::uint64_t& rows_;
  bool ok_ = true;
};

class RunLength final : public RowCoder {
 public:
  explicit RunLength(io::Sink& out) : out_(out), coder_(out_) {}
  void row(std::span<const std::uint8_t> bytes) override {
    static_cast<void>(coder_.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }
  bool finish() override { return coder_.finish(); }
  std::uint64_t size() const override { return out_.count; }

 private:
  ByteCountingSink out_;
  RunLengthEncoder coder_;
};

// Noise, with white stretches (as long as three bytes) between: its run-length data are
// about as large as the rows, so that neither coding beats the other.
std::vector<std::uint8_t> rows_of(std::size_t row_bytes, std::size_t height, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> rows(row_bytes * height, 0xFF);
  for (std::size_t i = 0; i < rows.size(); i += 1 + rng() % 4) {
    rows[i] = static_cast<std::uint8_t>(rng());
  }
  return rows;
}

struct Outcome {
  std::vector<io::Spill::State> states;
  std::vector<std::string> data;
  std::uint64_t copied_rows = 0;  // the rows the copy took before it was given up or finished
};

// `rows` through a copy and a run-length coder (which says how much it can still write);
// the copy kept within `copy_bound` (and told its size, where `copy_known`); cancelled after
// `cancel_after` rows, if given.
Outcome code(const std::vector<std::uint8_t>& rows, std::size_t row_bytes, bool threads,
             std::uint64_t copy_bound, std::size_t cancel_after = SIZE_MAX,
             bool copy_known = false) {
  const std::size_t height = rows.size() / row_bytes;
  Outcome outcome;
  Candidates candidates(row_bytes, height, {4096, {}, threads, 3000});
  candidates.add([&outcome](io::Sink& out) { return std::make_unique<Copy>(out, outcome.copied_rows); },
                 copy_bound, {}, copy_known ? rows.size() : 0);
  candidates.add([](io::Sink& out) { return std::make_unique<RunLength>(out); }, UINT64_MAX,
                 [row_bytes](std::uint64_t left) {
                   // The coder may hold a full buffer and an open literal block of its own.
                   return max_run_length_size(left * row_bytes) + 2 * 4096 + 2 * 128 + 8;
                 });
  for (std::size_t y = 0; y < height && y < cancel_after; ++y) {
    candidates.row({rows.data() + y * row_bytes, row_bytes});
  }
  if (cancel_after < height) {
    candidates.cancel();
  } else {
    candidates.finish();
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    io::Spill& spill = candidates.spill(i);
    outcome.states.push_back(spill.state());
    if (spill.keeping()) {
      io::StringSink sink;
      EXPECT_TRUE(spill.copy_to(sink));
      outcome.data.push_back(sink.text);
    } else {
      outcome.data.emplace_back();
    }
  }
  return outcome;
}

std::string run_length_of(const std::vector<std::uint8_t>& rows) {
  io::StringSink sink;
  RunLengthEncoder coder(sink);
  EXPECT_TRUE(coder.write({reinterpret_cast<const char*>(rows.data()), rows.size()}));
  EXPECT_TRUE(coder.finish());
  return sink.text;
}

using State = io::Spill::State;

// Every coding is the one its coder makes alone, whether the coders run on threads of their
// own or on the caller's.
TEST(Candidates, CodeEveryRowOnThreadsOrNot) {
  const std::vector<std::uint8_t> rows = rows_of(333, 900, 1);
  const std::string all(rows.begin(), rows.end());
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "threads" : "one thread");
    const Outcome o = code(rows, 333, threads, UINT64_MAX);
    ASSERT_EQ(o.states, (std::vector<State>{State::kKeeping, State::kKeeping}));
    EXPECT_TRUE(o.data[0] == all);
    EXPECT_TRUE(o.data[1] == run_length_of(rows));
  }
}

// A coding past its bound is given up; one larger than another can still become is given up
// too, long before the end; a tie keeps both.
TEST(Candidates, GiveUpACodingPastItsBoundOrBeaten) {
  const std::vector<std::uint8_t> white(100 * 800, 0xFF);  // run-length data far smaller
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "threads" : "one thread");
    EXPECT_EQ(code(white, 100, threads, 5000).states,
              (std::vector<State>{State::kAbandoned, State::kKeeping}));
    EXPECT_EQ(code(white, 100, threads, UINT64_MAX).states,
              (std::vector<State>{State::kAbandoned, State::kKeeping}))
        << "the copy grows past all the run-length data can become";
    // Noise codes larger as run-length data than as it is: neither is beaten (the copy has no
    // most it can become).
    const std::vector<std::uint8_t> noise = [] {
      std::vector<std::uint8_t> v(100 * 800);
      std::mt19937 rng(2);
      for (std::uint8_t& b : v) b = static_cast<std::uint8_t>(rng());
      return v;
    }();
    EXPECT_EQ(code(noise, 100, threads, UINT64_MAX).states,
              (std::vector<State>{State::kKeeping, State::kKeeping}));
  }
}

// A coding whose size is known from the start is given up as soon as another is sure to end
// smaller, a few rows in, rather than once it has grown past what the other can become; where
// none is sure to, it is kept.
TEST(Candidates, GiveUpACodingOfKnownSizeAsSoonAsAnotherIsSureToBeSmaller) {
  const std::vector<std::uint8_t> white(100 * 800, 0xFF);
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "threads" : "one thread");
    const Outcome known = code(white, 100, threads, UINT64_MAX, SIZE_MAX, true);
    EXPECT_EQ(known.states, (std::vector<State>{State::kAbandoned, State::kKeeping}));
    // The run-length data's most (rows / 128 and the bytes its coder may hold) is below the
    // copy's size after some 100 rows; the ring hands them on in blocks of 3000 bytes.
    EXPECT_LT(known.copied_rows, 200u);
    const Outcome grown = code(white, 100, threads, UINT64_MAX);
    EXPECT_GT(grown.copied_rows, 400u) << "without its size, the copy is beaten only once larger";
    const Outcome noise = code(rows_of(100, 800, 3), 100, threads, UINT64_MAX, SIZE_MAX, true);
    EXPECT_EQ(noise.states, (std::vector<State>{State::kKeeping, State::kKeeping}));
    EXPECT_EQ(noise.copied_rows, 800u);
  }
}

// Cancelled: the rows given are coded, the coders not finished.
TEST(Candidates, CancelledKeepTheRowsGiven) {
  const std::vector<std::uint8_t> rows = rows_of(50, 400, 4);
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "threads" : "one thread");
    const Outcome o = code(rows, 50, threads, UINT64_MAX, 123);
    EXPECT_TRUE(o.data[0] == std::string(rows.begin(), rows.begin() + 123 * 50));
  }
}

}  // namespace
}  // namespace monops::codec
