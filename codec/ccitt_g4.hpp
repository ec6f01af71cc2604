#pragma once

// A CCITT T.6 (Group 4) encoder for one image, the data a PostScript CCITTFaxDecode filter
// reads with /K -1: two-dimensional coding of each row against the one above it (an all-white
// row above the first), no end-of-line codes, no byte alignment of rows, and the end-of-block
// code (EOFB) after the last row. It holds two rows of the image whatever its height (the row
// above and the row being coded, as the positions where their colour changes) and a small
// output buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "monops/io/text_writer.hpp"

namespace monops::codec {

// Which bit value of the rows the encoder codes as white. Group 4 codes white and black runs
// differently, and a page codes smallest when its background is white. The decoder is told
// the same thing: with kOnes, /BlackIs1 false (a white pixel decodes as 1); with kZeros,
// /BlackIs1 true (a black pixel decodes as 1). Either way the decoded rows are the bits given.
enum class WhiteBits : std::uint8_t { kOnes, kZeros };

// The /BlackIs1 value that decodes the encoder's data back to the rows it was given.
constexpr bool black_is_1(WhiteBits white) { return white == WhiteBits::kZeros; }

class G4Encoder {
 public:
  // Output leaves in blocks of this many bytes (and the rest on finish()).
  static constexpr std::size_t kBufferSize = 4096;

  // Codes rows of `width` pixels into `out`. Each row is (width + 7) / 8 bytes, the first
  // pixel in the most significant bit of the first byte, as PCX scan lines and PostScript
  // image rows hold them; the bits of the last byte beyond `width` are ignored.
  G4Encoder(io::Sink& out, std::uint32_t width, WhiteBits white = WhiteBits::kOnes);
  G4Encoder(const G4Encoder&) = delete;
  G4Encoder& operator=(const G4Encoder&) = delete;

  std::size_t row_bytes() const { return row_bytes_; }

  // Codes the next row, which must hold row_bytes() bytes.
  void row(std::span<const std::uint8_t> bytes);

  // Writes EOFB, pads the last byte with 0 bits and hands every byte still held to the sink.
  // False when any write to the sink failed (output stops at the first failure).
  [[nodiscard]] bool finish();

 private:
  // Entries equal to the width after a row's changes, so that the coding loop can look two
  // changes past the last one (and one more after a pass) without a bounds test.
  static constexpr std::size_t kSentinels = 4;
  // Room past the changes and the sentinels for the positions find_changes stores ahead of its
  // count, four at a time.
  static constexpr std::size_t kChangeSlack = 4;
  // Entries of a list of changes: a 0 before them (so that the coding loop can step back one
  // change from the first without a test), at most a change per pixel, the sentinels and the
  // slack.
  static constexpr std::size_t changes_size(std::uint32_t width) {
    return 1 + std::size_t{width} + kSentinels + kChangeSlack;
  }
  // Room past a full block: the bit writer stores eight bytes at a time, and a row's coding
  // hands a block to the sink only between steps (each at most 7 bytes).
  static constexpr std::size_t kBufferSlack = 64;

  // Writes the positions of the row's changing pixels (those whose colour differs from the
  // pixel before; pixel 0 is compared with white) to current_, then the sentinels; returns how
  // many there are. The bits past the width are ignored.
  std::size_t find_changes(std::span<const std::uint8_t> bytes);
  // Hands the first kBufferSize bytes of the buffer to the sink and moves the rest, up to `at`,
  // to the front; returns where the rest ends.
  std::uint8_t* flush_block(std::uint8_t* at);
  void flush();

  io::Sink& out_;
  std::uint32_t width_;
  std::size_t row_bytes_;
  std::uint64_t flip_;  // XOR that makes a loaded bit 1 black
  // The changing pixels of the row above and of the row being coded, from index 1 (index 0
  // holds 0), each list followed by the sentinels: at most one per pixel, whatever the height
  // of the image.
  std::unique_ptr<std::uint32_t[]> above_;
  std::unique_ptr<std::uint32_t[]> current_;
  std::size_t above_count_ = 0;
  // Output bits not yet counted in used_: the low pending_ bits of bits_, fewer than 8 of
  // them. buffer_[used_] onwards is scratch that the next store overwrites.
  std::uint64_t bits_ = 0;
  std::uint32_t pending_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace monops::codec
