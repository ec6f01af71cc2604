#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace monops::io {

// Opens a file for reading; -1 when it cannot be opened or is a directory.
int open_for_reading(const std::string& path);

// Opens a file for writing, creating it or truncating it to empty; -1 on failure.
int open_for_writing(const std::string& path);

// True when both names exist and name the same file (device and inode).
bool same_file(const std::string& a, const std::string& b);

// True when `path` names something that can be opened for reading.
bool readable(const std::string& path);

// The first of `paths` that can be opened for reading, or none.
std::optional<std::string> first_readable(std::initializer_list<std::string> paths);

// The directory holding the running executable, or none when the system cannot say.
std::optional<std::string> executable_directory();

// Makes sure descriptors 0, 1 and 2 are in use, so that no file opened later takes one of
// their numbers. Returns, for 1 and 2, whether the descriptor was open before.
struct StandardDescriptors {
  bool stdout_open;
  bool stderr_open;
};
StandardDescriptors reserve_standard_descriptors();

}  // namespace monops::io
