#pragma once

// zlib data (RFC 1950) as PDF's FlateDecode filter reads it, from the system's zlib.
//
// The input is coded in pieces of kPiece bytes, each a deflate stream of its own whose window
// starts with the kWindow bytes before it (as though they had just been coded), ended on a byte
// boundary (a sync flush) but the last, so that the pieces joined, behind one zlib header and
// in front of one Adler-32 of the whole, are one zlib stream. The pieces can then be coded on
// threads side by side; the bytes are the same however many threads code them, or none. Input
// of one piece or less is zlib's own stream of the same settings, byte for byte. The input of
// a small image is coded whole, with zlib's default window and memory (pieces cost a little
// more work, worth it only where threads can share it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "monops/io/text_writer.hpp"

namespace monops::codec {

// How the input is coded: as one stream, or in pieces (on threads of their own where they can
// be had); pieces make other bytes than one stream, the same whatever the threads.
enum class FlateSplit : std::uint8_t { kWhole, kPieces, kPiecesOnThreads };

// Takes bytes as a Sink and writes their compressed form to `out`. Holds, whatever the input's
// size, zlib's state: coded whole, some 256 KiB; in pieces, some 96 KiB, a piece of input and
// its output for each thread.
class FlateEncoder final : public io::Sink {
 public:
  // zlib's level 1: on pages of text and halftone its data are a few hundredths larger than
  // the default level's (6), and made more than twice as fast.
  static constexpr int kLevel = 1;
  // An 8 KiB window: a bilevel image repeats itself mostly one row back (1,275 bytes at
  // 1200 dpi across a Letter page), which it holds several times over; with its smaller hash
  // (memory level 7) the data are no larger than with zlib's default 32 KiB and level 8 on
  // pages of text and halftone, in 96 KiB of state rather than 256.
  static constexpr int kWindowBits = 13;
  static constexpr int kMemLevel = 7;
  // Coded whole: zlib's defaults (a smaller window slides more often, and costs more time than
  // its memory is worth on one stream).
  static constexpr int kWholeWindowBits = 15;
  static constexpr int kWholeMemLevel = 8;
  static constexpr std::size_t kWindow = std::size_t{1} << kWindowBits;
  // Pieces small enough that those in flight (one a thread) take little memory, large enough
  // that the window coded in front of each costs a quarter more hashing at most.
  static constexpr std::size_t kPiece = 32 * 1024;
  // Threads that code pieces side by side, the caller's thread handing them out in turn; each
  // holds a piece and zlib's state (some 140 KiB in all). Eight let zlib, the slowest of a
  // PDF page's codings, keep up with the others on a large page (the 1200 dpi text page: 36 ms
  // against 59 ms with three), for about 0.8 MB more at the peak.
  static constexpr std::size_t kThreads = 8;

  // Images of this many bytes or more are coded in pieces: on smaller ones threads gain little.
  static constexpr std::uint64_t kPiecesFrom = 2 * 1024 * 1024;
  // The split for `bytes` bytes of input: pieces from kPiecesFrom, on threads if `threads`.
  static FlateSplit split_for(std::uint64_t bytes, bool threads) {
    if (bytes < kPiecesFrom) return FlateSplit::kWhole;
    return threads ? FlateSplit::kPiecesOnThreads : FlateSplit::kPieces;
  }

  // With kPiecesOnThreads, where no threads can be had, the pieces are coded on the caller's.
  explicit FlateEncoder(io::Sink& out, FlateSplit split = FlateSplit::kPiecesOnThreads);
  ~FlateEncoder() override;
  FlateEncoder(const FlateEncoder&) = delete;
  FlateEncoder& operator=(const FlateEncoder&) = delete;

  // Compresses `bytes`; false once zlib or a write to `out` has failed (output then stops).
  bool write(std::span<const char> bytes) override;
  // Ends the stream and hands everything to `out`.
  [[nodiscard]] bool finish();

 private:
  struct Coder;
  struct Workers;
  struct Whole;

  // Hands the piece being filled on to be coded (`last`: the stream's end) and makes the next
  // one ready, its window the end of this one.
  bool hand_on(bool last);
  // Writes the oldest piece handed on once it is coded.
  bool take(Coder& coder);
  Coder& current();

  bool write_whole(std::span<const char> bytes, bool end);

  io::Sink& out_;
  bool threads_;
  std::unique_ptr<Whole> whole_;    // the input coded as one stream
  std::unique_ptr<Coder[]> coders_;  // one a thread, or one in all
  std::size_t coder_count_ = 1;
  std::unique_ptr<Workers> workers_;
  std::uint64_t pieces_ = 0;        // pieces handed on
  std::uint64_t taken_ = 0;         // pieces written
  std::uint32_t adler_ = 1;         // of the pieces written
  bool header_written_ = false;
  bool failed_ = false;
};

}  // namespace monops::codec
