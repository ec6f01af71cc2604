#pragma once

// Builds small PCX files in memory for tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace monops::test {

struct PcxFields {
  std::uint8_t manufacturer = 0x0A;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bits_per_pixel = 1;
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint16_t hdpi = 300, vdpi = 300;
  std::uint8_t planes = 1;
  std::uint16_t bytes_per_line = 0;
};

// The 128-byte header for `fields`, little-endian, palette and filler zero.
std::string pcx_header(const PcxFields& fields);

// A header followed by `data`, the encoded scan lines, as written.
std::string pcx_file(const PcxFields& fields, const std::vector<std::uint8_t>& data);

// Rows of literal bytes, run-length encoded the simple way: bytes of 0xC0 and above become
// runs of one.
std::vector<std::uint8_t> encode_rows(const std::vector<std::vector<std::uint8_t>>& rows);

// A PCX file of `height` rows, each made by `row(y, bytes)` (`bytes` holds the row before it,
// all white at first), encoded with runs of up to 63 equal bytes, so that a large page of long
// runs stays a small file.
std::string runs_pcx(std::uint16_t width, std::uint16_t height,
                     const std::function<void(std::uint16_t, std::vector<std::uint8_t>&)>& row);

// A page `width` pixels wide and 6 rows high at `dpi` (0: none stated), its bytes a pattern of
// the width: each page of a test file its own width, so that the width names the page in a
// job or a document.
std::string numbered_page(std::uint16_t width, std::uint16_t dpi = 300);

}  // namespace monops::test
