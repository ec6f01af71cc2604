#pragma once

// Where a job draws its image. Each front end places the image its own way (the command line
// from its options, a print filter from the page); the job writer only writes the result.

#include <cstdint>
#include <string>

namespace monops::postscript {

// The page area the job draws on, in whole points, enclosing the image.
struct BoundingBox {
  std::int64_t left;
  std::int64_t bottom;
  std::int64_t right;
  std::int64_t top;
  bool operator==(const BoundingBox&) const = default;
};

// The numbers the job's definitions give the prolog, as PostScript numbers written out
// (scales in percent; the prolog divides them by 100), and the box that encloses the drawing.
// What a print filter adds to a page (the command line's jobs have neither):
// - `setup`, when not empty, is PostScript run before the page's state is saved: a request to
//   the page device (the turned page's size), which a restore before showpage would take back,
//   and the page drawn with it;
// - `turn`, when not empty, moves the page's coordinates before scaleit places the image (the
//   page turned for landscape). It runs inside the page's saved state, which showit restores
//   before the page is shown, so that every page starts from the coordinates the one before it
//   found.
struct Placement {
  std::string res, x, y, scx, scy, scg;
  BoundingBox box;
  std::string setup = {};
  std::string turn = {};
};

// An image laid out by numbers: drawn for a printer of `res` dots per inch (0 draws at 72),
// its lower left corner `x` and `y` points from the page's, scaled by `scx` and `scy` percent
// across and up and by `scg` percent overall (a negative scale mirrors it). The defaults are
// the command line's when no option is given.
struct ImageLayout {
  std::int16_t res = 300;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t scx = 100;
  std::int16_t scy = 100;
  std::int16_t scg = 100;
  bool operator==(const ImageLayout&) const = default;
};

// `scale` (percent) adapted from an image made at `dpi` to a printer of `res` dpi, as automatic
// scaling (-a) does: scale x res / dpi, truncated toward zero and kept to its low 16 bits. A dpi
// of 0 means the image does not say, and leaves the scale as it is.
std::int16_t auto_scaled(std::int16_t scale, std::int16_t res, std::uint16_t dpi);

// The box for an image of `width` x `height` pixels laid out by `layout`. The image is
// width x 72 x scx x scg / (res x 10000) points wide from x (and likewise up from y); a negative
// size mirrors it about (x, y). The box is the image's extent rounded outward to whole points,
// computed exactly in 64-bit integers.
BoundingBox bounding_box(std::uint16_t width, std::uint16_t height, const ImageLayout& layout);

// The placement of an image of `width` x `height` pixels laid out by `layout`, with no setup.
Placement place_image(std::uint16_t width, std::uint16_t height, const ImageLayout& layout);

}  // namespace monops::postscript
