#include "postscript/prolog.hpp"

#include <algorithm>
#include <cstring>

#include "io/files.hpp"
#include "postscript/builtin_prolog.hpp"

namespace monops::postscript {

Prolog Prolog::builtin() { return Prolog{"monops.ps", std::nullopt, builtin_prolog()}; }

std::unique_ptr<io::ByteSource> open_prolog_file(const std::string& path) {
  const int fd = io::open_regular_for_reading(path);
  if (fd < 0) return nullptr;
  return std::make_unique<io::ByteSource>(fd);
}

void HeldLine::assign(std::string_view text) {
  size_ = std::min(text.size(), kCapacity);
  std::memcpy(chars_.data(), text.data(), size_);
}

CopyStatus PrologCopier::copy_to_marker(io::TextWriter& out, std::string_view marker) {
  return copy(out, marker);
}

CopyStatus PrologCopier::copy_rest(io::TextWriter& out) { return copy(out, std::nullopt); }

CopyStatus PrologCopier::copy(io::TextWriter& out, std::optional<std::string_view> marker) {
  if (!file_) {
    if (prolog_.bytes) {
      file_ = std::make_unique<io::ByteSource>(*prolog_.bytes);
    } else if (prolog_.path) {
      file_ = opener_(*prolog_.path);
    }
    if (!file_) return CopyStatus::kCannotOpen;
    reader_.emplace(*file_);
  } else {
    out.put(held_.text());
  }

  for (;;) {
    held_.size_ = reader_->read_piece(held_.chars_);
    if (held_.size_ == 0) {
      const bool failed = reader_->failed();
      reader_.reset();
      file_.reset();
      return failed ? CopyStatus::kReadError : CopyStatus::kEnd;
    }
    if (marker && held_.text().starts_with(*marker)) return CopyStatus::kMarker;
    out.put(held_.text());
  }
}

}  // namespace monops::postscript
