#pragma once

// The files one run reads, found once, before anything is opened for writing.

#include <optional>
#include <string>
#include <string_view>

namespace monops::cli {

// The input name as it is opened: ".pcx" is appended when the name holds no "." anywhere.
std::string complete_input_name(std::string_view name);

// The prolog's name for a program started as `program_name`: the name up to its first ".",
// then ".ps" (monops and monops.exe both read monops.ps).
std::string prolog_name(std::string_view program_name);

// Where the prolog called `name` is found: the current directory first (a local prolog always
// wins), then the directory of the running executable, then its ../share/monops. None when it
// is in none of them.
std::optional<std::string> find_prolog(const std::string& name);

}  // namespace monops::cli
