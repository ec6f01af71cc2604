#pragma once

// The conversion run: from an opened PCX file to a finished PostScript job (or, in report
// mode, a description of the file's header). The front end has already found the files; this
// layer opens nothing by name but the prolog whose path it is given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "io/byte_source.hpp"
#include "io/console.hpp"
#include "io/text_writer.hpp"
#include "postscript/layout.hpp"
#include "postscript/options.hpp"
#include "postscript/prolog.hpp"

namespace monops::postscript {

// What a front end asks of a job.
struct JobRequest {
  // Lays the image out once its header has been read and accepted; none when the front end
  // refuses the image, having said why.
  std::function<std::optional<Layout>(const ImageInfo&)> layout;
  bool invert = false;           // complement the image's bits (after the palette's reading)
  bool end_of_job_byte = true;   // end with 0x04, for a printer on a serial line
};

// Converts the PCX file open as `input`, called `input_name` in messages, into a job on
// `out`, copying the prolog through `prolog`. Every failure is reported on the console's
// standard error. Returns 0 after a complete job, 1 after a failure. `out` is left open.
std::int16_t convert(io::ByteSource& input, std::string_view input_name, const JobRequest& request,
                     PrologCopier& prolog, io::TextWriter& out, io::Console& console);

// The same, laid out by the command line's options. In automatic scaling, `options.scx` and
// `options.scy` are changed in place.
std::int16_t convert(io::ByteSource& input, std::string_view input_name, OptionRecord& options,
                     PrologCopier& prolog, io::TextWriter& out, io::Console& console);

// Reports that the prolog called `name` cannot be opened (or was not found).
void report_missing_prolog(io::Console& console, std::string_view name);

// Describes the header of the PCX file open as `input` on the console's standard output.
// Returns 1, also after a complete report.
std::int16_t describe(io::ByteSource& input, std::string_view input_name, io::Console& console);

}  // namespace monops::postscript
