/*
 * Writes PCX header fields and DCX page tables as text for a person to read. report_header stops
 * after one line when the manufacturer byte is not 0x0A, and otherwise prints the fields without
 * checking them, so extents and sizes can come out negative. The DCX functions count pages from 1
 * and print offsets as the table holds them.
 */
#include "pcx/report.hpp"

#include <string>
#include <string_view>

namespace monops::pcx {

std::string_view version_text(std::uint8_t version) {
  switch (version) {
    case 0: return "2.5";
    case 2: return "2.8 with palette info.";
    case 3: return "2.8 without palette info.";
    case 5: return "3.0";
    default: return "unknown.";
  }
}

std::string_view compression_text(std::uint8_t encoding) {
  return encoding == 1 ? "Run length" : "Unknown";
}

std::int32_t total_image_bytes(const PcxHeader& header) {
  // One plane's bytes over all rows, from the unsigned fields, in 32-bit wrapping arithmetic.
  const std::uint32_t rows = std::uint32_t{header.ymax.value()} - header.ymin.value() + 1u;
  // Unsigned multiplication wraps by definition, where int could overflow: 65535 bytes times 65536
  // rows is 4294901760, returned as -65536.
  return static_cast<std::int32_t>(std::uint32_t{header.bytes_per_line.value()} * rows);
}

namespace {

// 16-bit fields are shown signed: 65535 reads as -1.
void put_signed16(io::TextWriter& out, Le16 field) {
  out.put_dec(static_cast<std::int16_t>(field.value()));
}

}  // namespace

void report_header(const PcxHeader& header, io::TextWriter& out) {
  if (header.manufacturer != 0x0A) {
    out.put("Not a PCX file.\n");
    return;
  }
  out.put("PCX Version ");
  out.put(version_text(header.version));
  out.put("\nCompression: ");
  out.put(compression_text(header.encoding));
  out.put("\n");
  out.put_dec(header.bits_per_pixel);
  out.put(" bits per pixel\nImage from (");
  put_signed16(out, header.xmin);
  out.put(", ");
  put_signed16(out, header.ymin);
  out.put(") to (");
  put_signed16(out, header.xmax);
  out.put(", ");
  put_signed16(out, header.ymax);
  out.put(") pixels.\nCreated on a device with ");
  put_signed16(out, header.hdpi);
  out.put(" x ");
  put_signed16(out, header.vdpi);
  out.put(" dpi resolution.\nThe image contains ");
  out.put_dec(header.planes);
  out.put(" image planes.\nThere are ");
  // Shown signed, though the total below counts the field unsigned: 40000 prints as -25536, yet 2
  // rows of it total 80000.
  put_signed16(out, header.bytes_per_line);
  out.put(" bytes per line of data after decompression.\nThere are ");
  out.put_dec(total_image_bytes(header));
  out.put(" total bytes in the image.\n");
}

void report_dcx_table(const DcxTable& table, io::TextWriter& out) {
  const std::size_t pages = table.offsets.size();
  out.put("DCX file of ");
  out.put(std::to_string(pages));
  out.put(pages == 1 ? " page" : " pages");
  out.put(", its page table ");
  // table.end counts from the magic number, so it is also the size of the table.
  out.put(std::to_string(table.end));
  out.put(" bytes.\n");
  for (std::size_t i = 0; i < pages; ++i) {
    out.put("Page ");
    out.put(std::to_string(i + 1));
    out.put(" at byte ");
    out.put(std::to_string(table.offsets[i]));
    out.put(".\n");
  }
}

void report_dcx_page(const DcxTable& table, std::size_t index, io::TextWriter& out) {
  // The header and table reports end their last line, so after them this newline leaves a blank
  // line before the page.
  out.put("\nPage ");
  out.put(std::to_string(index + 1));
  out.put(" of ");
  out.put(std::to_string(table.offsets.size()));
  out.put(":\n");
}

}  // namespace monops::pcx
