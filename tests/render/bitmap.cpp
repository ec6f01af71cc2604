/*
 * Turns netpbm bytes into one-byte-per-pixel bitmaps and gives the operations that transform and
 * compare them. parse_netpbm walks the header with a scanner, then fills the pixels by a separate
 * path for plain bits, packed bits and colour samples. The other functions take finished bitmaps
 * and work a row at a time with memchr, memcpy and memcmp, so they rely on each pixel byte being
 * exactly 0 or 1. Failures come back as text, through an error string or as the result itself.
 */
#include "bitmap.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace monops::render {

// The pixels start at 0, which is white. Neither size may be negative, and widening before the
// multiplication keeps a large product out of int arithmetic.
Bitmap::Bitmap(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

namespace {

// Reads the netpbm header fields one number at a time, skipping blanks and # comments.
class HeaderScanner {
 public:
  explicit HeaderScanner(std::string_view bytes) : bytes_(bytes) {}

  // Stops on the first character after the digits without consuming it; raster() depends on that
  // to find the blank that ends the header.
  std::optional<int> number() {
    skip_blanks();
    if (pos_ >= bytes_.size() || !std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
      return std::nullopt;
    }
    long value = 0;
    while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
      value = value * 10 + (bytes_[pos_++] - '0');
      // Checked after each digit, so the value never grows far enough to overflow; 1000000 itself
      // still passes.
      if (value > 1'000'000) return std::nullopt;
    }
    return static_cast<int>(value);
  }

  // Plain formats: the next pixel value; raw formats: past the single blank after the header.
  void skip_blanks() {
    while (pos_ < bytes_.size()) {
      const char c = bytes_[pos_];
      if (c == '#') {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else {
        break;
      }
    }
  }
  // Takes a single digit, because plain PBM pixels may stand without blanks between them: "0110"
  // is four pixels here, but would be one value to number().
  std::optional<int> plain_bit() {
    skip_blanks();
    if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) {
      return std::nullopt;
    }
    return bytes_[pos_++] - '0';
  }
  // Call it straight after the last header number. Only one blank is dropped, since the first
  // raster byte may itself have the value of a blank or of '#'.
  std::string_view raster() {
    ++pos_;  // the one blank that ends the header
    return pos_ <= bytes_.size() ? bytes_.substr(pos_) : std::string_view{};
  }

 private:
  std::string_view bytes_;
  // Starts past the two magic characters, which parse_netpbm has checked.
  std::size_t pos_ = 2;
};

// The eight pixels of a raw PBM byte, most significant bit first.
constexpr auto kBitsOf = [] {
  // For example, byte 0xA0 gives 1, 1 at places 0 and 2 and 0 elsewhere, so a whole byte unpacks
  // with one copy.
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (std::size_t v = 0; v < 256; ++v) {
    for (std::size_t i = 0; i < 8; ++i)
      table[v][i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1u);
  }
  return table;
}();

// Whether a run of pixels holds any black.
bool any_black(const std::uint8_t* p, int n) {
  // The length test comes first because compare_placed passes 0 when the image touches a page
  // edge.
  return n > 0 && std::memchr(p, 1, static_cast<std::size_t>(n)) != nullptr;
}

// Lets a caller set the message and return the empty result in one statement.
std::optional<Bitmap> fail(std::string& error, std::string text) {
  error = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<Bitmap> parse_netpbm(std::string_view bytes, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 'P') return fail(error, "not a netpbm file");
  const char kind = bytes[1];
  if (kind != '1' && kind != '3' && kind != '4' && kind != '6') {
    return fail(error, std::string("unexpected netpbm kind P") + kind);
  }
  HeaderScanner scan(bytes);
  const auto w = scan.number();
  const auto h = scan.number();
  if (!w || !h) return fail(error, "damaged netpbm header");
  const bool colour = kind == '3' || kind == '6';
  // The bit formats have no maxval field, so none is read for them. The limit of 255 keeps each
  // raw colour sample to one byte.
  const auto maxval = colour ? scan.number() : std::optional<int>(1);
  if (!maxval || *maxval < 1 || *maxval > 255) return fail(error, "unsupported maxval");

  Bitmap b(*w, *h);
  if (kind == '1') {
    for (auto& p : b.pixels) {
      const auto bit = scan.plain_bit();
      if (!bit) return fail(error, "plain PBM ends early");
      p = static_cast<std::uint8_t>(*bit);
    }
  } else if (kind == '4') {
    const std::string_view raster = scan.raster();
    // Each packed row begins on a fresh byte: a width of 13 takes (13 + 7) / 8 = 2 bytes.
    const std::size_t row_bytes = static_cast<std::size_t>((*w + 7) / 8);
    if (raster.size() < row_bytes * static_cast<std::size_t>(*h)) {
      return fail(error, "raw PBM ends early");
    }
    for (int y = 0; y < *h; ++y) {
      std::uint8_t* out = b.row(y);
      const char* in = raster.data() + static_cast<std::size_t>(y) * row_bytes;
      for (int x = 0; x < *w; x += 8) {
        const auto& bits = kBitsOf[static_cast<unsigned char>(*in++)];
        // The last byte of a row may be partly padding. At width 13 the second byte supplies
        // min(8, 13 - 8) = 5 pixels, which keeps the copy out of the next row.
        std::memcpy(out + x, bits.data(), static_cast<std::size_t>(std::min(8, *w - x)));
      }
    }
  } else {
    std::vector<int> samples;
    samples.reserve(b.pixels.size() * 3);
    if (kind == '6') {
      const std::string_view raster = scan.raster();
      if (raster.size() < b.pixels.size() * 3) return fail(error, "raw PPM ends early");
      for (std::size_t i = 0; i < b.pixels.size() * 3; ++i) {
        samples.push_back(static_cast<unsigned char>(raster[i]));
      }
    } else {
      for (std::size_t i = 0; i < b.pixels.size() * 3; ++i) {
        const auto v = scan.number();
        if (!v) return fail(error, "plain PPM ends early");
        samples.push_back(*v);
      }
    }
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
      const int r = samples[3 * i], g = samples[3 * i + 1], bl = samples[3 * i + 2];
      if (r == 0 && g == 0 && bl == 0) {
        b.pixels[i] = 1;
      } else if (r == *maxval && g == *maxval && bl == *maxval) {
        b.pixels[i] = 0;
      } else {
        return fail(error, "a pixel that is neither black nor white");
      }
    }
  }
  return b;
}

