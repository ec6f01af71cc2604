#pragma once

// Converting a corpus file under the table of option sets, drawing the jobs, and the checks
// made on each drawn page.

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

// The arguments as typed, or "defaults (-r300)".
std::string label(const OptionSet& set);

// Where a job puts its image, in device pixels of a page drawn at the job's resolution.
struct Geometry {
  int kx_percent2 = 0, ky_percent2 = 0;  // device pixels per image pixel, times 10000
  double ox = 0, oy = 0;                 // lower left corner, from the page's lower left
  int columns = 0, rows = 0;             // image pixels the job carries
  int width = 0;                         // image pixels the header gives

  bool integral() const;
  double kx() const { return kx_percent2 / 10000.0; }
  double ky() const { return ky_percent2 / 10000.0; }
  // A page that holds the image (and the full header width) with a margin.
  Page page(std::string job, int res) const;
};

Geometry geometry(const CorpusFile& f, const OptionSet& set);

// The picture as the job should show it: the whole bytes of each row, negated with -i.
Bitmap carried(const Bitmap& decoded, const Geometry& g, bool invert);

// Pixel for pixel where the scales are whole numbers; elsewhere the extent of the black
// pixels must match within one device pixel. Empty when the page passes.
std::string check_picture(const Bitmap& page, const Bitmap& picture, const Geometry& g);

// Nothing drawn outside the box the header gives the image.
std::string check_inside(const Bitmap& page, const Geometry& g);

// The image, where the picture check found it, lies inside the job's %%BoundingBox. Only
// meaningful at 72 dpi, where a point is a device pixel.
std::string check_box(const std::string& job, const Geometry& g);

// Converts the file `name` in `dir` as `f` describes it with `args`, into `job`. Empty when
// the program succeeded, otherwise what it said.
std::string convert_into(const std::string& dir, const std::string& name,
                         const std::vector<std::string>& args, const std::string& job);

enum class Check { picture, inside };

// Converts `f` under every option set, draws all the jobs in one Ghostscript run and checks
// each page: against `decoded` (GraphicsMagick's reading) for Check::picture, for marks
// outside the image box for Check::inside. Failures are reported through GoogleTest.
void run_option_table(const CorpusFile& f, Check check, const Bitmap* decoded);

}  // namespace monops::render
