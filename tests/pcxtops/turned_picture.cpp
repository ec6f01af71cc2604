/*
 * Builds a small asymmetric test picture and checks where a rendered page puts it. The picture is
 * computed pixel by pixel from one predicate, packed into bits and encoded as PCX. The check works
 * in device pixels: it first compares the extent of the black with the wanted box, and only if
 * that fits samples one point near each corner to find the block. Failures come back as text.
 */
#include "turned_picture.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pcx_builder.hpp"

namespace monops::cupstest {

namespace {

constexpr int kWidth = 64, kHeight = 32;

bool black(int x, int y) {
  const bool frame = x < 2 || x >= kWidth - 2 || y < 2 || y >= kHeight - 2;
  return frame || (x < kWidth / 4 && y < kHeight / 4);
}

}  // namespace

std::string turned_picture_pcx() {
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = 0; y < kHeight; ++y) {
    // Rows start all black and white bits are set, leftmost pixel in the high bit; the width must
    // stay a multiple of 8.
    std::vector<std::uint8_t> row(kWidth / 8, 0);
    for (int x = 0; x < kWidth; ++x) {
      // A set bit is white.
      if (!black(x, y))
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    rows.push_back(row);
  }
  test::PcxFields f;
  // PCX limits are inclusive, so 64 x 32 pixels give 63 and 31.
  f.xmax = kWidth - 1;
  f.ymax = kHeight - 1;
  f.hdpi = f.vdpi = 72;
  f.bytes_per_line = kWidth / 8;
  return test::pcx_file(f, test::encode_rows(rows));
}

std::string check_placement(const render::Bitmap& page, int dpi, const DrawnPlace& want) {
  const double k = dpi / 72.0;
  // The placement in device pixels, rows from the top as the bitmap has them.
  const double left = want.left * k, right = want.right * k;
  // Points count up from the bottom and rows down from the top, hence the subtraction.
  const double top = page.height - want.top * k, bottom = page.height - want.bottom * k;
  std::string out;
  const render::Box ink = render::black_bounds(page);
  if (ink.empty()) return "nothing drawn";
  const double have[4] = {static_cast<double>(ink.left), static_cast<double>(ink.top),
                          static_cast<double>(ink.right), static_cast<double>(ink.bottom)};
  const double need[4] = {left, top, right, bottom};
  static const char* const kEdge[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) {
    // Ink edges are whole pixels, wanted ones may be fractions: for 100.4, 99 to 101 pass.
    if (std::abs(have[i] - need[i]) > 1.5) {
      out += std::string(kEdge[i]) + " edge at " + std::to_string(have[i]) + ", want " +
             std::to_string(need[i]) + "; ";
    }
  }
  // The samples below are taken from the wanted box, so they mean something only once the ink
  // fills it.
  if (!out.empty()) return out;
  // An eighth of each side in from each corner lies inside the block at its corner (a quarter
  // of each side) and inside the white beyond the frame at the other three.
  const double dx = (right - left) / 8, dy = (bottom - top) / 8;
  const struct {
    Corner corner;
    const char* name;
    double x, y;
  } kCorners[] = {
      {Corner::kTopLeft, "top left", left + dx, top + dy},
      {Corner::kTopRight, "top right", right - dx, top + dy},
      {Corner::kBottomLeft, "bottom left", left + dx, bottom - dy},
      {Corner::kBottomRight, "bottom right", right - dx, bottom - dy},
  };
  for (const auto& c : kCorners) {
    const bool is_black = page.at(static_cast<int>(c.x), static_cast<int>(c.y)) != 0;
    if (is_black != (c.corner == want.top_left)) {
      out += std::string("the ") + c.name + " corner is " + (is_black ? "black" : "white") + "; ";
    }
  }
  return out;
}

std::string enclosing_points(const render::InkBox& ink) {
  // An edge up to a quarter point outside a whole point still counts as on it: down takes 100.9 to
  // 101 but 100.5 to 100.
  const auto down = [](double v) { return std::to_string(std::lround(std::floor(v + 0.25))); };
  const auto up = [](double v) { return std::to_string(std::lround(std::ceil(v - 0.25))); };
  return down(ink.left) + " " + down(ink.bottom) + " " + up(ink.right) + " " + up(ink.top);
}

}  // namespace monops::cupstest
