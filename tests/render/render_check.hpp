#pragma once

// Converting a corpus file under the table of option sets, drawing the jobs, and the checks
// made on each drawn page.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bitmap.hpp"
#include "corpus.hpp"
#include "tools.hpp"

namespace monops::render {

// One row of the option table: the arguments and what they set.
struct OptionSet {
  std::vector<std::string> args;
  int res = 300;  // the printer resolution; Ghostscript draws at the same
  int x = 0, y = 0;
  int scx = 100, scy = 100, scg = 100;
  bool invert = false;
  bool autoscale = false;
};

// Positions, resolutions, enlargements, inversion, automatic scaling, uneven scales.
const std::vector<OptionSet>& option_sets();

// The option sets above, and those that mirror or shrink the picture or draw it off the page
// corner: negative scales and resolutions, -r0, -r72, -r1200, a scale past 16 bits. Only their
// arguments matter: the bounding-box check reads where the job says it draws.
std::vector<std::vector<std::string>> box_option_args();

// The arguments as typed, or "defaults (-r300)".
std::string label(const OptionSet& set);

// Where a job puts its image, in device pixels of a page drawn at the job's resolution.
struct Geometry {
  int kx_percent2 = 0, ky_percent2 = 0;  // device pixels per image pixel, times 10000
  double ox = 0, oy = 0;                 // lower left corner, from the page's lower left
  int columns = 0, rows = 0;             // image pixels the job draws

  bool integral() const;
  double kx() const { return kx_percent2 / 10000.0; }
  double ky() const { return ky_percent2 / 10000.0; }
  // A page that holds the image (and the full header width) with a margin.
  Page page(std::string job, int res) const;
};

Geometry geometry(const CorpusFile& f, const OptionSet& set);

// The picture as the job should show it: every pixel, negated with -i.
Bitmap carried(const Bitmap& decoded, bool invert);

// Pixel for pixel where the scales are whole numbers; elsewhere the extent of the black
// pixels must match within one device pixel. Empty when the page passes.
std::string check_picture(const Bitmap& page, const Bitmap& picture, const Geometry& g);

// The job's %%BoundingBox against the ink Ghostscript's bbox device found: the ink lies inside
// the box and within one point of each of its sides. Empty when it does.
std::string check_ink(const std::string& job, const InkBox& ink);

// The job's %%BoundingBox as left, bottom, right, top; none when it has no such line.
std::optional<std::array<long long, 4>> job_box(const std::string& job);

// Converts the file `name` in `dir` as `f` describes it with `args`, into `job`. Empty when
// the program succeeded, otherwise what it said.
std::string convert_into(const std::string& dir, const std::string& name,
                         const std::vector<std::string>& args, const std::string& job);

// Converts `f` under every option set, draws all the jobs in one Ghostscript run and checks
// each page against `reference`, the file's picture as an independent decoder reads it.
// Failures are reported through GoogleTest.
void run_option_table(const CorpusFile& f, const Bitmap& reference);

// Converts `f` under every set of box_option_args() and checks each job's bounding box
// against the ink Ghostscript's bbox device measures.
void run_box_table(const CorpusFile& f);

}  // namespace monops::render
