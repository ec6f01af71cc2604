#include "pcx/scan_line.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "pcx/run_codes.hpp"

namespace monops::pcx {

namespace {

constexpr std::size_t kCountMask = 0x3F;

// Decodes the codes that start within the 64 bytes from `p` (the block must hold one byte
// more, for a run's value byte), while the line has room for 64 more bytes from `pos`.
// Every code is stored the same way, with no branch on its kind that the processor would have
// to guess: 16 copies of its value (the code itself for a literal, the next byte for a run), 64
// when a run counts more than 16, and `pos` moves on by its count. Copies past the count are
// surplus, which the following codes overwrite. Which bytes open a run comes from a mask of
// the window's run codes, so finding the next code does not wait on a load. Returns how many
// bytes the codes took.
std::size_t decode_window(const std::uint8_t* p, std::uint8_t* out, std::size_t& pos,
                          std::size_t length) {
  assert(length - pos >= 64 && "the window's stores stay inside the line");
  const std::uint64_t runs = run_code_bits(p);
  // The literals before the window's first run code (all 64 when it has none) go in one copy.
  std::size_t i = static_cast<std::size_t>(std::countr_zero(runs));
  std::memcpy(out + pos, p, 64);
  pos += i;
  while (i < 64 && length - pos >= 64) {
    const std::size_t run = (runs >> i) & 1;  // 1 for a run, 0 for a literal
    const std::uint8_t value = p[i + run];
    const std::size_t count = run * (p[i] & kCountMask) + (1 - run);
    std::memset(out + pos, value, 16);
    if (count > 16) std::memset(out + pos + 16, value, 48);
    pos += count;
    i += 1 + run;
  }
  return i;
}

}  // namespace

io::Status read_scan_line(const PcxHeader& header, LineBuffer& line, io::ByteSource& in) {
  if (line.empty()) {
    const std::uint16_t length = line_length(header);
    if (length == 0) return {io::StatusCode::kZeroLengthLine};
    line.assign(length, 0);
  }
  // A line created for another header keeps its size: never store past it.
  const std::size_t length = std::min<std::size_t>(line.size(), line_length(header));
  if (length == 0) return {};  // nothing to store
  return read_scan_line(header, std::span<std::uint8_t>(line.data(), length), in);
}

io::Status read_scan_line(const PcxHeader& header, std::span<std::uint8_t> line,
                          io::ByteSource& in) {
  assert(line.size() <= line_length(header) && "a line is at most the header's length");
  const std::size_t length = line.size();
  if (length == 0) return {io::StatusCode::kZeroLengthLine};
  std::uint8_t* const out = line.data();
  if (header.encoding == 0) {
    if (in.read({out, length}) != length) return {io::StatusCode::kShortRow};
    return {};
  }

  // The codes are taken straight from the source's buffered block. A run whose value byte has
  // not arrived yet stays unconsumed: the refill keeps it in front of the next bytes.
  std::size_t pos = 0;
  for (;;) {
    const std::span<const std::uint8_t> block = in.buffered();
    const std::uint8_t* p = block.data();
    const std::uint8_t* const end = p + block.size();

    while (end - p > 64 && length - pos >= 64) p += decode_window(p, out, pos, length);

    // Near the end of the line or of the block, one code at a time with exact stores.
    while (p != end && pos < length) {
      const std::uint8_t code = p[0];
      if (code < kRunMark) {  // 00xxxxxx to 10xxxxxx: a literal byte
        out[pos++] = code;
        p += 1;
        continue;
      }
      if (end - p < 2) break;  // the value byte is still to come
      // A run; copies that would fall past the end of the line are dropped.
      const std::size_t count = code & kCountMask;
      std::memset(out + pos, p[1], std::min(count, length - pos));
      pos += count;
      p += 2;
    }
    in.consume(static_cast<std::size_t>(p - block.data()));
    if (pos >= length) return {};
    if (!in.refill()) return {io::StatusCode::kShortRow};
  }
}

}  // namespace monops::pcx
