// The Group 4 and ASCII85 encoders against independent decoders. The input is a bitmap: a PCX
// file's picture when it is one (one plane, one bit; the rows that decode), otherwise
//
//   width - 1 (16 bits little-endian, modulo 2048) | flags | rows, (width + 7) / 8 bytes each
//
// with flags bit 0: code 0 as white (else 1), bit 1: CR LF line ends in the ASCII85 text. A PCX
// file takes the same flags from its reserved byte. The rows are coded, decoded by libtiff
// and compared pixel for pixel (the bits past the width ignored), and must be byte for byte the
// data libtiff's encoder writes for them; the data are also written through ASCII85, whose
// text must keep the job's line rules and decode back to them.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "check.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/pcx/image.hpp"
#include "pcx/scan_line.hpp"
#include "codec/ascii85.hpp"
#include "codec/ccitt_g4.hpp"
#include "tests/support/ascii85_reference.hpp"
#include "tests/support/libtiff_g4.hpp"

namespace {

using monops::fuzz::le16_at;
using monops::fuzz::require;
namespace io = monops::io;
namespace pcx = monops::pcx;
namespace codec = monops::codec;

// Keeps each run quick: at most this many pixels are coded.
constexpr std::size_t kMaxPixels = std::size_t{1} << 22;

struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> rows;
  std::size_t row_bytes() const { return (std::size_t{width} + 7) / 8; }
};

// The picture of a one-plane, one-bit PCX file: its rows up to the first that fails to decode.
bool from_pcx(std::span<const std::uint8_t> data, Bitmap& out) {
  io::ByteSource in(data);
  pcx::Image image;
  if (!pcx::open_image(in, image).ok()) return false;
  const pcx::PcxHeader& header = image.header;
  out.width = image.width;
  const std::uint16_t height = image.height;
  if (out.width == 0 || out.row_bytes() > pcx::line_length(header)) return false;
  out.flags = header.reserved;
  pcx::LineBuffer line;
  while (out.height < height && (out.height + 1u) * std::size_t{out.width} <= kMaxPixels &&
         pcx::read_scan_line(header, line, in).ok()) {
    out.rows.insert(out.rows.end(), line.begin(),
                    line.begin() + static_cast<std::ptrdiff_t>(out.row_bytes()));
    ++out.height;
  }
  return true;
}

Bitmap from_raw(std::span<const std::uint8_t> data) {
  Bitmap out;
  if (data.size() < 3) return out;
  out.width = 1u + le16_at(data, 0) % 2048u;
  out.flags = data[2];
  const auto rows = data.subspan(3);
  out.height =
      static_cast<std::uint32_t>(std::min(rows.size() / out.row_bytes(), kMaxPixels / out.width));
  out.rows.assign(rows.begin(),
                  rows.begin() + static_cast<std::ptrdiff_t>(out.height * out.row_bytes()));
  return out;
}

void check(const Bitmap& b) {
  const auto white = (b.flags & 1) != 0 ? codec::WhiteBits::kZeros : codec::WhiteBits::kOnes;
  const std::string_view line_end = (b.flags & 2) != 0 ? "\r\n" : "\n";

  io::StringSink g4_sink;
  codec::G4Encoder g4(g4_sink, b.width, white);
  io::StringSink text_sink;
  codec::Ascii85Encoder text(text_sink, line_end);
  codec::G4Encoder g4_text(text, b.width, white);
  require(g4.row_bytes() == b.row_bytes(), "the encoder takes rows of (width + 7) / 8 bytes");
  for (std::uint32_t y = 0; y < b.height; ++y) {
    const auto row = std::span(b.rows).subspan(y * b.row_bytes(), b.row_bytes());
    g4.row(row);
    g4_text.row(row);
  }
  require(g4.finish() && g4_text.finish() && text.finish(), "a string sink takes every byte");
  const std::string& data = g4_sink.text;

  // EOFB, then fewer than 8 bits of padding.
  require(data.size() >= 3, "the data hold at least EOFB");
  std::uint64_t tail = 0;
  for (std::size_t i = data.size() - std::min<std::size_t>(data.size(), 5); i < data.size(); ++i) {
    tail = tail << 8 | static_cast<std::uint8_t>(data[i]);
  }
  require(tail != 0 && std::countr_zero(tail) < 8, "at most 7 bits of padding");
  require((tail >> std::countr_zero(tail) & 0xFFFFFFu) == 0x001001u, "the data end with EOFB");

  // The ASCII85 text: the job's line rules, and the same bytes back.
  require(monops::test::check_ascii85_lines(text_sink.text, line_end,
                                            codec::Ascii85Encoder::kLineLength)
              .empty(),
          "ASCII85 lines are short, end alike and never begin with %");
  std::string error;
  std::string_view rest;
  const auto decoded_text = monops::test::decode_ascii85(text_sink.text, error, &rest);
  require(decoded_text.has_value(), "the ASCII85 text decodes");
  require(std::string(decoded_text->begin(), decoded_text->end()) == data,
          "the ASCII85 text decodes to the Group 4 data");
  require(rest == line_end, "the line end follows ~>");

  if (b.height == 0) return;  // a TIFF needs a row
  const auto decoded = monops::test::decode_g4_libtiff(
      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, b.width, b.height, error);
  if (!decoded) std::fprintf(stderr, "%s", error.c_str());
  require(decoded.has_value(), "libtiff decodes the data without a word");
  // libtiff gives 1 for black.
  const std::uint8_t flip = white == codec::WhiteBits::kZeros ? 0x00 : 0xFF;

  // libtiff's encoder, which codes 0 as white, writes the same bytes.
  std::vector<std::uint8_t> libtiff_rows = b.rows;
  for (std::uint8_t& byte : libtiff_rows) byte = static_cast<std::uint8_t>(byte ^ flip);
  const auto encoded = monops::test::encode_g4_libtiff(libtiff_rows, b.width, b.height, error);
  if (!encoded) std::fprintf(stderr, "%s", error.c_str());
  require(encoded.has_value(), "libtiff encodes the rows without a word");
  require(std::equal(encoded->begin(), encoded->end(), data.begin(), data.end(),
                     [](std::uint8_t x, char y) { return x == static_cast<std::uint8_t>(y); }),
          "libtiff's encoder writes the same bytes");
  for (std::uint32_t y = 0; y < b.height; ++y) {
    for (std::uint32_t x = 0; x < b.width; ++x) {
      const std::size_t at = y * b.row_bytes() + x / 8;
      const int bit = 7 - static_cast<int>(x % 8);
      require((((*decoded)[at] ^ b.rows[at] ^ flip) >> bit & 1) == 0,
              "libtiff decodes the pixels coded");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Bitmap b;
  if (!from_pcx(bytes, b)) b = from_raw(bytes);
  if (b.width != 0) check(b);
  return 0;
}
