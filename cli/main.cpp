// monops: turns a monochrome PCX image, or the pages of a DCX file, into a PostScript print job
// or (--pdf) a PDF document; with -d it describes the file's header instead.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/run.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "monops/driver/message.hpp"
#include "monops/io/text_writer.hpp"

int main(int argc, char** argv) {
  using namespace monops;
  // A standard stream that was closed when we started stays unusable: writing to it fails,
  // and its number is held so that the output file cannot land there by accident.
  const io::StandardDescriptors standard = io::reserve_standard_descriptors();
  io::FdSink out_sink(standard.stdout_open ? 1 : -1, false);
  io::FdSink err_sink(standard.stderr_open ? 2 : -1, false);
  io::TextWriter out(out_sink, io::LineEnds::kCrLf, io::Writes::kBehind);
  io::TextWriter err(err_sink);
  io::Console console{out, err};

  const std::vector<std::string_view> args(argv, argv + argc);
  std::optional<std::string_view> monops_env;
  if (const char* value = std::getenv("MONOPS")) monops_env = value;

  cli::Outcome outcome = cli::run(args, monops_env, console);
  if (!out.close()) {
    console.error({driver::message_text({io::StatusCode::kWriteFailed}, {}), "\n"});
    outcome = cli::Outcome::kFailed;
  }
  err.flush();
  // Intended: a report is not a job, so even a complete one exits 1; callers test for 0 to
  // know that a job was written.
  return outcome == cli::Outcome::kJob || outcome == cli::Outcome::kShown ? 0 : 1;
}
