#pragma once

// Runs the real monops binary as a child process and collects what it writes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace monops::test {

struct RunOptions {
  std::vector<std::string> args;             // after argv[0]
  std::string argv0 = "monops";              // the name the program is started under
  std::string binary = MONOPS_BINARY;        // what is executed
  std::string cwd;                           // working directory; empty: the test's own
  std::optional<std::string> monops_env;     // MONOPS; unset when none
  std::vector<std::pair<std::string, std::string>> env;  // further variables
  std::optional<std::string> stdout_path;    // send standard output to this file
  bool close_stdout = false;                 // start with descriptor 1 closed
  bool stdout_unread = false;                // standard output a pipe nobody reads: closed
  std::optional<bool> sigpipe_ignored;       // SIGPIPE ignored or at its default; else inherited
  bool stdout_nonblocking = false;           // standard output's pipe marked O_NONBLOCK
  int stdout_pause_ms = 0;                   // pause before reading it, so that it fills
  std::optional<std::string> stdin_data;     // fed to standard input
  bool stdin_nonblocking = false;            // standard input's pipe marked O_NONBLOCK
  int stdin_pause_ms = 0;                    // pause before feeding it, and again halfway
  std::optional<std::string> stdin_path;     // or: standard input is this file, opened and
  long stdin_offset = 0;                     // moved to this offset before the program starts
  int timeout_seconds = 60;
  // The largest file the program may write (RLIMIT_FSIZE, SIGXFSZ ignored, so that a write
  // past it fails as on a full disk); unlimited when none.
  std::optional<long> max_file_size;
};

struct RunResult {
  int status = -1;        // exit status; -1 when killed by a signal or timed out
  int signal = 0;         // the signal that ended it, if any
  bool timed_out = false;
  double cpu_seconds = 0;  // the processor time it took, user and system (not the wall clock's)
  std::string out;        // standard output (unless redirected)
  std::string err;        // standard error
};

RunResult run_monops(const RunOptions& options);

// Shorthand: run with these arguments in `cwd`.
RunResult run_monops(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace monops::test
