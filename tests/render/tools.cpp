#include "tools.hpp"

#include <cstdio>

#include "files.hpp"

namespace monops::render {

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
  return decode_with(tools()->pcxtoppm, {name}, dir, error);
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
    args.insert(args.end(),
                {"-c",
                 "<< /HWResolution [" + r + " " + r + "] /PageSize [" + points(p.width, p.res) +
                     " " + points(p.height, p.res) + "] >> setpagedevice",
                 "-f", p.job});
  }
  if (!gs_ran(run_program(tools()->gs, args, dir), error)) return std::nullopt;
  std::vector<Bitmap> out;
  for (std::size_t i = 1; i <= pages.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "page%03zu.pbm", i);
    auto page = read_page(dir + "/" + name, error);
    if (!page) return std::nullopt;
    out.push_back(std::move(*page));
  }
  return out;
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
