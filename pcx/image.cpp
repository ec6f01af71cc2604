/*
 * Turns a PCX header into an Image, refusing what is not one plane of one bit; open_image first
 * reads that header from the input.
 */
#include "monops/pcx/image.hpp"

namespace monops::pcx {

io::Status check_header(const PcxHeader& header, Image& image) {
  // Copied before the checks, so a refused image still carries its header.
  image.header = header;
  if (header.planes != 1 || header.bits_per_pixel != 1) return {io::StatusCode::kNotMonochrome};
  image.width = static_cast<std::uint16_t>(header.xmax.value() - header.xmin.value() + 1u);
  image.height = static_cast<std::uint16_t>(header.ymax.value() - header.ymin.value() + 1u);
  image.hdpi = header.hdpi.value();
  image.vdpi = header.vdpi.value();
  // Rounded up to whole bytes: 9 pixels take (9 + 7) / 8 = 2.
  image.row_bytes = static_cast<std::uint16_t>((std::uint32_t{image.width} + 7) / 8);
  image.bit_one_black = palette_puts_white_first(header);
  // Every row is taken from the decoded line, so it must fit there.
  if (image.height != 0 && image.row_bytes > line_length(header)) {
    io::Status status{io::StatusCode::kWidthBeyondLine};
    status.width = image.width;
    status.bytes_per_line = header.bytes_per_line.value();
    return status;
  }
  return {};
}

io::Status open_image(io::ByteSource& in, Image& image) {
  PcxHeader header;
  if (const io::Status status = read_header(in, header); !status.ok()) return status;
  return check_header(header, image);
}

}  // namespace monops::pcx
