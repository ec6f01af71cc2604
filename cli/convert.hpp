#pragma once

// The command line's work on an opened input: the job, placed by the options, or in report
// mode the description of the header.

#include "cli/options.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/prolog.hpp"

namespace monops::cli {

// Reads the PCX file open as `input` from where it stands. In report mode (`options.report`)
// describes its header on `report_out` and reads no prolog; otherwise writes its job, placed
// by `options`, on `out` through `prolog`. The status says how it ended; nothing here writes
// a message. With `compress`, the job's image data is what a Level 2 printer decodes, where
// that makes it smaller (postscript/job.hpp).
io::Status convert(io::ByteSource& input, const OptionRecord& options,
                   postscript::PrologCopier& prolog, io::TextWriter& out,
                   io::TextWriter& report_out, bool compress = false);

}  // namespace monops::cli
