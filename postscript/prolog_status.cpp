/*
 * Turns the prolog's failure codes into messages that name the prolog, and sets other codes apart
 * by giving no text.
 */
#include "postscript/prolog_status.hpp"

#include "io/words.hpp"

namespace monops::postscript {

std::optional<std::string> prolog_status_text(const io::Status& status,
                                              const io::MessageNames& names) {
  using io::join;
  using io::StatusCode;
  switch (status.code) {
    case StatusCode::kPrologCannotOpen:
      // Intended: no period, unlike the other messages; scripts match this exact text.
      return join({"Unable to open PostScript header file '", names.prolog, "'"});
    case StatusCode::kPrologReadError:
      return join({"Error reading PostScript header file '", names.prolog, "'."});
    case StatusCode::kPrologNoMarker:
      return join({"No %%BoundingBox line in PostScript header file '", names.prolog, "'."});
    // Success ends up here too, so an empty result means only that the code is none of those
    // above.
    default:
      return std::nullopt;
  }
}

}  // namespace monops::postscript
