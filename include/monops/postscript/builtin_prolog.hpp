#pragma once

// The prolog shipped with monops, compiled into the library: the bytes of postscript/monops.ps
// as the sources hold it, generated at build time. A front end that must not depend on a
// file beside it (the CUPS filter) copies this one.

#include <cstdint>
#include <span>

namespace monops::postscript {

// The shipped prolog's bytes, valid for the life of the program.
std::span<const std::uint8_t> builtin_prolog();

}  // namespace monops::postscript
