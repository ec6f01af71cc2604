#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "io/console.hpp"

namespace monops::cli {

// How a run ended; main turns it into the exit status.
enum class Outcome {
  kJob,       // a complete job was written (to a named output, closed without error)
  kShown,     // the usage text that --help asks for, or the version line
  kReported,  // report mode described the header
  kFailed,    // the usage text for wrong arguments, or a failure reported on standard error
};

// One invocation: `args` is the whole argument vector (the program's own name first) and
// `monops_env` the value of the MONOPS environment variable, if it is set. Scans the
// arguments, writes the usage text when asked or when they are wrong, picks and opens the
// output (the -o name, else MONOPS, else standard output), converts (or reports), and closes
// a named output. Every failure is reported on the console's standard error, which is left
// open, as is its standard output.
Outcome run(std::span<const std::string_view> args, std::optional<std::string_view> monops_env,
            io::Console& console);

}  // namespace monops::cli
