#pragma once

// The programs the render tests check the job against: Ghostscript draws it, GraphicsMagick
// and netpbm decode the PCX file on their own.

#include <optional>
#include <string>
#include <vector>

#include "bitmap.hpp"
#include "process.hpp"

namespace monops::render {

struct Tools {
  std::string gs, gm, pcxtoppm;  // full paths found when the build was configured
};

// The tools, or none when any of them was not found (the tests then skip).
const std::optional<Tools>& tools();

// Runs `path` with `args` in `cwd`.
test::RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                            const std::string& cwd);

// `name` in `dir` as GraphicsMagick reads it (`gm convert NAME pbm:-`): bit 1 is white
// whatever the palette says.
std::optional<Bitmap> decode_gm(const std::string& dir, const std::string& name,
                                std::string& error);

// `name` in `dir` as netpbm reads it, palette applied:
// `pcxtoppm NAME | ppmtopgm | pgmtopbm -threshold`.
std::optional<Bitmap> decode_netpbm(const std::string& dir, const std::string& name,
                                    std::string& error);

// The picture a corpus file shows, as the tests take it: netpbm's reading, palette applied,
// for run-length files; GraphicsMagick's for uncompressed ones, which netpbm refuses, turned
// over where the palette puts white first (GraphicsMagick ignores the palette).
std::optional<Bitmap> decode_reference(const std::string& dir, const std::string& name,
                                       int encoding, bool white_first, std::string& error);

struct Page {
  std::string job;  // the job file, relative to the run's folder
  int res = 300;    // dots per inch
  int width = 0;    // page size in device pixels
  int height = 0;
};

// Draws each job on a page of its own, in one Ghostscript run in `dir`:
// `gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw`, each job preceded by a setpagedevice
// that gives its page's resolution and size (the same raster as `-r<res>` on the command
// line, which would fix one resolution for the whole run). Every job must run without a word
// from Ghostscript. Gives the pages in order, or none and the reason in `error`.
std::optional<std::vector<Bitmap>> render(const std::string& dir, const std::vector<Page>& pages,
                                          std::string& error);

// A job measured by Ghostscript's bbox device, on a page of `width` x `height` points whose
// origin is moved by `dx`, `dy` points before the job runs (so that marks left of or below
// the job's own origin stay on the page).
struct BoxJob {
  std::string job;
  long width = 0, height = 0;
  long dx = 0, dy = 0;
};

// Where the ink of a job lies, in the job's own points (the shift taken off), as the bbox
// device's %%HiResBoundingBox gives it; none when nothing was drawn.
struct InkBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// Measures each job, in one Ghostscript run in `dir`. Gives one entry per job, in order, or
// none and the reason in `error`.
std::optional<std::vector<std::optional<InkBox>>> measure_ink(const std::string& dir,
                                                             const std::vector<BoxJob>& jobs,
                                                             std::string& error);

// Measures every page of one job, drawn on pages of `width` x `height` points, in one
// Ghostscript run in `dir`: one entry per page the job shows, in order (none for a page with
// no ink), or none and the reason in `error`.
std::optional<std::vector<std::optional<InkBox>>> measure_pages(const std::string& dir,
                                                               const std::string& job,
                                                               long width, long height,
                                                               std::string& error);

// A job that asks for its own page size and resolution (one made for a printer), drawn alone at
// the page's size and resolution all the same (-dFIXEDMEDIA -dFIXEDRESOLUTION).
std::optional<Bitmap> render_fixed(const std::string& dir, const Page& page, std::string& error);

// One job drawn alone, with the resolution given as `-r<res>` on the command line.
std::optional<Bitmap> render_alone(const std::string& dir, const Page& page, std::string& error);

}  // namespace monops::render
