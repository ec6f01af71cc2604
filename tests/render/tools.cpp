/*
 * Runs Ghostscript, GraphicsMagick and the Netpbm tools as child processes and turns their output
 * into bitmaps or ink boxes. The decoders parse a picture from standard output, the render
 * functions read page files that Ghostscript wrote into the working directory, and the measuring
 * functions read boxes from its standard error. Failures come back as an empty optional with the
 * reason in error. A caller must have checked that tools() holds a value before it decodes,
 * renders or measures, since the program paths are taken from there.
 */
#include "tools.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "files.hpp"

namespace monops::render {

// The lookup runs once and is kept for the whole process. One missing path empties the result, so
// a caller that has checked it can use all three.
const std::optional<Tools>& tools() {
  static const std::optional<Tools> found = []() -> std::optional<Tools> {
    Tools t{MONOPS_GS, MONOPS_GM, MONOPS_PCXTOPPM};
    if (t.gs.empty() || t.gm.empty() || t.pcxtoppm.empty()) return std::nullopt;
    return t;
  }();
  return found;
}

test::RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                            const std::string& cwd) {
  test::RunOptions options;
  options.binary = path;
  // /usr/bin/gs runs under the name gs. A path without a slash is kept whole, because npos + 1
  // wraps to 0.
  options.argv0 = path.substr(path.rfind('/') + 1);
  options.args = args;
  options.cwd = cwd;
  return test::run_monops(options);
}

namespace {

std::optional<Bitmap> decode_with(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& dir, std::string& error) {
  const test::RunResult r = run_program(program, args, dir);
  if (r.status != 0) {
    error = program + " failed with status " + std::to_string(r.status) + ": " + r.err;
    return std::nullopt;
  }
  return parse_netpbm(r.out, error);
}

// A PostScript number for a page edge of `pixels` device pixels at `res` dpi.
std::string points(int pixels, int res) {
  char text[32];
  // 203 pixels at 300 dpi become 48.720000 points. Six decimals keep the rounding far below one
  // device pixel.
  std::snprintf(text, sizeof text, "%.6f", pixels * 72.0 / res);
  return text;
}

}  // namespace

std::optional<Bitmap> decode_gm(const std::string& dir, const std::string& name,
                                std::string& error) {
  return decode_with(tools()->gm, {"convert", name, "pbm:-"}, dir, error);
}

std::optional<Bitmap> decode_netpbm(const std::string& dir, const std::string& name,
                                    std::string& error) {
  const std::string bin = tools()->pcxtoppm.substr(0, tools()->pcxtoppm.rfind('/') + 1);
  // The file name arrives as $0, the first argument after the -c script, so the shell does not
  // parse it as code. pipefail lets a failure of pcxtoppm show in the status, which would
  // otherwise be that of pgmtopbm. -threshold makes a plain cut between black and white where
  // pgmtopbm would dither.
  const std::string pipeline = "\"" + tools()->pcxtoppm + "\" \"$0\" | \"" + bin +
                               "ppmtopgm\" | \"" + bin + "pgmtopbm\" -threshold";
  return decode_with("/bin/bash", {"-o", "pipefail", "-c", pipeline, name}, dir, error);
}

std::optional<Bitmap> decode_reference(const std::string& dir, const std::string& name,
                                       int encoding, bool white_first, std::string& error) {
  // The Netpbm reading is returned as it is; white_first matters only for encoding 0, where the
  // GraphicsMagick reading is inverted.
  if (encoding != 0) return decode_netpbm(dir, name, error);
  auto decoded = decode_gm(dir, name, error);
  if (decoded && white_first) decoded = inverted(*decoded);
  return decoded;
}

namespace {

std::vector<std::string> gs_args(const std::string& output) {
  return {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pbmraw", "-sOutputFile=" + output};
}

std::optional<Bitmap> read_page(const std::string& path, std::string& error) {
  if (!test::file_exists(path)) {
    error = "gs drew no page " + path;
    return std::nullopt;
  }
  return parse_netpbm(test::read_file(path), error);
}

bool gs_ran(const test::RunResult& r, std::string& error) {
  // With -q a good run prints nothing, so text on either stream is a failure even with status 0.
  if (r.status == 0 && r.out.empty() && r.err.empty()) return true;
  error = "gs status " + std::to_string(r.status) + ": " + r.out + r.err;
  return false;
}

}  // namespace

std::optional<std::vector<Bitmap>> render(const std::string& dir, const std::vector<Page>& pages,
                                          std::string& error) {
  std::vector<std::string> args = gs_args("page%03d.pbm");
  for (const Page& p : pages) {
    const std::string r = std::to_string(p.res);
    // -c runs PostScript up to -f, so size and resolution are set just before the job that needs
    // them. Each job has to draw exactly one page for page i to belong to job i.
    args.insert(args.end(),
                {"-c",
                 "<< /HWResolution [" + r + " " + r + "] /PageSize [" + points(p.width, p.res) +
                     " " + points(p.height, p.res) + "] >> setpagedevice",
                 "-f", p.job});
  }
  if (!gs_ran(run_program(tools()->gs, args, dir), error)) return std::nullopt;
  std::vector<Bitmap> out;
  // Ghostscript numbers its output files from 1. One unreadable page drops the whole result, so
  // the caller does not get a shorter list.
  for (std::size_t i = 1; i <= pages.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "page%03zu.pbm", i);
    auto page = read_page(dir + "/" + name, error);
    if (!page) return std::nullopt;
    out.push_back(std::move(*page));
  }
  return out;
}

