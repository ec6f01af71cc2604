#pragma once

// The seam between the rows of an image and the job's image data: one encoder per image writes
// the call that draws it and then its data, each in its own form (hexadecimal digits, or Group 4
// or run-length data as ASCII85 text, coded as the rows come); one whose data were coded
// beforehand writes only the call and takes no rows.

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
