#pragma once

// Copying the prolog (the PostScript file that defines the job's procedures) into the job, in
// one pass, with the lines the job must set itself (its bounding box, and for a job of several
// pages its page count and page comments) rewritten on the way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"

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

// The prolog is read in pieces: the rest of a line up to and including its line feed, or its
// next kPieceSize characters when the line is longer. A rewrite acts on a piece, never on more.
inline constexpr std::size_t kPieceSize = 99;

// The first piece that begins with `prefix` is written as `replacement` instead (the text of a
// whole line, its line feed included, or empty to drop the piece). Later pieces that begin with
// the prefix pass unchanged.
struct LineRewrite {
  std::string_view prefix;
  std::string replacement;
  bool required = false;  // a prolog with no such piece is refused: kPrologNoMarker
};

// Opens the prolog at `path` for reading, or gives none; only a regular file is opened (a FIFO
// is never waited on).
using PrologOpener = std::function<std::unique_ptr<io::ByteSource>(const std::string& path)>;
std::unique_ptr<io::ByteSource> open_prolog_file(const std::string& path);

// Copies a prolog to a job. The file is never held whole. The copier writes no messages: the
// caller reports what a status means.
class PrologCopier {
 public:
  explicit PrologCopier(Prolog prolog, PrologOpener opener = open_prolog_file)
      : prolog_(std::move(prolog)), opener_(std::move(opener)) {}

  const std::string& name() const { return prolog_.name; }

  // Opens the file (or starts on the bytes), copies it to `out` with `rewrites` applied (each piece is tested against
  // every rewrite not yet used, in order; also a piece that continues a long line) and closes
  // it. kPrologCannotOpen (nothing written), kPrologReadError (the pieces before the failure
  // written), or kPrologNoMarker after the whole file when a required rewrite found no piece.
  io::Status copy(io::TextWriter& out, std::span<const LineRewrite> rewrites);

 private:
  Prolog prolog_;
  PrologOpener opener_;
};

}  // namespace monops::postscript
