#pragma once

// The run-length decoding of scan lines.

#include <cstdint>
#include <span>
#include <vector>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/header.hpp"

namespace monops::pcx {

// One decoded scan line: planes x bytes_per_line bytes, each plane's bytes in turn.
using LineBuffer = std::vector<std::uint8_t>;

// Decodes the next scan line from `in` into `line`. An empty `line` is first created,
// zero-filled, with line_length(header) bytes; a line created earlier is reused as it is.
// A file whose encoding byte is 0 stores its lines raw: each is the next line-length bytes.
// kZeroLengthLine when the line length is 0 (nothing is read then); kShortRow when the input
// ends, or reading fails, before the line is complete: the line's bytes are then unspecified
// (the decoder stores ahead of its position), since a caller stops at the first line that
// fails. The status names no row: the caller knows which one it asked for. A run that passes
// the end of the line is cut there; its surplus copies belong to no line, and the next call
// starts after the run.
io::Status read_scan_line(const PcxHeader& header, LineBuffer& line, io::ByteSource& in);

// The same into memory of the caller's: `line` holds at most line_length(header) bytes, and
// none of them is stored past (its size is the line's length; kZeroLengthLine when it is 0).
// A caller that keeps every row in one buffer decodes each straight into its place.
io::Status read_scan_line(const PcxHeader& header, std::span<std::uint8_t> line,
                          io::ByteSource& in);

}  // namespace monops::pcx
