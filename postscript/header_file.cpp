/*
 * Finds the prolog and streams it into the job piece by piece, as a loop that can be resumed. The
 * open file, its reader and the held line last between calls, so a stop at the marker lets the
 * caller edit that piece before the next call writes it.
 */
#include "postscript/header_file.hpp"

#include <algorithm>
#include <cstring>

#include "io/files.hpp"

namespace monops::postscript {

std::string header_file_name(std::string_view program_name) {
  // Without a dot, find gives npos and substr keeps the whole name.
  return std::string(program_name.substr(0, program_name.find('.'))) + ".ps";
}

std::optional<std::string> find_header_file(const std::string& name) {
  if (io::readable(name)) return name;
  if (const auto dir = io::executable_directory()) {
    for (const std::string& path : {*dir + "/" + name, *dir + "/../share/monops/" + name}) {
      if (io::readable(path)) return path;
    }
  }
  return std::nullopt;
}

std::unique_ptr<io::ByteSource> open_installed_header_file(const std::string& name) {
  const auto path = find_header_file(name);
  if (!path) return nullptr;
  // The file may vanish after the readability check, so the open is tested too.
  const int fd = io::open_for_reading(*path);
  if (fd < 0) return nullptr;
  return std::make_unique<io::ByteSource>(fd);
}

void HeldLine::assign(std::string_view text) {
  size_ = std::min(text.size(), kCapacity);
  std::memcpy(chars_.data(), text.data(), size_);
}

HeldLine* HeaderCopier::copy(std::string_view program_name, io::TextWriter& out,
                             io::Console& console, std::optional<std::string_view> marker) {
  open_failed_ = false;
  if (!file_) {
    const std::string name = header_file_name(program_name);
    file_ = opener_(name);
    if (!file_) {
      console.error({"Unable to open PostScript header file '", name, "'\n"});
      open_failed_ = true;
      return nullptr;
    }
    reader_.emplace(*file_);
  } else {
    // A file still open means the last call stopped at the marker, its piece unwritten.
    out.put(held_.text());
  }

  for (;;) {
    held_.size_ = reader_->read_piece(held_.chars_);
    if (held_.size_ == 0) {
      // The reader was built on the file, so it goes first; with file_ empty, a later call starts
      // the prolog afresh.
      reader_.reset();
      file_.reset();
      return nullptr;
    }
    // Every piece is tested, also one that continues a long line.
    if (marker && held_.text().starts_with(*marker)) return &held_;
    out.put(held_.text());
  }
}

}  // namespace monops::postscript
