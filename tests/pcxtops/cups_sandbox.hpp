#pragma once

// A private CUPS installation for the filters' tests: a server root holding monops' typing and
// conversion rules, a server bin whose filter folder holds the system's filters and copies of
// the built pcxtops and pcxtopdf, a data dir with the system's files, and the configuration that
// points CUPS at them. What an installed monops put into the system (its filter, its rules) is left
// out, so that the tests see the build's files only. The tree lies in a readable scratch
// folder, for cupsd runs filters as lp. cupsfilter reads it; a cupsd can run on it, listening
// on 127.0.0.1 only, and is stopped by its process id when the test ends.

#include <sys/types.h>

#include <string>
#include <vector>

#include "files.hpp"
#include "process.hpp"

namespace monops::cupstest {

// Runs `program` with `args` in `cwd`, with the given extra environment.
test::RunResult run(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd,
                    std::vector<std::pair<std::string, std::string>> env = {});

// Which of monops' conversion rules the tree holds.
enum class Rules {
  kAll,             // as installed: pcxtops for PostScript printers, pcxtopdf for the others
  kPostScriptOnly,  // pcxtops alone, for every printer
};

class CupsTree {
 public:
  explicit CupsTree(Rules rules = Rules::kAll);
  std::string path(std::string_view name) const { return dir_ / name; }
  const std::string& root() const { return root_; }
  std::string files_conf() const { return root_ + "/cups-files.conf"; }

  // cupsfilter on `file` (in the tree's folder) to `mime_type`, with a test PPD (the PostScript
  // printer's unless named; none when empty) and `options`.
  test::RunResult cupsfilter(const std::string& file, const std::vector<std::string>& options,
                             const std::string& mime_type = "application/vnd.cups-postscript",
                             const std::vector<std::string>& extra = {},
                             const std::string& ppd = "generic-ps.ppd") const;

 private:
  test::TempDir dir_;
  std::string root_;
};

// A cupsd on `tree`, listening on 127.0.0.1 on a free port, with file: devices allowed.
class Cupsd {
 public:
  explicit Cupsd(const CupsTree& tree);
  ~Cupsd();  // stops it by its process id
  Cupsd(const Cupsd&) = delete;
  Cupsd& operator=(const Cupsd&) = delete;

  bool running() const { return ready_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string error_log() const;
  const std::string& startup_error() const { return startup_error_; }

 private:
  const CupsTree& tree_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
  std::string startup_error_;
};

}  // namespace monops::cupstest
