/*
 * Copies the prolog, from memory or a file, into the output piece by piece, and puts a replacement
 * where a piece begins with a rewrite's prefix.
 */
#include "monops/postscript/prolog.hpp"

#include <array>
#include <cassert>
#include <cstdint>

#include "io/files.hpp"
#include "io/text_reader.hpp"
#include "monops/postscript/builtin_prolog.hpp"

namespace monops::postscript {

Prolog Prolog::builtin() { return Prolog{"monops.ps", std::nullopt, builtin_prolog()}; }

std::unique_ptr<io::ByteSource> open_prolog_file(const std::string& path) {
  const int fd = io::open_regular_for_reading(path);
  if (fd < 0) return nullptr;
  return std::make_unique<io::ByteSource>(fd, io::CloseFd::kYes);
}

io::Status PrologCopier::copy(io::TextWriter& out, std::span<const LineRewrite> rewrites) {
  std::unique_ptr<io::ByteSource> file;
  // Bytes in memory win over a path; with neither, or when the opener gives none, the copy ends
  // before anything is written.
  if (prolog_.bytes) {
    file = std::make_unique<io::ByteSource>(*prolog_.bytes);
  } else if (prolog_.path) {
    file = opener_(*prolog_.path);
  }
  if (!file) return {io::StatusCode::kPrologCannotOpen};
  io::TextReader reader(*file);

  std::uint32_t used = 0;  // bit i: rewrites[i] has replaced its piece
  assert(rewrites.size() <= 32 && "a rewrite has a bit of `used`");
  std::array<char, kPieceSize> chars;
  for (;;) {
    const std::size_t size = reader.read_piece(chars);
    if (size == 0) break;
    const std::string_view piece(chars.data(), size);
    std::string_view text = piece;
    // Each rewrite is spent on the first piece it replaces, and of several that match, the
    // earliest unused one in the list is taken.
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
      const std::uint32_t bit = std::uint32_t{1} << i;
      if ((used & bit) == 0 && piece.starts_with(rewrites[i].prefix)) {
        used |= bit;
        text = rewrites[i].replacement;
        break;
      }
    }
    out.put(text);
  }
  // Checked before the required rewrites, since a marker may be unseen only because reading
  // stopped early.
  if (reader.failed()) return {io::StatusCode::kPrologReadError};
  for (std::size_t i = 0; i < rewrites.size(); ++i) {
    if (rewrites[i].required && (used & (std::uint32_t{1} << i)) == 0) {
      return {io::StatusCode::kPrologNoMarker};
    }
  }
  return {};
}

}  // namespace monops::postscript
