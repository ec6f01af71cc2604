/*
 * Decodes a PWG raster stream held in memory into one bitmap per page, with its resolution. A
 * single cursor, `at`, moves over the sync word, then each page's header and compressed rows, and
 * lengths are checked before the bytes are read. Any malformed part discards the pages already
 * decoded and returns only the error.
 */
#include "pwg_raster.hpp"

#include <cstdint>

namespace monops::cupstest {

namespace {

constexpr std::size_t kHeaderSize = 1796;

// A big-endian 32-bit field of the page header.
std::uint32_t field(std::string_view header, std::size_t offset) {
  // Bytes 00 00 02 58 give 600. The cast to unsigned stops a byte of 0x80 or more from being
  // sign-extended over the others.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    v = (v << 8) | static_cast<std::uint8_t>(header[offset + i]);
  }
  return v;
}

}  // namespace

std::optional<std::vector<RasterPage>> read_pwg_raster(std::string_view bytes, std::string& error) {
  if (bytes.substr(0, 4) != "RaS2") {
    error = "not a PWG raster stream";
    return std::nullopt;
  }
  std::size_t at = 4;
  std::vector<RasterPage> pages;
  // A stream that ends right after the sync word gives an empty list, not an error.
  while (at < bytes.size()) {
    if (bytes.size() - at < kHeaderSize) {
      error = "page header cut short";
      return std::nullopt;
    }
    const std::string_view header = bytes.substr(at, kHeaderSize);
    at += kHeaderSize;
    // Offsets of cups_page_header2_t, which PWG raster shares.
    const std::uint32_t width = field(header, 372), height = field(header, 376);
    const std::uint32_t bits = field(header, 388), line_bytes = field(header, 392);
    const std::uint32_t space = field(header, 400);
    const bool black_is_high = space == 3;  // CUPS_CSPACE_K; W and SW (0, 18) are lightness
    // Rows are padded to whole bytes: 2550 pixels at 1 bit need 319. This match keeps the pixel
    // loop's index inside `line`, and the size caps refuse widths large enough to wrap the
    // product.
    if ((bits != 1 && bits != 8) || (space != 0 && space != 3 && space != 18) ||
        line_bytes != (width * bits + 7) / 8 || width > 100000 || height > 100000) {
      error = "unexpected page: " + std::to_string(width) + " x " + std::to_string(height) + ", " +
              std::to_string(bits) + " bits, colour space " + std::to_string(space);
      return std::nullopt;
    }
    RasterPage page;
    page.xdpi = static_cast<int>(field(header, 276));
    page.ydpi = static_cast<int>(field(header, 280));
    page.bitmap = render::Bitmap(static_cast<int>(width), static_cast<int>(height));
    constexpr std::size_t unit = 1;  // at 1 and at 8 bits, a run counts whole bytes
    std::string line;
    for (std::uint32_t y = 0; y < height;) {
      // Each line: a repeat count, then runs of repeated or literal units (PackBits-like).
      if (at >= bytes.size()) {
        error = "rows cut short";
        return std::nullopt;
      }
      // Stored as one less than the number of rows: 0 means one row, 255 means 256.
      const std::uint32_t repeat = static_cast<std::uint8_t>(bytes[at++]) + 1u;
      line.clear();
      while (line.size() < line_bytes) {
        if (at >= bytes.size()) {
          error = "row cut short";
          return std::nullopt;
        }
        const auto code = static_cast<std::uint8_t>(bytes[at++]);
        // Code 2 repeats the next byte 3 times; code 254 copies the next 3 bytes as they are. A
        // count is at least 1, so the row always grows.
        const std::size_t count = code < 128 ? (code + 1u) * unit : (257u - code) * unit;
        const std::size_t take = code < 128 ? unit : count;
        if (bytes.size() - at < take || line.size() + count > line_bytes) {
          error = "run past the row or the stream";
          return std::nullopt;
        }
        if (code < 128) {
          line.append(count, bytes[at]);
        } else {
          line.append(bytes.substr(at, count));
        }
        at += take;
      }
      // Repeats beyond the page's height are dropped.
      for (std::uint32_t r = 0; r < repeat && y < height; ++r, ++y) {
        std::uint8_t* out = page.bitmap.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
          const auto byte = static_cast<std::uint8_t>(line[bits == 8 ? x : x / 8]);
          // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. At 8 bits, 128
          // and above count as high.
          const bool high = bits == 8 ? byte >= 128 : ((byte >> (7 - x % 8)) & 1u) != 0;
          // 1 is black in either kind of colour space: a high value in K, a low one in W or SW.
          out[x] = high == black_is_high ? 1 : 0;
        }
      }
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace monops::cupstest
