#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/console.hpp"

namespace monops::cli {

// One invocation: `args` is the whole argument vector (the program's own name first) and
// `monops_env` the value of the MONOPS environment variable, if it is set. Scans the
// arguments, writes the usage text when asked or when they are wrong, picks and opens the
// output (the -o name, else MONOPS, else standard output), converts, and closes a named
// output. Returns the exit status: 0 after a job, 1 otherwise. The console is left open.
std::int16_t run(std::span<const std::string_view> args,
                 std::optional<std::string_view> monops_env, io::Console& console);

}  // namespace monops::cli
