#include "monops/pdf/page_fit.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace monops::pdf {

namespace {

// Products of up to 2^117 (a room below 2^34 millionths, a resolution times 10^4 below 2^29,
// an extent times 72 and two scales below 2^53) need more than 64 bits.
__extension__ typedef __int128 Wide;

// One side of the image at its real size: n / d points exactly (n = extent x 72 x |scale x
// overall|, d = |dpi| x 10^4, as real_size_page() measures it), and whether it is mirrored.
struct Side {
  std::int64_t n = 0;
  std::int64_t d = 1;
  bool mirrored = false;
};

Side side_of(std::uint16_t extent, std::int16_t scale, std::int16_t overall, std::int32_t dpi) {
  assert(dpi != 0 && "a resolution");
  const std::int64_t n = std::int64_t{extent} * 72 * scale * overall;
  const std::int64_t d = std::int64_t{dpi} * 10000;
  return {std::abs(n), std::abs(d), (n < 0) != (d < 0)};
}

// A scale: exactly 1, or a room of `room` millionths over a side of n / d points, which is
// room x d / (n x 10^6): kept as num = room x d (below 2^63) and den = n (below 2^53).
struct Scale {
  bool one = true;
  Wide num = 1;
  Wide den = 1;
};

Scale room_over(MicroPoints room, const Side& side) {
  return {false, Wide{room} * side.d, Wide{side.n}};
}

bool less(const Scale& a, const Scale& b) {
  if (a.one && b.one) return false;
  if (a.one) return b.den * kPoint < b.num;
  if (b.one) return a.num < a.den * kPoint;
  return a.num * b.den < b.num * a.den;
}

// `side` at `scale`, in millionths, rounded toward zero: below 2^116 over below 2^82.
MicroPoints length(const Side& side, const Scale& scale) {
  if (scale.one) return static_cast<MicroPoints>(Wide{side.n} * kPoint / side.d);
  return static_cast<MicroPoints>(Wide{side.n} * scale.num / (Wide{side.d} * scale.den));
}

// The largest scale at which sides `across` and `up` fit a room of `room_w` x `room_h`.
Scale fitting(MicroPoints room_w, MicroPoints room_h, const Side& across, const Side& up) {
  const Scale by_width = room_over(room_w, across);
  const Scale by_height = room_over(room_h, up);
  return less(by_height, by_width) ? by_height : by_width;
}

// The scale of the image whose sides lie `across` and `up` the page, by `fit`.
Scale scale_for(const FitLayout& fit, MicroPoints room_w, MicroPoints room_h, const Side& across,
                const Side& up) {
  if (fit.fit == Fit::kNone) return {};
  const Scale to_fit = fitting(room_w, room_h, across, up);
  if (fit.fit == Fit::kShrink && !less(to_fit, Scale{})) return {};
  return to_fit;
}

// How much of a drawing of `w` x `h` millionths a page of `page_w` x `page_h` shows, centred.
Wide shown(MicroPoints w, MicroPoints h, MicroPoints page_w, MicroPoints page_h) {
  return Wide{std::min(w, page_w)} * std::min(h, page_h);
}

}  // namespace

PageGeometry fitted_page(std::uint16_t width, std::uint16_t height, const RealSizeLayout& size,
                         const FitLayout& fit) {
  assert(fit.page_width >= kSmallestPageSide && fit.page_width <= kLargestPageSide);
  assert(fit.page_height >= kSmallestPageSide && fit.page_height <= kLargestPageSide);
  assert(fit.margin >= 0 && 2 * fit.margin < fit.page_width && 2 * fit.margin < fit.page_height);
  PageGeometry page;
  page.width = fit.page_width;
  page.height = fit.page_height;
  const Side w = side_of(width, size.scx, size.scg, size.x_dpi);
  const Side h = side_of(height, size.scy, size.scg, size.y_dpi);
  // An image of no pixels, or scaled to nothing, is not drawn.
  if (w.n == 0 || h.n == 0) {
    page.image = {0, 0, 0, 0, 0, 0};
    return page;
  }
  const MicroPoints room_w = fit.page_width - 2 * fit.margin;
  const MicroPoints room_h = fit.page_height - 2 * fit.margin;

  const Scale upright = scale_for(fit, room_w, room_h, w, h);
  const Scale turned_scale = scale_for(fit, room_w, room_h, h, w);
  bool turned = false;
  if (fit.rotate) {
    if (fit.fit == Fit::kNone) {
      const MicroPoints lw = length(w, upright);
      const MicroPoints lh = length(h, upright);
      turned = shown(lw, lh, page.width, page.height) < shown(lh, lw, page.width, page.height);
    } else {
      turned = less(upright, turned_scale);
    }
  }
  const Scale& scale = turned ? turned_scale : upright;
  // The image's own width and height as drawn, and what they take across and up the page.
  const MicroPoints drawn_w = length(w, scale);
  const MicroPoints drawn_h = length(h, scale);
  const MicroPoints across = turned ? drawn_h : drawn_w;
  const MicroPoints up = turned ? drawn_w : drawn_h;
  // Centred: the same white either side, to a millionth (toward zero where it is odd).
  const MicroPoints left = (page.width - across) / 2;
  const MicroPoints bottom = (page.height - up) / 2;
  // The unit square's corners: upright, its first row at the top; turned counter-clockwise,
  // its first row at the left, its first column at the bottom. A mirrored side starts at the
  // drawing's far edge and runs back.
  if (!turned) {
    page.image = {w.mirrored ? -drawn_w : drawn_w,
                  0,
                  0,
                  h.mirrored ? -drawn_h : drawn_h,
                  w.mirrored ? left + drawn_w : left,
                  h.mirrored ? bottom + drawn_h : bottom};
  } else {
    page.image = {0,
                  w.mirrored ? -drawn_w : drawn_w,
                  h.mirrored ? drawn_h : -drawn_h,
                  0,
                  h.mirrored ? left : left + drawn_h,
                  w.mirrored ? bottom + drawn_w : bottom};
  }
  return page;
}

}  // namespace monops::pdf
