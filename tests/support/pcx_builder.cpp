/*
 * Assembles PCX files as byte strings: a fixed header from PcxFields, then run-length coded rows.
 * Two encoders feed pcx_file, one that keeps each byte apart and one that merges equal neighbours.
 * The header fields are written as given, unchecked against the data, so a test can state sizes
 * that disagree with it.
 */
#include "pcx_builder.hpp"

namespace monops::test {

namespace {
void put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
}  // namespace

std::string pcx_header(const PcxFields& f) {
  std::string h(128, '\0');
  h[0] = static_cast<char>(f.manufacturer);
  h[1] = static_cast<char>(f.version);
  h[2] = static_cast<char>(f.encoding);
  h[3] = static_cast<char>(f.bits_per_pixel);
  put16(h, 4, f.xmin);
  put16(h, 6, f.ymin);
  put16(h, 8, f.xmax);
  put16(h, 10, f.ymax);
  put16(h, 12, f.hdpi);
  put16(h, 14, f.vdpi);
  h[65] = static_cast<char>(f.planes);
  put16(h, 66, f.bytes_per_line);
  return h;
}

std::string pcx_file(const PcxFields& fields, const std::vector<std::uint8_t>& data) {
  return pcx_header(fields) + std::string(data.begin(), data.end());
}

std::vector<std::uint8_t> encode_rows(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    for (const std::uint8_t b : row) {
      // A byte with both top bits set reads as a run count, so 0xC5 must go out as C1 C5.
      if (b >= 0xC0) out.push_back(0xC1);
      out.push_back(b);
    }
  }
  return out;
}

std::string runs_pcx(std::uint16_t width, std::uint16_t height,
                     const std::function<void(std::uint16_t, std::vector<std::uint8_t>&)>& row) {
  PcxFields f;
  // The limits are inclusive, so a width of 0 would wrap to 65535.
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = static_cast<std::uint16_t>(height - 1);
  f.bytes_per_line = static_cast<std::uint16_t>((width + 7) / 8);
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> bytes(f.bytes_per_line, 0xFF);
  for (std::uint32_t y = 0; y < height; ++y) {
    row(static_cast<std::uint16_t>(y), bytes);
    for (std::size_t x = 0; x < bytes.size();) {
      // The count has six bits, and runs stop at the row's end. A row of 100 bytes of 0xFF gives
      // FF FF (63 bytes), then E5 FF (37).
      std::size_t n = 1;
      while (x + n < bytes.size() && n < 63 && bytes[x + n] == bytes[x]) ++n;
      if (n > 1 || bytes[x] >= 0xC0) data.push_back(static_cast<std::uint8_t>(0xC0 | n));
      data.push_back(bytes[x]);
      x += n;
    }
  }
  return pcx_file(f, data);
}

std::string numbered_page(std::uint16_t width, std::uint16_t dpi) {
  PcxFields f;
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = 5;
  f.hdpi = f.vdpi = dpi;
  // Rounds the row up to an even number of bytes: 17 pixels take 4.
  f.bytes_per_line = static_cast<std::uint16_t>((width + 15) / 16 * 2);
  std::vector<std::vector<std::uint8_t>> rows(6, std::vector<std::uint8_t>(f.bytes_per_line));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      // The sum wraps at 256: width 300, row 1, byte 2 gives 343, stored as 87.
      rows[r][i] = static_cast<std::uint8_t>(width + 29 * r + 7 * i);
    }
  }
  return pcx_file(f, encode_rows(rows));
}

}  // namespace monops::test
