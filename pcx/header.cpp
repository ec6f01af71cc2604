#include <cstring>

#include "pcx/pcx_reader.hpp"

namespace monops::pcx {

PcxHeader* read_header(PcxHeader& header, io::ByteSource& in) {
  std::array<std::uint8_t, sizeof(PcxHeader)> bytes{};
  in.rewind();
  const std::size_t got = in.read(bytes);
  std::memcpy(&header, bytes.data(), sizeof header);
  return got == bytes.size() ? &header : nullptr;
}

std::uint16_t line_length(const PcxHeader& header) {
  return static_cast<std::uint16_t>(unsigned{header.planes} * header.bytes_per_line.value());
}

}  // namespace monops::pcx
