#pragma once

// A page of a size given (A4, Letter, any width and height) that shows an image centred on it:
// shrunk to fit when larger, scaled to fit either way, or at its real size and cut by the
// page; turned a quarter where that shows it larger. Exact to a millionth of a point, every
// length rounded toward zero.

#include <cstdint>

#include "monops/pdf/document.hpp"
#include "monops/pdf/real_size.hpp"

namespace monops::pdf {

// The sides a page may have: PDF's smallest, 3 points, to 200 inches, the largest that
// readers take.
inline constexpr MicroPoints kSmallestPageSide = 3 * kPoint;
inline constexpr MicroPoints kLargestPageSide = 14400 * kPoint;

enum class Fit : std::uint8_t {
  kShrink,  // an image larger than the room is shrunk to fit it; a smaller one is at real size
  kInto,    // the image scaled up or down to fit the room
  kNone,    // at its real size, whatever falls outside the page cut
};

struct FitLayout {
  MicroPoints page_width = 0;  // kSmallestPageSide to kLargestPageSide
  MicroPoints page_height = 0;
  // White kept on every side of an image that is fitted: the room is the page less twice the
  // margin, which must leave some (0 <= 2 x margin < each side). With Fit::kNone the image is
  // only centred, and the margin plays no part.
  MicroPoints margin = 0;
  Fit fit = Fit::kShrink;
  // Turned a quarter counter-clockwise (its top at the page's left) where that shows it larger:
  // a larger scale when fitted, more of its area on the page at real size. Never where both
  // ways show it alike.
  bool rotate = true;
  bool operator==(const FitLayout&) const = default;
};

// The page of an image of `width` x `height` pixels, whose real size (and mirroring) `size`
// gives as for real_size_page() (its margins x and y play no part), laid on a page by `fit`.
// The page is exactly fit's size; the drawing is centred on it, rounded toward zero, and never
// longer than the room (or, at real size, than the exact real size).
PageGeometry fitted_page(std::uint16_t width, std::uint16_t height, const RealSizeLayout& size,
                         const FitLayout& fit);

}  // namespace monops::pdf
