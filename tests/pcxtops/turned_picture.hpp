#pragma once

// A picture whose turn shows on paper, and the check of where a printed page puts it: 64 x 32
// pixels at 72 dpi (64 x 32 points at its natural size), a black frame two pixels wide, and a
// black block over the picture's top left quarter of each side (16 x 8 pixels). The frame gives
// the picture's extent; the block tells which corner of it is the picture's top left, and with
// the extent's shape (wide or tall) that tells the turn apart from every mirror image.

#include <string>

#include "bitmap.hpp"
#include "tools.hpp"

namespace monops::cupstest {

// The PCX file.
std::string turned_picture_pcx();

enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Where the picture must land on the printer's page, in points from its lower left corner,
// and where its top left corner must be.
struct DrawnPlace {
  double left, bottom, right, top;
  Corner top_left;
};

// Checks `page`, drawn at `dpi` dots per inch, against `want`: its black pixels span the
// placement within a device pixel, and the block lies in the named corner and in no other.
// Empty when the page passes.
std::string check_placement(const render::Bitmap& page, int dpi, const DrawnPlace& want);

// The whole points that enclose the ink Ghostscript's bbox device measured, as a job writes
// its box: within a quarter of a point, a device pixel at the test printers' 300 dpi, to which
// the edges are drawn.
std::string enclosing_points(const render::InkBox& ink);

}  // namespace monops::cupstest
