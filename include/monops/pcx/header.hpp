#pragma once

// The 128-byte header of a PCX file, as it stands on disk, and the facts read straight from
// it. Nothing here decides what a header must hold (image.hpp does) or writes a message.

#include <array>
#include <cstddef>
#include <cstdint>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"

namespace monops::pcx {

// A 16-bit little-endian field, kept as its two bytes in file order.
struct Le16 {
  std::array<std::uint8_t, 2> bytes;
  std::uint16_t value() const {
    return static_cast<std::uint16_t>(bytes[0] | (unsigned{bytes[1]} << 8));
  }
};

// The first 128 bytes of a PCX file, byte for byte.
struct PcxHeader {
  std::uint8_t manufacturer;   // 0x0A marks a PCX file
  std::uint8_t version;        // format version code
  std::uint8_t encoding;       // 1 means run-length encoding
  std::uint8_t bits_per_pixel;
  Le16 xmin;                   // first pixel column
  Le16 ymin;                   // first row
  Le16 xmax;                   // last pixel column, inclusive
  Le16 ymax;                   // last row, inclusive
  Le16 hdpi;                   // resolution of the device that made the image
  Le16 vdpi;
  std::array<std::uint8_t, 48> palette;
  std::uint8_t reserved;
  std::uint8_t planes;         // colour planes
  Le16 bytes_per_line;         // bytes per plane in one decoded scan line
  std::array<std::uint8_t, 60> filler;
};

static_assert(sizeof(PcxHeader) == 128);
static_assert(offsetof(PcxHeader, manufacturer) == 0);
static_assert(offsetof(PcxHeader, version) == 1);
static_assert(offsetof(PcxHeader, encoding) == 2);
static_assert(offsetof(PcxHeader, bits_per_pixel) == 3);
static_assert(offsetof(PcxHeader, xmin) == 4);
static_assert(offsetof(PcxHeader, ymin) == 6);
static_assert(offsetof(PcxHeader, xmax) == 8);
static_assert(offsetof(PcxHeader, ymax) == 10);
static_assert(offsetof(PcxHeader, hdpi) == 12);
static_assert(offsetof(PcxHeader, vdpi) == 14);
static_assert(offsetof(PcxHeader, palette) == 16);
static_assert(offsetof(PcxHeader, reserved) == 64);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66);
static_assert(offsetof(PcxHeader, filler) == 68);

// Reads the 128 header bytes into `header` from where `in` stands (nothing is rewound:
// a descriptor opened mid-file is read from there). kShortHeader when the input ends first
// (the record then holds whatever did arrive); otherwise `in` stands at the first byte of the
// image data.
io::Status read_header(io::ByteSource& in, PcxHeader& header);

// The decoded length of one scan line: planes x bytes_per_line, modulo 65536.
std::uint16_t line_length(const PcxHeader& header);

// True when the palette of a 1-bit, one-plane file of version 2, 4 or 5 puts the lighter colour
// first: entry 0 (bytes 16 to 18) has a larger sum R + G + B than entry 1 (bytes 19 to 21).
// Such a file's bit 1 is black, where the format's default has it white. Equal entries (an
// all-black palette) and other versions (3 says there is no palette) leave bit 1 white.
bool palette_puts_white_first(const PcxHeader& header);

}  // namespace monops::pcx
