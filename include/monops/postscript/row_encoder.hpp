#pragma once

// The seam between the rows of an image and the job's image data: every row of a page goes
// through one encoder, which writes the data in its own form (hexadecimal digits today).

#include <cstdint>
#include <span>

namespace monops::postscript {

class RowEncoder {
 public:
  virtual ~RowEncoder() = default;
  // Starts the data of an image of `width` x `height` pixels, placed by the prolog's
  // scaleit: writes the call that draws it, which reads the data that follows.
  virtual void begin(std::uint16_t width, std::uint16_t height) = 0;
  // Encodes the next row: its bytes, the leftmost pixel in the high bit of the first.
  virtual void row(std::span<const std::uint8_t> bytes) = 0;
  // Ends the data after the image's last row.
  virtual void finish() = 0;
};

}  // namespace monops::postscript
