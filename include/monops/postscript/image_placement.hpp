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
// `setup`, when not empty, is PostScript run before scaleit places the image (a print filter's
// page turned for landscape, or the turned page's size); the command line's jobs have none.
struct Placement {
  std::string res, x, y, scx, scy, scg;
  BoundingBox box;
  std::string setup = {};
};

}  // namespace monops::postscript
