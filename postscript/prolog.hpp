#pragma once

// Copying the prolog (the PostScript file that defines the job's procedures) into the job,
// with a stop at its bounding-box comment so that the caller can put a line of its own there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/byte_source.hpp"
#include "io/text_reader.hpp"
#include "io/text_writer.hpp"

namespace monops::postscript {

// The prolog a run reads: its name as messages give it ("monops.ps"), and where its text
// comes from: bytes in memory when `bytes` is set (they must outlive the copier), else the file
// the front end's lookup found for it, if any.
struct Prolog {
  std::string name;
  std::optional<std::string> path;
  std::optional<std::span<const std::uint8_t>> bytes = std::nullopt;

  // The shipped prolog, compiled into the library (builtin_prolog.hpp).
  static Prolog builtin();
};

// How a copy ended.
enum class CopyStatus {
  kMarker,      // stopped at a piece beginning with the marker; it is the held line
  kEnd,         // copied to the end of the file (without a marker, or the rest after it)
  kCannotOpen,  // the file could not be opened (or none was found); nothing was written
  kReadError,   // reading failed; the pieces before the failure were written
};

// The copier's held line: one piece of the prolog, or text the caller put in its place.
class HeldLine {
 public:
  static constexpr std::size_t kCapacity = 99;
  std::string_view text() const { return {chars_.data(), size_}; }
  // Replaces the text; at most kCapacity characters are kept.
  void assign(std::string_view text);

 private:
  friend class PrologCopier;
  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
};

// Opens the prolog at `path` for reading, or gives none; only a regular file is opened (a FIFO
// is never waited on).
using PrologOpener = std::function<std::unique_ptr<io::ByteSource>(const std::string& path)>;
std::unique_ptr<io::ByteSource> open_prolog_file(const std::string& path);

// Copies a prolog to a job in two steps: up to its marker line, then, once the caller has
// replaced that line, the rest. The file is copied piece by piece, a piece being the rest of a
// line up to and including its line feed, or its next 99 characters when the line is longer;
// it is never held whole. The copier writes no messages: the caller reports what a status
// means.
class PrologCopier {
 public:
  explicit PrologCopier(Prolog prolog, PrologOpener opener = open_prolog_file)
      : prolog_(std::move(prolog)), opener_(std::move(opener)) {}

  const std::string& name() const { return prolog_.name; }

  // Copies pieces to `out` until one begins with `marker` (every piece is tested, also one
  // that continues a long line), which becomes the held line, unwritten: kMarker. Opens the
  // file (or starts on the bytes) first; after kEnd or an error the file is closed, and a
  // later call starts anew.
  CopyStatus copy_to_marker(io::TextWriter& out, std::string_view marker);

  // The piece the last copy_to_marker stopped at, for the caller to replace.
  HeldLine& held_line() { return held_; }

  // After kMarker: writes the held line as it now stands, then the rest of the file, and
  // closes it: kEnd, or kReadError. Without an open file it copies the whole file.
  CopyStatus copy_rest(io::TextWriter& out);

 private:
  CopyStatus copy(io::TextWriter& out, std::optional<std::string_view> marker);

  Prolog prolog_;
  PrologOpener opener_;
  std::unique_ptr<io::ByteSource> file_;
  std::optional<io::TextReader> reader_;
  HeldLine held_;
};

}  // namespace monops::postscript
