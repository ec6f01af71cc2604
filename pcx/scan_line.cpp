#include <algorithm>
#include <cstring>

#include "pcx/pcx_reader.hpp"

namespace monops::pcx {

namespace {

constexpr std::uint8_t kRunMark = 0xC0;  // 11cccccc: c copies (0 to 63) of the next byte
constexpr std::size_t kCountMask = 0x3F;

}  // namespace

LineBuffer* read_scan_line(const PcxHeader& header, LineBuffer& line, io::ByteSource& in) {
  if (line.empty()) {
    const std::uint16_t length = line_length(header);
    if (length == 0) return nullptr;
    line.assign(length, 0);
  }
  // A line created for another header keeps its size: never store past it.
  const std::size_t length = std::min<std::size_t>(line.size(), line_length(header));
  std::uint8_t* const out = line.data();

  // The codes are taken straight from the source's buffer, a block at a time. Only a run whose
  // code byte ends one block and whose value byte opens the next is read otherwise.
  std::size_t pos = 0;
  while (pos < length) {
    const std::span<const std::uint8_t> block = in.buffered();
    const std::uint8_t* p = block.data();
    const std::uint8_t* const end = p + block.size();

    while (end - p >= 2 && pos < length) {  // a code and the byte after it are at hand
      const std::uint8_t code = p[0];
      if (code < kRunMark) {  // 00xxxxxx to 10xxxxxx: a literal byte
        out[pos++] = code;
        p += 1;
        continue;
      }
      // A run; copies that would fall past the end of the line are dropped.
      const std::size_t count = code & kCountMask;
      std::memset(out + pos, p[1], std::min(count, length - pos));
      pos += count;
      p += 2;
    }
    in.consume(static_cast<std::size_t>(p - block.data()));
    if (pos >= length) break;

    if (p == end) {  // the block is used up
      if (!in.refill()) return nullptr;
      continue;
    }
    const std::uint8_t code = *p;  // the block's last byte
    in.consume(1);
    if (code < kRunMark) {
      out[pos++] = code;
      continue;
    }
    const int value = in.next();  // the run's value byte opens the next block
    if (value < 0) return nullptr;
    const std::size_t count = code & kCountMask;
    std::memset(out + pos, value, std::min(count, length - pos));
    pos += count;
  }
  return &line;
}

}  // namespace monops::pcx
