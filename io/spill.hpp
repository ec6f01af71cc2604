#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "monops/io/text_writer.hpp"

namespace monops::io {

// A temporary file that has no name (made in $TMPDIR, or /tmp when it is unset or empty, and
// unlinked at once, so that nothing is left behind whatever becomes of the program), handed
// out in blocks: spills that share it (the codings of one page) need one descriptor between
// them. Safe to use from several threads.
class SpillFile {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // `directory`: where the file is made; empty for $TMPDIR or /tmp.
  explicit SpillFile(std::string directory = {});
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes the file unless it is made: 0, or the error number of why it cannot be.
  int open();
  // The place of a block to write (one given back first); open() before.
  std::uint64_t take_block();
  void give_back(std::uint64_t block);
  // 0, or the error number of a write or read that failed (a file shorter than was written
  // reads as EIO, a write that takes nothing as ENOSPC).
  int write(std::uint64_t at, std::span<const char> bytes);
  int read(std::uint64_t at, std::span<char> bytes);

 private:
  std::string directory_;
  std::mutex mutex_;
  int fd_ = -1;
  std::uint64_t end_ = 0;             // the blocks handed out so far end here
  std::vector<std::uint64_t> free_;   // blocks given back
};

// Keeps the bytes written to it so that they can be copied out later, whatever their number:
// in memory up to a budget (pages mapped for the spill alone, so that memory let go goes back
// to the system whichever thread wrote it); past it, all of them in blocks of a temporary file
// (the bytes move into it and their memory is let go, so that spills past their budget hold
// only a staging block each). It gives up once more bytes came than a bound (abandoned: whoever
// writes them no longer needs them) or when the file cannot be made or written (failed);
// either way it lets go of what it held, and every later write returns false, so that an
// encoder writing into it stops writing.
class Spill final : public Sink {
 public:
  static constexpr std::size_t kBlockSize = SpillFile::kBlockSize;

  enum class State : std::uint8_t { kKeeping, kAbandoned, kFailed };

  // Keeps up to `bound` bytes, at most `memory` of them (rounded up to whole blocks) in
  // memory (none where no memory can be mapped), the rest in a file of its own in `directory` (empty for $TMPDIR or /tmp).
  Spill(std::uint64_t bound, std::size_t memory, std::string directory = {});
  // The same in blocks of `file`, which outlives the spill.
  Spill(std::uint64_t bound, std::size_t memory, SpillFile& file);
  ~Spill() override;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  bool write(std::span<const char> bytes) override;

  // Makes the file now, where it would otherwise be made once memory is full, so that a
  // directory that cannot take it shows before anything is written; false (failed) when it
  // cannot be made.
  bool open_file();
  // Gives up: lets go of everything kept.
  void abandon();

  State state() const { return state_; }
  bool keeping() const { return state_ == State::kKeeping; }
  // The bytes written so far (while keeping, all of them are kept).
  std::uint64_t size() const { return size_; }
  // Whether the bytes went to the file.
  bool spilled() const { return in_file_; }
  // The error number of the failure (kFailed), 0 for none.
  int error() const { return error_; }

  // Writes everything kept to `out`, in the order it came; false when reading the file back
  // failed (state then kFailed, error() set) or `out` refused a write. Only while keeping.
  [[nodiscard]] bool copy_to(Sink& out);

 private:
  bool fail(int error);
  bool write_file(std::span<const char> bytes);
  bool flush_file();
  void release();
  void unmap();

  std::uint64_t bound_;
  std::size_t memory_;
  std::unique_ptr<SpillFile> own_file_;  // when no file is shared
  SpillFile& file_;
  State state_ = State::kKeeping;
  std::uint64_t size_ = 0;
  char* memory_pages_ = nullptr;  // the bytes kept in memory (memory_ bytes mapped), until the file
  bool in_file_ = false;          // the bytes went to the file (memory let go)
  std::vector<std::uint64_t> file_blocks_;       // where, a whole block each
  std::unique_ptr<char[]> staged_;  // bytes on their way to the file, a block at a time
  std::size_t staged_used_ = 0;
  int error_ = 0;
};

}  // namespace monops::io