namespace {

// The bbox device's boxes, two lines a page on standard error; only the HiRes ones are read.
// Page n is shifted back by `shift(n)`.
template <typename Shift>
std::optional<std::vector<std::optional<InkBox>>> read_boxes(const test::RunResult& r,
                                                            Shift shift, std::string& error) {
  // gs_ran() would not do here, as the bbox device writes its results to standard error.
  if (r.status != 0) {
    error = "gs status " + std::to_string(r.status) + ": " + r.out + r.err;
    return std::nullopt;
  }
  std::vector<std::optional<InkBox>> boxes;
  std::size_t at = 0;
  const std::string tag = "%%HiResBoundingBox: ";
  while ((at = r.err.find(tag, at)) != std::string::npos) {
    at += tag.size();
    InkBox b;
    if (std::sscanf(r.err.c_str() + at, "%lf %lf %lf %lf", &b.left, &b.bottom, &b.right,
                    &b.top) != 4) {
      error = "unreadable bbox output: " + r.err;
      return std::nullopt;
    }
    const auto [dx, dy] = shift(boxes.size());
    // Four zeros mean a page without ink. They are tested before the shift is taken off and stored
    // as an empty entry, so later pages keep their index.
    const bool empty = b.left == 0 && b.bottom == 0 && b.right == 0 && b.top == 0;
    if (empty) {
      boxes.emplace_back();
    } else {
      boxes.push_back(InkBox{b.left - dx, b.bottom - dy, b.right - dx, b.top - dy});
    }
  }
  return boxes;
}

}  // namespace

std::optional<std::vector<std::optional<InkBox>>> measure_ink(const std::string& dir,
                                                             const std::vector<BoxJob>& jobs,
                                                             std::string& error) {
  std::vector<std::string> args = {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox"};
  for (const BoxJob& j : jobs) {
    args.insert(args.end(), {"-c",
                             "<< /PageSize [" + std::to_string(j.width) + " " +
                                 std::to_string(j.height) + "] >> setpagedevice " +
                                 std::to_string(j.dx) + " " + std::to_string(j.dy) + " translate",
                             "-f", j.job});
  }
  const auto shift = [&](std::size_t n) {
    // Pages beyond the last job reuse its shift, which keeps the index in range until the count
    // check below rejects them.
    const BoxJob& j = jobs[std::min(n, jobs.size() - 1)];
    return std::pair{static_cast<double>(j.dx), static_cast<double>(j.dy)};
  };
  auto boxes = read_boxes(run_program(tools()->gs, args, dir), shift, error);
  if (!boxes) return std::nullopt;
  if (boxes->size() != jobs.size()) {
    error = "gs measured " + std::to_string(boxes->size()) + " pages for " +
            std::to_string(jobs.size()) + " jobs";
    return std::nullopt;
  }
  return boxes;
}

std::optional<std::vector<std::optional<InkBox>>> measure_pages(const std::string& dir,
                                                               const std::string& job,
                                                               long width, long height,
                                                               std::string& error) {
  // -dFIXEDMEDIA holds the page at the given size whatever the job asks for. The job is drawn
  // unshifted, so the callback takes nothing off.
  const std::vector<std::string> args = {
      "-q",        "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", "-dFIXEDMEDIA",
      "-dDEVICEWIDTHPOINTS=" + std::to_string(width),
      "-dDEVICEHEIGHTPOINTS=" + std::to_string(height), job};
  return read_boxes(run_program(tools()->gs, args, dir),
                    [](std::size_t) { return std::pair{0.0, 0.0}; }, error);
}

std::optional<Bitmap> render_fixed(const std::string& dir, const Page& page, std::string& error) {
  std::vector<std::string> args = gs_args("fixed.pbm");
  // The two FIXED switches keep the job from changing the size and resolution given here;
  // render_alone() does not pass them.
  args.insert(args.end(),
              {"-dFIXEDMEDIA", "-dFIXEDRESOLUTION", "-r" + std::to_string(page.res),
               "-g" + std::to_string(page.width) + "x" + std::to_string(page.height), page.job});
  if (!gs_ran(run_program(tools()->gs, args, dir), error)) return std::nullopt;
  return read_page(dir + "/fixed.pbm", error);
}

std::optional<Bitmap> render_alone(const std::string& dir, const Page& page, std::string& error) {
  std::vector<std::string> args = gs_args("alone.pbm");
  args.insert(args.end(),
              {"-r" + std::to_string(page.res),
               "-g" + std::to_string(page.width) + "x" + std::to_string(page.height), page.job});
  if (!gs_ran(run_program(tools()->gs, args, dir), error)) return std::nullopt;
  return read_page(dir + "/alone.pbm", error);
}

}  // namespace monops::render
