#pragma once

// The numbers of pcxtops' job for an image the filters have placed: the definitions and box
// that the job's page writes, and for a turned page the setup or the turn, each a PostScript
// number with six decimals. What no such number can say, the job refuses.

#include <optional>
#include <string>

#include "filter/placement.hpp"
#include "monops/postscript/image_placement.hpp"

namespace monops::pcxtops {

struct JobLayout {
  // What the page's definitions, box, setup and turn say; none when the job cannot draw it.
  std::optional<postscript::Placement> layout;
  // Why it cannot (a place that no number can say, a size too small for its scales): the end
  // of a sentence, without a period.
  std::string refusal;
};

// The job's numbers for `placed`, which has been placed (filter::PlacedImage::placed). Every
// number is finite, at most 1e15 in size and written with six decimals; the box holds the
// drawing, rounded outward.
JobLayout job_layout(const filter::PlacedImage& placed);

}  // namespace monops::pcxtops
