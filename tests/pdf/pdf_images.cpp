/*
 * Draws one-bit test pictures in memory, wraps them as PCX files and compares decoded rows with
 * the original pixels. Each picture starts all white; the drawn patterns then clear single bits to
 * black, while noise overwrites whole bytes. The random ones use a seeded std::mt19937, whose
 * sequence the C++ standard fixes, so the same arguments give the same picture on every run.
 */
#include "pdf_images.hpp"

#include <random>

#include "pcx_builder.hpp"

namespace monops::pdf_test {

namespace {

// Filling with 0xFF also sets the unused bits at each row's end: 300 pixels take 38 bytes, leaving
// 4 spare white bits.
Picture blank(std::string name, std::uint16_t width, std::uint16_t height) {
  Picture p{std::move(name), width, height, {}};
  p.rows.assign(p.row_bytes() * height, 0xFF);
  return p;
}

// For x = 10 the mask is 0x80 >> 2 = 0x20 in the row's byte 1. The caller keeps x and y inside the
// picture.
void set_black(Picture& p, std::uint32_t x, std::uint32_t y) {
  p.rows[y * p.row_bytes() + x / 8] &= static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
}

}  // namespace

Picture white_page(std::uint16_t width, std::uint16_t height) {
  return blank("white", width, height);
}

Picture text_like(std::uint16_t width, std::uint16_t height) {
  // Lines of "letters": short strokes and bars, wide white gaps between lines.
  Picture p = blank("text", width, height);
  std::mt19937 random(7);
  // Letters are 12 rows high on a 20-row pitch, leaving 8 white rows between lines. A height of 50
  // fits lines at 4 and 24; a height of 16 or less stays blank.
  for (std::uint32_t line = 4; line + 12 < height; line += 20) {
    for (std::uint32_t x = 4; x + 10 < width; x += 9) {
      // A space uses one random number and a letter two, so adding or removing a draw changes
      // every letter after it.
      if (random() % 5 == 0) continue;  // a space
      const auto shape = static_cast<std::uint32_t>(random() % 3);
      for (std::uint32_t y = line; y < line + 12; ++y) {
        for (std::uint32_t dx = 0; dx < 6; ++dx) {
          // The shapes are a two-pixel stem, a stem with top and bottom bars, and a diagonal that
          // moves right one pixel every two rows, reaching dx = 5 at the last.
          const bool ink = shape == 0   ? dx < 2
                           : shape == 1 ? (y == line || y == line + 11 || dx == 0)
                                        : (dx == (y - line) / 2);
          if (ink) set_black(p, x + dx, y);
        }
      }
    }
  }
  return p;
}

Picture checkerboard(std::uint16_t width, std::uint16_t height) {
  Picture p = blank("checker", width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Starting at y % 2 shifts odd rows by one pixel, so full bytes alternate between 0x55 and
    // 0xAA from row to row.
    for (std::uint32_t x = y % 2; x < width; x += 2) set_black(p, x, y);
  }
  return p;
}

Picture noise(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
  Picture p = blank("noise", width, height);
  std::mt19937 random(seed);
  // The spare bits past the width become random too; compare_pixels ignores them.
  for (std::uint8_t& b : p.rows) b = static_cast<std::uint8_t>(random());
  return p;
}

Picture vertical_bars(std::uint16_t width, std::uint16_t height) {
  // One-pixel columns every other pixel: each row repeats one byte, a run-length coder's best
  // case, while Group 4 codes every change.
  Picture p = blank("bars", width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; x += 2) set_black(p, x, y);
  }
  return p;
}

std::string pcx_of(const Picture& picture, std::uint16_t hdpi, std::uint16_t vdpi) {
  test::PcxFields fields;
  // PCX stores the last pixel's coordinate, not a count, so 300 pixels give 299. A width or height
  // of 0 would wrap to 65535.
  fields.xmax = static_cast<std::uint16_t>(picture.width - 1u);
  fields.ymax = static_cast<std::uint16_t>(picture.height - 1u);
  fields.hdpi = hdpi;
  fields.vdpi = vdpi;
  fields.bytes_per_line = static_cast<std::uint16_t>(picture.row_bytes());
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::size_t y = 0; y < picture.height; ++y) {
    const auto* row = picture.rows.data() + y * picture.row_bytes();
    rows.emplace_back(row, row + picture.row_bytes());
  }
  return test::pcx_file(fields, test::encode_rows(rows));
}

std::string compare_pixels(const Picture& want, const std::vector<std::uint8_t>& rows) {
  // Equal sizes are settled first, because the loop below indexes both buffers with the same
  // offset.
  if (rows.size() != want.rows.size()) {
    return std::to_string(rows.size()) + " bytes of rows, want " + std::to_string(want.rows.size());
  }
  for (std::uint32_t y = 0; y < want.height; ++y) {
    for (std::uint32_t x = 0; x < want.width; ++x) {
      const std::size_t at = y * want.row_bytes() + x / 8;
      const unsigned bit = 0x80u >> (x % 8);
      if ((rows[at] & bit) != (want.rows[at] & bit)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
      }
    }
  }
  return "";
}

}  // namespace monops::pdf_test
