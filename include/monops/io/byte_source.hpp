#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace monops::io {

// Whether a source closes the descriptor it reads when it is destroyed.
enum class CloseFd : bool { kNo, kYes };

// Stores up to `buffer.size()` (at least 1) bytes at the front of `buffer` and says how many:
// at least 1, or 0 at the end of input, or -1 when reading failed. Called again after an end
// or a failure never.
using ReadFunction = std::function<std::ptrdiff_t(std::span<std::uint8_t> buffer)>;

// A buffered source of bytes: a file descriptor or a read function, read through a 64 KiB
// buffer, or a block of memory. Bytes pass untranslated. End of input and a read error are
// kept apart; after either, every further read reports the end. A descriptor that does not
// block is waited on, so that it reads as a blocking one.
class ByteSource {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Reads from `fd`, from where it stands; closes it at the end only with CloseFd::kYes.
  explicit ByteSource(int fd, CloseFd close = CloseFd::kNo);
  // Reads whatever `read` stores.
  explicit ByteSource(ReadFunction read);
  // Reads the bytes of `data`, which must outlive the source.
  explicit ByteSource(std::span<const std::uint8_t> data);
  // The same, handing the bytes out at most `block` (at least 1) at a time, as reads of a
  // file may arrive, so that tests and fuzzing can put the ends of the buffer anywhere.
  ByteSource(std::span<const std::uint8_t> data, std::size_t block);
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte (0 to 255), or -1 at the end of input or after a read error.
  int next() {
    if (pos_ != end_) return *pos_++;
    return refill() ? *pos_++ : -1;
  }

  // The bytes already buffered and not yet consumed. `consume(n)` takes n of them.
  std::span<const std::uint8_t> buffered() const { return {pos_, end_}; }
  void consume(std::size_t n) {
    assert(n <= static_cast<std::size_t>(end_ - pos_) && "only buffered bytes are consumed");
    pos_ += n;
  }

  // Fetches more bytes behind the unconsumed ones, which stay buffered (moved to the front of
  // the buffer), so that a reader needing two bytes together never has to take them from two
  // blocks. Keep fewer than kBufferSize unconsumed. False when no further byte arrived: the
  // end of input (or the limit), or a read error.
  [[nodiscard]] bool refill();

  // The next `n` bytes (n below kBufferSize), left unconsumed; fewer when the input ends first.
  std::span<const std::uint8_t> peek(std::size_t n);

  // Copies up to `out.size()` bytes; returns how many arrived.
  [[nodiscard]] std::size_t read(std::span<std::uint8_t> out);

  bool failed() const { return failed_; }

  // Where the source stands: the bytes consumed since it began (for a descriptor, since where
  // it stood when the source was made), moved by seek().
  std::uint64_t offset() const {
    return fetched_ - static_cast<std::uint64_t>(end_ - pos_);
  }
  // Whether the source can move back: a regular file, or memory handed out whole. A read
  // function, a pipe, a terminal and memory handed out block by block (as reads of a pipe
  // arrive) are read as they come and only ever move forward.
  bool seekable() const;
  // For a seekable source, its bytes from where it began to the end; none otherwise.
  std::optional<std::uint64_t> size() const;
  // Moves to `target`, counted as offset() counts. Forward on any source (the bytes between are
  // read and dropped); back only on a seekable one. False when the source cannot go back, when
  // the input ends before `target` (the source then stands at its end) or when reading fails.
  [[nodiscard]] bool seek(std::uint64_t target);

  // Ends the input at `end`, counted as offset() counts, until the limit is set again: no read,
  // peek, refill or seek goes past it, and there the source reports the end of input (not a
  // failure). Bytes already fetched past it stay buffered, hidden, for when the limit is lifted
  // or moved on. `end` is not before offset(). None lifts the limit. Seeking and size() still
  // count the whole input.
  void set_limit(std::optional<std::uint64_t> end);

  // A second reader of the same bytes, for reading one input in several places at once (on
  // threads of their own): for a regular file, its descriptor read with pread() at the new
  // source's own offset, so that no descriptor is opened (the bytes are always those of the
  // file this source reads, whatever its name comes to name) and neither source moves the
  // other; for memory handed out whole, the same memory. It stands at offset 0 and counts
  // offsets as this source does. This source must outlive it. None for a source that cannot
  // go back (seekable()).
  std::unique_ptr<ByteSource> another_reader() const;

 private:
  struct Positioned {};
  // Reads `fd` with pread() from `origin` on (another_reader()).
  ByteSource(Positioned, int fd, std::uint64_t origin);

  // Stores up to `room` bytes at `at` from the descriptor or the read function: how many,
  // 0 at the end, -1 on a failure.
  std::ptrdiff_t fill(std::uint8_t* at, std::size_t room);
  // Blocks until the descriptor has data, an end or an error to report; false when it cannot.
  bool wait_readable() const;
  // Hides the buffered bytes past the limit; shows the hidden ones that it no longer covers.
  void apply_limit();

  int fd_ = -1;
  bool close_fd_ = false;
  bool positioned_ = false;  // read with pread() at origin_ + fetched_ + hidden_
  ReadFunction read_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::span<const std::uint8_t> memory_;
  std::size_t block_ = 0;  // memory handed out per refill; 0: all of it at once
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool at_end_ = false;
  bool failed_ = false;
  // The bytes brought into the buffer since the source began, up to end_, so that pos_ stands
  // at fetched_ - (end_ - pos_). For memory, the bytes up to end_.
  std::uint64_t fetched_ = 0;
  // Where the input ends for now (set_limit), and the bytes fetched past end_ and hidden
  // because they lie past it: they follow end_ in the buffer (or in memory).
  std::uint64_t limit_ = UINT64_MAX;
  std::size_t hidden_ = 0;
  // For a descriptor: -1 until asked, then 1 for a regular file whose position moves, else 0;
  // and where the descriptor stood when the source was made.
  mutable int seekable_ = -1;
  mutable std::uint64_t origin_ = 0;
};

}  // namespace monops::io
