#include <algorithm>
#include <cstring>

#include "pcx/pcx_reader.hpp"

namespace monops::pcx {

LineBuffer* read_scan_line(const PcxHeader& header, LineBuffer& line, io::ByteSource& in) {
  if (line.empty()) {
    const std::uint16_t length = line_length(header);
    if (length == 0) return nullptr;
    line.assign(length, 0);
  }
  // A line created for another header keeps its size: never store past it.
  const std::size_t length = std::min<std::size_t>(line.size(), line_length(header));
  std::uint8_t* const out = line.data();

  std::size_t pos = 0;
  while (pos < length) {
    const int code = in.next();
    if (code < 0) return nullptr;
    if (code < 0xC0) {  // 00xxxxxx to 10xxxxxx: a literal byte
      out[pos++] = static_cast<std::uint8_t>(code);
      continue;
    }
    const int value = in.next();  // 11cccccc: the next byte, c times (0 to 63)
    if (value < 0) return nullptr;
    const std::size_t count = static_cast<std::size_t>(code & 0x3F);
    const std::size_t stored = std::min(count, length - pos);
    std::memset(out + pos, value, stored);
    pos += count;
  }
  return &line;
}

}  // namespace monops::pcx
