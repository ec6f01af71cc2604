#pragma once

// The command line: the option record, the scan of the arguments and the usage text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/page_options.hpp"

namespace monops::cli {

// Everything the options say about one run. Scales are percentages.
struct OptionRecord {
  std::int16_t x = 0;           // points from the left edge of the page
  std::int16_t y = 0;           // points from the bottom edge
  std::int16_t scx = 100;       // horizontal scale
  std::int16_t scy = 100;       // vertical scale
  std::int16_t scg = 100;       // overall scale
  std::int16_t auto_scale = 0;  // 1: adapt the scales to the image's own resolution
  std::int16_t invert = 0;      // 1: complement the image's bits
  std::int16_t res = 300;       // printer resolution, dots per inch
  std::int16_t report = 0;      // 1 (-d): report mode, a description of the PCX header
                                // instead of a job
  PageChoice page;              // --page-size and its fitting: a PDF document's page

  bool operator==(const OptionRecord&) const = default;
};

// The number at the start of `text`: leading white space, one optional sign, then decimal
// digits up to the first other character, all modulo 65536 and read as a signed 16-bit
// value. A text without digits gives 0; nothing is ever rejected.
std::int16_t parse_value(std::string_view text);

// What the arguments ask for.
struct ScanResult {
  enum class Action {
    kRun,            // convert `input_name` (or report on it)
    kUsage,          // "-?", or no arguments at all
    kUnknownOption,  // `unknown` is an option this program does not have
    kNoInput,        // options, but no file name
    kHelp,           // "--help": the usage text, as a success
    kVersion,        // "--version"
    kMissingValue,   // `unknown` is a long option given last, without its value
    kBadValue,       // `unknown` is an option whose value is not one it takes
    kRefused,        // a page option's value, or the page options together, cannot be taken:
                     // `problem` says why
  };
  Action action = Action::kRun;
  std::string_view input_name;                // the last file name
  bool standard_input = false;                // the last file name is "-" after "--"
  bool compress = false;                      // "--compress": Level 2 image data
  bool pdf = false;                           // "--pdf": a PDF document instead of a job
  std::optional<std::string_view> output;     // the text of the last -o option
  // The document's metadata: "--title=TEXT", "--author=", "--subject=", "--keywords=" (the
  // last of each), and "--pdfa", a PDF/A-2b document (a PDF document, as "--pdf").
  std::optional<std::string_view> title;
  std::optional<std::string_view> author;
  std::optional<std::string_view> subject;
  std::optional<std::string_view> keywords;
  bool pdfa = false;
  std::string_view unknown;                   // the argument that stopped the scan
  std::string problem;                        // kRefused: the message, without its line end

  // Many inputs and where they go: every file name in order, "--output", "--output-dir",
  // "--jobs".
  struct InputName {
    std::string_view name;
    bool standard_input = false;  // "-" after "--"
  };
  std::vector<InputName> inputs;              // every file name, in order
  bool output_standard = false;               // the last output option is "--output -"
  std::optional<std::string_view> output_dir;  // "--output-dir": a file in it for each input
  unsigned jobs = 0;                           // "--jobs=N", N >= 1; 0: one per core
};

// Scans `args` (the arguments after the program's own name) into `options`, in order. An
// argument starting with "-" or "/" is an option named by its second character, in either
// case; any other argument, the empty one included, is a file name, and the last one wins.
// After "--" every argument is a file name, and "-" names standard input. The scan stops at
// "-?", "--help", "--version" and at the first unknown option. "--output", "--output-dir" and
// "--jobs" take their value after "=" or as the next argument; "--output FILE" and "-oFILE"
// both name the output (the last counts), "--output -" standard output.
ScanResult scan_arguments(std::span<const std::string_view> args, OptionRecord& options);

// The name the program was started under, without any directory or drive part.
std::string_view program_name(std::string_view argv0);

// The usage text, eighteen lines.
extern const std::string_view kUsage;

// What "--help" adds to the usage text: the long options.
extern const std::string_view kLongOptions;

// The "--version" line.
extern const std::string_view kVersionLine;

}  // namespace monops::cli
