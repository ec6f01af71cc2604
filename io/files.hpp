#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace monops::io {

// Opens a file for reading; -1 when it cannot be opened or is a directory.
[[nodiscard]] int open_for_reading(const std::string& path);

// True when both names exist and name the same file (device and inode).
bool same_file(const std::string& a, const std::string& b);

// Opens a regular file for reading; -1 for anything else (a FIFO, a device, a directory) and
// when it cannot be opened. The open itself never waits: a FIFO is opened without blocking,
// seen for what it is and closed, where a plain open would wait for a writer. The descriptor
// returned blocks as usual.
[[nodiscard]] int open_regular_for_reading(const std::string& path);

// True when `path` names a regular file that can be opened for reading.
bool readable(const std::string& path);

// The first of `paths` that is a regular file and can be opened for reading, or none.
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
