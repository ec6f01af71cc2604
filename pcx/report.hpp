#pragma once

// The report mode's description of a PCX header, in plain words.

#include "monops/io/text_writer.hpp"
#include "monops/pcx/header.hpp"

namespace monops::pcx {

// Describes `header` on `out`: the single line "Not a PCX file." when the manufacturer byte
// is not 0x0A, otherwise eight lines of version, compression, depth, extent, resolution,
// planes, bytes per line and total bytes.
void report_header(const PcxHeader& header, io::TextWriter& out);

}  // namespace monops::pcx
