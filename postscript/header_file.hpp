#pragma once

// Copying the PostScript header file (the prolog) into the job, with a stop at its
// bounding-box comment so that the caller can put a line of its own in that place.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/byte_source.hpp"
#include "io/console.hpp"
#include "io/text_reader.hpp"
#include "io/text_writer.hpp"

namespace monops::postscript {

// The header file's name for a program started as `program_name`: the name up to its first
// ".", then ".ps" (monops and monops.exe both read monops.ps).
std::string header_file_name(std::string_view program_name);

// Where the header file called `name` is found: the current directory first (a local prolog
// always wins), then the directory of the running executable, then its ../share/monops.
// None when it is in none of them.
std::optional<std::string> find_header_file(const std::string& name);

// Opens the header file called `name` (as header_file_name built it), or gives none.
using HeaderOpener = std::function<std::unique_ptr<io::ByteSource>(const std::string& name)>;

// Opens the file that find_header_file finds.
std::unique_ptr<io::ByteSource> open_installed_header_file(const std::string& name);

// The copier's held line: one piece of the header file, or text the caller put in its place.
class HeldLine {
 public:
  static constexpr std::size_t kCapacity = 99;
  std::string_view text() const { return {chars_.data(), size_}; }
  // Replaces the text; at most kCapacity characters are kept.
  void assign(std::string_view text);

 private:
  friend class HeaderCopier;
  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
};

// The copier's state between calls: the open header file, if any, and the held line.
class HeaderCopier {
 public:
  explicit HeaderCopier(HeaderOpener opener = open_installed_header_file)
      : opener_(std::move(opener)) {}

  // Copies the header file to `out` piece by piece, a piece being the rest of a line up to
  // and including its line feed, or its next 99 characters when the line is longer. With a
  // marker, stops at the first piece that begins with it and returns that piece as the held
  // line, unwritten, keeping the file open. The next call first writes the held line (as the
  // caller may have changed it), then goes on. Returns nullptr at the end of the file, which
  // it closes, or when the file cannot be opened; then it writes "Unable to open PostScript
  // header file '...'" to the console and a later call tries again.
  HeldLine* copy(std::string_view program_name, io::TextWriter& out, io::Console& console,
                 std::optional<std::string_view> marker);

  // Whether the last call returned none because the file could not be opened.
  bool open_failed() const { return open_failed_; }

 private:
  HeaderOpener opener_;
  std::unique_ptr<io::ByteSource> file_;
  std::optional<io::TextReader> reader_;
  HeldLine held_;
  bool open_failed_ = false;
};

// The copier as a free function over its state.
inline HeldLine* copy_header_file(HeaderCopier& copier, std::string_view program_name,
                                  io::TextWriter& out, io::Console& console,
                                  std::optional<std::string_view> marker) {
  return copier.copy(program_name, out, console, marker);
}

}  // namespace monops::postscript
