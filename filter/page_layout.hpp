#pragma once

// Where a print filter puts an image on a printer's page, the way CUPS's own image filters do:
// at its natural size (shrunk to fit when it is larger than the printable area), fitted,
// filled, or scaled by a percentage, and placed at the centre, an edge or a corner of the
// printable area. Plain arithmetic in points; nothing here reads options or files.

namespace monops::filter {

// A rectangle on the page, in points from its lower left corner.
struct Rect {
  double left = 0, bottom = 0, right = 0, top = 0;
  double width() const { return right - left; }
  double height() const { return top - bottom; }
};

// A printer's page: its size and the area the printer can mark.
struct Page {
  double width = 612, length = 792;  // Letter
  Rect printable{0, 0, 612, 792};
};

enum class Scaling {
  kAutoFit,         // natural size, shrunk to fit the printable area when it is larger
  kNone,            // natural size, whatever the page
  kFit,             // as large as fits the printable area, keeping the aspect
  kFill,            // as small as covers the printable area, keeping the aspect
  kAreaPercent,     // `percent` of the fitted size
  kNaturalPercent,  // `percent` of the natural size
};

enum class Position {
  kCenter,
  kTop,
  kBottom,
  kLeft,
  kRight,
  kTopLeft,
  kTopRight,
  kBottomLeft,
  kBottomRight,
};

struct Sizing {
  Scaling scaling = Scaling::kAutoFit;
  double percent = 100;
  Position position = Position::kCenter;
};

// The area an image of `natural_width` x `natural_height` points covers on `page`.
Rect image_area(const Page& page, double natural_width, double natural_height,
                const Sizing& sizing);

}  // namespace monops::filter
