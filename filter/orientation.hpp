#pragma once

// A printer's page turned for a job printed in landscape or upside down: the page as the
// picture sees it (laid out on it like any page), where a rectangle on it lies on the printer's
// page, and the turn that takes one to the other. The turns are the ones CUPS's pstops makes,
// so a job laid out on the turned page prints the same whether pstops turns it or the job
// turns itself. Plain arithmetic in points.

#include "filter/page_layout.hpp"

namespace monops::filter {

// The IPP orientation-requested values.
enum class Orientation {
  kPortrait = 3,
  kLandscape = 4,         // turned a quarter anticlockwise: the picture's top at the left edge
  kReverseLandscape = 5,  // turned a quarter clockwise: its top at the right edge
  kReversePortrait = 6,   // turned half a turn: upside down
};

// `page` as seen from the picture: for a quarter turn its width and length swap, and its
// printable area moves with its margins (a wide left margin is the turned page's wide bottom).
Page turned_page(const Page& page, Orientation orientation);

// The area `on_turned` of the turned page, where it lies on the printer's `page`.
Rect to_page(const Rect& on_turned, const Page& page, Orientation orientation);

// The turn as PostScript does it, "tx ty translate degrees rotate": from the turned page's
// coordinates to the page's.
struct Turn {
  double tx = 0, ty = 0;
  int degrees = 0;
};
Turn page_turn(const Page& page, Orientation orientation);

}  // namespace monops::filter
