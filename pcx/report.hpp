#pragma once

// The report mode's description of a PCX header, in plain words.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "monops/io/text_writer.hpp"
#include "monops/pcx/dcx.hpp"
#include "monops/pcx/header.hpp"

namespace monops::pcx {

// The report's words for a version code ("2.5", "2.8 with palette info.", ... "unknown.") and
// for an encoding code ("Run length" or "Unknown").
std::string_view version_text(std::uint8_t version);
std::string_view compression_text(std::uint8_t encoding);
// The total bytes of the image the report gives: bytes per line times the rows from ymin to ymax,
// from the unsigned fields in 32-bit wrapping arithmetic, read as signed.
std::int32_t total_image_bytes(const PcxHeader& header);

// Describes `header` on `out`: the single line "Not a PCX file." when the manufacturer byte
// is not 0x0A, otherwise eight lines of version, compression, depth, extent, resolution,
// planes, bytes per line and total bytes.
void report_header(const PcxHeader& header, io::TextWriter& out);

// Describes a DCX file's page table on `out`: one line of its page count and size, then one
// line for each page, where it starts.
void report_dcx_table(const DcxTable& table, io::TextWriter& out);

// The line put before the header of page `index` (from 0) of a DCX file is described.
void report_dcx_page(const DcxTable& table, std::size_t index, io::TextWriter& out);

}  // namespace monops::pcx
