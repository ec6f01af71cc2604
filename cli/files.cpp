/*
 * Works out the names a run opens; the first candidate that io::first_readable accepts settles
 * where the prolog is.
 */
#include "cli/files.hpp"

#include "io/files.hpp"

namespace monops::cli {

std::string complete_input_name(std::string_view name) {
  std::string completed(name);
  if (completed.find('.') == std::string::npos) completed += ".pcx";
  return completed;
}

std::string prolog_name(std::string_view program_name) {
  // Without a "." find() gives npos, and substr() keeps the whole name.
  return std::string(program_name.substr(0, program_name.find('.'))) + ".ps";
}

std::optional<std::string> find_prolog(const std::string& name) {
  const auto dir = io::executable_directory();
  if (!dir) return io::first_readable({name});
  return io::first_readable({name, *dir + "/" + name, *dir + "/../share/monops/" + name});
}

}  // namespace monops::cli
