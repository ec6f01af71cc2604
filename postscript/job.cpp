#include "postscript/job.hpp"

#include <charconv>
#include <string>

#include "postscript/arith.hpp"

namespace monops::postscript {

void format_bounding_box(const BoundingBox& box, HeldLine& line) {
  // At most 15 + 4 x 20 + 3 + 1 = 99 characters, the held line's capacity.
  char text[HeldLine::kCapacity] = "%%BoundingBox: ";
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

void define(io::TextWriter& out, std::string_view name, std::int32_t value,
            std::string_view rest) {
  out.put("/");
  out.put(name);
  out.put(" ");
  out.put_dec(value);
  out.put(rest);
}

}  // namespace

void write_definitions(io::TextWriter& out, std::uint16_t width, std::uint16_t height,
                       std::uint8_t bits_per_pixel, const OptionRecord& options) {
  define(out, "bmap_wid", as_signed16(width), " def\n");
  define(out, "bmap_hgt", as_signed16(height), " def\n");
  define(out, "bpp", bits_per_pixel, " def\n");
  define(out, "res", options.res, " def\n\n");
  define(out, "x", options.x, " def\n");
  define(out, "y", options.y, " def\n\n");
  define(out, "scy", options.scy, " 100 div def\n");
  define(out, "scx", options.scx, " 100 div def\n");
  define(out, "scg", options.scg, " 100 div def\n\n");
  out.put("scaleit\nimagedata\n\n");
}

void write_trailer(io::TextWriter& out) { out.put("\nshowit\n\x04"); }

}  // namespace monops::postscript
