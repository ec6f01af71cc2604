#pragma once

// The conversion run: from a PCX file's name to a finished PostScript job (or, in report
// mode, a description of the file's header).

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/options.hpp"
#include "io/byte_source.hpp"
#include "io/console.hpp"
#include "io/text_writer.hpp"
#include "postscript/header_file.hpp"

namespace monops::postscript {

// The input name as it is opened: ".pcx" is appended when the name holds no "." anywhere.
std::string complete_input_name(std::string_view name);

// Converts the PCX file `input_name` into a job on `out`, reading the prolog named after
// `program_name`. With `options.dump`, describes the header on the console's standard output
// instead. Every failure is reported on the console's standard error. Returns 0 after a
// complete job, 1 after a failure or a header report. In automatic scaling, `options.scx`
// and `options.scy` are changed in place. `out` is left open.
std::int16_t convert(std::string_view input_name, cli::OptionRecord& options,
                     std::string_view program_name, io::TextWriter& out, io::Console& console);

// The same run on an input already opened as `input` and named `completed_name` in messages,
// with `copier` supplying the prolog.
std::int16_t convert_stream(io::ByteSource& input, std::string_view completed_name,
                            cli::OptionRecord& options, std::string_view program_name,
                            HeaderCopier& copier, io::TextWriter& out, io::Console& console);

}  // namespace monops::postscript
