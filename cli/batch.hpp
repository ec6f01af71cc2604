#pragma once

// Many inputs, a file for each in one folder: converted side by side on several threads, each
// written under a temporary name and renamed when whole.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/console.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"

namespace monops::cli {

// An input and the file it becomes.
struct BatchFile {
  std::string input;   // the input's name, completed
  std::string target;  // DIR/NAME.EXT
};

// The files that `inputs` become in `dir`, each NAME.`extension` (NAME the input's name without
// its directory and extension). When two inputs would become one file, none: `error` says which.
std::optional<std::vector<BatchFile>> batch_files(const std::vector<std::string>& inputs,
                                                  const std::string& dir,
                                                  const std::string& extension,
                                                  std::string& error);

// Converts the input open as `input` (named `name` in messages and the document) into `out`.
// Called from several threads at once.
using ConvertOne =
    std::function<io::Status(io::ByteSource& input, const std::string& name, io::TextWriter& out)>;

struct BatchSettings {
  unsigned threads = 1;   // at most; fewer when no more can be had, at least this one
  bool progress = false;  // the progress line on standard error (a terminal)
};

// Converts every file on up to `settings.threads` threads, then writes on standard error how
// many were converted and failed, and each failure: its input's name and message. A file that
// fails leaves no output, and one that existed before stays as it was. True when none failed.
bool convert_batch(const std::vector<BatchFile>& files, const BatchSettings& settings,
                   const ConvertOne& convert_one, io::Console& console);

}  // namespace monops::cli
