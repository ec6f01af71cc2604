#pragma once

// A page that shows an image at its real size, for a document of its own pages (not a
// printer's page): the drawing and its margins, in exact millionths of a point.

#include <cstdint>

#include "monops/pdf/document.hpp"

namespace monops::pdf {

// How an image is laid out on its own page. The image is width x 72 x scx x scg / (x_dpi x
// 10000) points wide, and likewise up; a negative size mirrors it in its place. `x` and `y`
// are white margins, in points, at the left and the bottom (a negative one cuts the image).
struct RealSizeLayout {
  std::int32_t x_dpi = 300;  // 1 to 32767, or a negative value, which mirrors
  std::int32_t y_dpi = 300;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t scx = 100;  // percent
  std::int16_t scy = 100;
  std::int16_t scg = 100;
};

// The page of an image of `width` x `height` pixels laid out by `layout`: the drawing and its
// margins, at least 3 points a side. A shorter side grows by whole pixels of the drawing (so
// that it still falls on whole device pixels when drawn at the image's resolution) to the
// right of it and below it: the drawing then keeps to the page's top, where renderers find its
// edge exactly. Every side is exact to a millionth of a point, rounded toward zero: never
// longer than the exact side, so that a renderer at the image's resolution draws it on exactly
// its pixels.
PageGeometry real_size_page(std::uint16_t width, std::uint16_t height,
                            const RealSizeLayout& layout);

}  // namespace monops::pdf
