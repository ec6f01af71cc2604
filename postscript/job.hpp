#pragma once

// The pieces of a job that the program writes itself, around the prolog and the rows.

#include <cstdint>

#include "postscript/options.hpp"
#include "io/text_writer.hpp"
#include "postscript/geometry.hpp"
#include "postscript/layout.hpp"
#include "postscript/prolog.hpp"

namespace monops::postscript {

// "%%BoundingBox: left bottom right top" and a line feed, in place of the prolog's own line.
void format_bounding_box(const BoundingBox& box, HeldLine& line);

// The nine parameter definitions that the prolog's procedures read, the layout's setup if
// it has one, then the calls of scaleit and imagedata and the empty line before the rows.
void write_definitions(io::TextWriter& out, std::uint16_t width, std::uint16_t height,
                       std::uint8_t bits_per_pixel, const Layout& layout);

// The end of the job: the call of showit and, with `end_of_job_byte`, the byte 0x04 (Ctrl-D),
// which tells a PostScript printer on a serial line that the job is over.
void write_trailer(io::TextWriter& out, bool end_of_job_byte);

}  // namespace monops::postscript
