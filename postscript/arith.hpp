#pragma once

#include <cstdint>

// Two's-complement narrowing at fixed widths. Results wrap, as the job's numbers are defined
// to; the work is done in unsigned types so that no wrap is undefined behaviour.
namespace monops::postscript {

// The low 16 bits, read as a signed value.
constexpr std::int16_t low16(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

// A 16-bit quantity counted unsigned but written signed (32768 and above turn negative).
constexpr std::int16_t as_signed16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

}  // namespace monops::postscript