Bitmap cropped(const Bitmap& b, int width) {
  // A width beyond the source's leaves the picture at its own width; nothing is padded.
  Bitmap out(std::min(width, b.width), b.height);
  for (int y = 0; y < out.height && out.width > 0; ++y) {
    std::memcpy(out.row(y), b.row(y), static_cast<std::size_t>(out.width));
  }
  return out;
}

// Widens each source row once, then copies the result down. With kx 3 and ky 2, a row 1 0 becomes
// 1 1 1 0 0 0, copied once below. ky must be at least 1, as the first row of a block is written
// regardless.
Bitmap enlarged(const Bitmap& b, int kx, int ky) {
  Bitmap out(b.width * kx, b.height * ky);
  if (out.width == 0) return out;
  const auto row = static_cast<std::size_t>(out.width);
  for (int y = 0; y < b.height; ++y) {
    std::uint8_t* first = out.row(y * ky);
    for (int x = 0; x < b.width; ++x)
      std::memset(first + x * kx, b.at(x, y), static_cast<std::size_t>(kx));
    for (int r = 1; r < ky; ++r) std::memcpy(first + static_cast<std::size_t>(r) * row, first, row);
  }
  return out;
}

Bitmap inverted(const Bitmap& b) {
  Bitmap out = b;
  // Flipping the lowest bit swaps black and white only because pixels hold 0 or 1.
  for (auto& p : out.pixels) p = static_cast<std::uint8_t>(p ^ 1u);
  return out;
}

Box black_bounds(const Bitmap& b) {
  // Begins inside out, so the first black row replaces every side. Black at x 2 and 5 in row 3
  // alone gives left 2, top 3, right 6, bottom 4.
  Box box{b.width, b.height, 0, 0};
  const auto n = static_cast<std::size_t>(b.width);
  for (int y = 0; y < b.height && n > 0; ++y) {
    const std::uint8_t* row = b.row(y);
    const void* first = std::memchr(row, 1, n);
    if (!first) continue;
    const void* last = memrchr(row, 1, n);
    box.left = std::min(box.left, static_cast<int>(static_cast<const std::uint8_t*>(first) - row));
    box.right =
        std::max(box.right, static_cast<int>(static_cast<const std::uint8_t*>(last) - row) + 1);
    box.top = std::min(box.top, y);
    // Rows are visited downwards, so the latest black row is the lowest and needs no max.
    box.bottom = y + 1;
  }
  // An all-white picture would otherwise return the inside-out starting values.
  return box.empty() ? Box{} : box;
}

std::string compare_placed(const Bitmap& page, const Bitmap& want, int left, int top) {
  if (left < 0 || top < 0 || left + want.width > page.width || top + want.height > page.height) {
    return "the image does not fit the page at (" + std::to_string(left) + ", " +
           std::to_string(top) + ")";
  }
  long inside = 0, outside = 0;
  std::string first;
  for (int y = 0; y < page.height; ++y) {
    const std::uint8_t* row = page.row(y);
    // A want of zero width has no image rows, so its rows are checked as plain white page.
    const bool image_row = y >= top && y < top + want.height && want.width > 0;
    // The quick test: the row is as it should be.
    if (!image_row ? !any_black(row, page.width)
                   : !any_black(row, left) &&
                         std::memcmp(row + left, want.row(y - top),
                                     static_cast<std::size_t>(want.width)) == 0 &&
                         !any_black(row + left + want.width, page.width - left - want.width)) {
      continue;
    }
    // Reached only for a row with a difference; it counts every wrong pixel and keeps the position
    // of the first.
    for (int x = 0; x < page.width; ++x) {
      const int ix = x - left, iy = y - top;
      const bool in = ix >= 0 && iy >= 0 && ix < want.width && iy < want.height;
      const std::uint8_t expected = in ? want.at(ix, iy) : 0;
      if (row[x] == expected) continue;
      (in ? inside : outside) += 1;
      if (first.empty()) {
        first = "first at page (" + std::to_string(x) + ", " + std::to_string(y) +
                "): " + (expected ? "want black" : "want white");
      }
    }
  }
  if (inside == 0 && outside == 0) return {};
  return std::to_string(inside) + " image pixels differ, " + std::to_string(outside) +
         " marks outside the image; " + first;
}

}  // namespace monops::render
