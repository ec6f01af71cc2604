#pragma once

// The report mode's description of a PCX header, in plain words.

#include <cstddef>

#include "monops/io/text_writer.hpp"
#include "monops/pcx/dcx.hpp"
#include "monops/pcx/header.hpp"

namespace monops::pcx {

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
