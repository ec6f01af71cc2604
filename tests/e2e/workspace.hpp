#pragma once

// A scratch directory holding a prolog and PCX files, where the real binary is run.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files.hpp"
#include "pcx_builder.hpp"
#include "process.hpp"

namespace monops::test {

// Where a command-line job's rows begin, and how it ends after the last row's line end.
inline constexpr std::string_view kRowsStart = "imagedata\r\n\r\n";
inline constexpr std::string_view kTrailer = "\r\nshowit\r\n\x04";

// The end of a job whose last rows are `rows` (hexadecimal digits), each with its CR LF.
inline std::string job_ending(std::initializer_list<std::string_view> rows) {
  std::string text;
  for (const std::string_view row : rows) {
    text += row;
    text += "\r\n";
  }
  return text + std::string(kTrailer);
}

// The usage text as the program writes it.
inline std::string usage_text() { return golden("usage.txt"); }

// A minimal prolog: the marker line is the second of four.
inline constexpr std::string_view kProlog =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%EndComments\n% procedures\n";

struct Workspace {
  TempDir dir;

  explicit Workspace(std::string_view prolog = kProlog) {
    if (!prolog.empty()) write_file(dir / "monops.ps", prolog);
  }
  std::string path(std::string_view name) const { return dir / name; }
  void put(std::string_view name, std::string_view bytes) const { write_file(dir / name, bytes); }
  std::string get(std::string_view name) const { return read_file(dir / name); }
  bool has(std::string_view name) const { return file_exists(dir / name); }

  RunResult run(const std::vector<std::string>& args) const { return run_monops(args, dir.path()); }
  RunResult run(RunOptions options) const {
    if (options.cwd.empty()) options.cwd = dir.path();
    return run_monops(options);
  }
};

// A one-plane image of the given rows (each rows[i].size() == bytes_per_line), `width`
// pixels wide.
inline std::string mono_pcx(std::uint16_t width, const std::vector<std::vector<std::uint8_t>>& rows,
                            std::uint16_t bytes_per_line) {
  PcxFields f;
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = static_cast<std::uint16_t>(rows.size() - 1);
  f.bytes_per_line = bytes_per_line;
  return pcx_file(f, encode_rows(rows));
}

}  // namespace monops::test
