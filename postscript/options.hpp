#pragma once

// What a job is asked to be: where the image goes, how large, and how its bits are read.
// Front ends fill it (the command line from its arguments); the conversion run reads it.

#include <cstdint>

namespace monops::postscript {

// Everything the options say about one conversion. Scales are percentages.
struct OptionRecord {
  std::int16_t x = 0;           // points from the left edge of the page
  std::int16_t y = 0;           // points from the bottom edge
  std::int16_t scx = 100;       // horizontal scale
  std::int16_t scy = 100;       // vertical scale
  std::int16_t scg = 100;       // overall scale
  std::int16_t auto_scale = 0;  // 1: adapt the scales to the image's own resolution
  std::int16_t invert = 0;      // 1: complement the image's bits
  std::int16_t res = 300;       // printer resolution, dots per inch
  std::int16_t dump = 0;        // 1: describe the PCX header instead of converting

  bool operator==(const OptionRecord&) const = default;
};

}  // namespace monops::postscript
