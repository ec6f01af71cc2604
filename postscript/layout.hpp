#pragma once

// Where a job draws its image. Each front end lays the image out its own way (the command line
// from its options, a print filter from the page); the job writer only writes the result.

#include <cstdint>
#include <string>

#include "postscript/geometry.hpp"
#include "postscript/options.hpp"

namespace monops::postscript {

// The image as its header gives it.
struct ImageInfo {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t hdpi;  // 0: the file does not say
  std::uint16_t vdpi;
};

// The numbers the job's definitions give the prolog, as PostScript numbers written out
// (scales in percent; the prolog divides them by 100), and the box that encloses the drawing.
// `setup`, when not empty, is PostScript run before scaleit places the image (a print filter's
// page turned for landscape, or the turned page's size); the command line's jobs have none.
struct Layout {
  std::string res, x, y, scx, scy, scg;
  BoundingBox box;
  std::string setup = {};
};

// The command line's layout: the options as they stand, after automatic scaling, which is
// applied to `options` in place; the numbers are 16-bit integers.
Layout layout_from_options(const ImageInfo& image, OptionRecord& options);

}  // namespace monops::postscript
