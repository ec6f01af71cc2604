#pragma once

// The placement options the conversion targets take from the tail of their input, so that a
// real PCX or DCX file at its front stays one: x, y, scx, scy, scg and res, six 16-bit
// little-endian values read as signed.

#include <cstddef>
#include <cstdint>
#include <span>

#include "check.hpp"
#include "cli/options.hpp"

namespace monops::fuzz {

inline constexpr std::size_t kPlacementBytes = 12;

// `options` with the placement the first kPlacementBytes of `tail` give.
inline void read_placement(std::span<const std::uint8_t> tail, cli::OptionRecord& options) {
  const auto value = [&](std::size_t i) { return static_cast<std::int16_t>(le16_at(tail, 2 * i)); };
  options.x = value(0);
  options.y = value(1);
  options.scx = value(2);
  options.scy = value(3);
  options.scg = value(4);
  options.res = value(5);
}

}  // namespace monops::fuzz
