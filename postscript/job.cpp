#include "postscript/job.hpp"

#include <charconv>
#include <limits>
#include <string>

#include "postscript/arith.hpp"

namespace monops::postscript {

void format_bounding_box(const BoundingBox& box, HeldLine& line) {
  // At most 15 + 4 x 20 + 3 + 1 = 99 characters, the held line's capacity; the buffer has room
  // to spare so that no number can run past it.
  char text[128] = "%%BoundingBox: ";
  // Every to_chars below has room: an int64_t takes at most 19 digits and a sign.
  constexpr std::size_t kLongest = std::numeric_limits<std::int64_t>::digits10 + 2;
  static_assert(sizeof text >= 15 + 4 * kLongest + 3 + 1);
  char* at = text + 15;
  char* const end = text + sizeof text;
  const std::int64_t values[] = {box.left, box.bottom, box.right, box.top};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i != 0) *at++ = ' ';
    at = std::to_chars(at, end, values[i]).ptr;
  }
  *at++ = '\n';
  line.assign({text, at});
}

namespace {

void define(io::TextWriter& out, std::string_view name, std::string_view value,
            std::string_view rest) {
  out.put("/");
  out.put(name);
  out.put(" ");
  out.put(value);
  out.put(rest);
}

std::string decimal(std::int32_t value) { return std::to_string(value); }

}  // namespace

void write_definitions(io::TextWriter& out, std::uint16_t width, std::uint16_t height,
                       std::uint8_t bits_per_pixel, const Layout& layout) {
  define(out, "bmap_wid", decimal(as_signed16(width)), " def\n");
  define(out, "bmap_hgt", decimal(as_signed16(height)), " def\n");
  define(out, "bpp", decimal(bits_per_pixel), " def\n");
  define(out, "res", layout.res, " def\n\n");
  define(out, "x", layout.x, " def\n");
  define(out, "y", layout.y, " def\n\n");
  define(out, "scy", layout.scy, " 100 div def\n");
  define(out, "scx", layout.scx, " 100 div def\n");
  define(out, "scg", layout.scg, " 100 div def\n\n");
  if (!layout.setup.empty()) {
    out.put(layout.setup);
    out.put("\n");
  }
  out.put("scaleit\nimagedata\n\n");
}

void write_trailer(io::TextWriter& out, bool end_of_job_byte) {
  out.put("\nshowit\n");
  if (end_of_job_byte) out.put("\x04");
}

}  // namespace monops::postscript
