#pragma once

// What report mode (-d) says of an input, as numbers and words rather than lines of text.

#include <cstdint>
#include <string>
#include <vector>

#include "monops/io/status.hpp"
#include "python/input.hpp"

namespace monops::python {

// One PCX header's fields, 16-bit ones signed as the report shows them.
struct HeaderFields {
  bool pcx = false;  // the manufacturer byte is 0x0A; the rest is left out otherwise
  std::uint8_t manufacturer = 0;
  std::uint8_t version = 0;
  std::string version_text;  // "3.0", "2.8 with palette info.", ... "unknown."
  std::uint8_t encoding = 0;
  std::string compression;  // "Run length" or "Unknown"
  std::uint8_t bits_per_pixel = 0;
  std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::int16_t hdpi = 0, vdpi = 0;
  std::uint8_t planes = 0;
  std::int16_t bytes_per_line = 0;
  std::int32_t total_bytes = 0;  // one plane's bytes over every row, as the report counts them
};

struct Description {
  bool dcx = false;
  std::uint32_t table_bytes = 0;       // a DCX file's magic number and page table
  std::vector<std::uint32_t> offsets;  // where each DCX page starts
  std::vector<HeaderFields> headers;   // the one image's, or each DCX page's
};

// Reads the header (a DCX file's table, then each page's header) of `input`.
io::Status describe(const Input& input, Description& description);

}  // namespace monops::python
