#include "cli/run.hpp"

#include <string>

#include "cli/options.hpp"
#include "io/files.hpp"
#include "postscript/convert.hpp"
#include "postscript/header_file.hpp"

namespace monops::cli {

namespace {

// True when writing `output` would destroy a file the run is about to read.
bool output_is_an_input(const std::string& output, std::string_view input_name,
                        std::string_view program, const OptionRecord& options) {
  if (io::same_file(output, postscript::complete_input_name(input_name))) return true;
  if (options.dump != 0) return false;  // a header report reads no prolog
  const auto prolog = postscript::find_header_file(postscript::header_file_name(program));
  return prolog && io::same_file(output, *prolog);
}

}  // namespace

std::int16_t run(std::span<const std::string_view> args,
                 std::optional<std::string_view> monops_env, io::Console& console) {
  OptionRecord options;
  const ScanResult scan =
      scan_arguments(args.empty() ? args : args.subspan(1), options);
  switch (scan.action) {
    case ScanResult::Action::kRun:
      break;
    case ScanResult::Action::kUnknownOption:
      console.error({"Unknown option ", scan.unknown, "\n"});
      console.out.put(kUsage);
      return 1;
    case ScanResult::Action::kNoInput:
      console.error({"No input file given.\n"});
      console.out.put(kUsage);
      return 1;
    case ScanResult::Action::kUsage:
      console.out.put(kUsage);
      return 1;
  }

  const std::string_view program = program_name(args.front());
  const std::optional<std::string_view> output_name = scan.output ? scan.output : monops_env;
  if (!output_name) return postscript::convert(scan.input_name, options, program, console.out, console);

  const std::string output(*output_name);
  if (output_is_an_input(output, scan.input_name, program, options)) {
    console.error({"Output file ", output, " is an input file\n"});
    return 1;
  }
  const int fd = io::open_for_writing(output);
  if (fd < 0) {
    console.error({"Unable to open output file ", output});
    return 1;
  }
  io::FdSink sink(fd, true);
  io::TextWriter file(sink);
  std::int16_t status = postscript::convert(scan.input_name, options, program, file, console);
  if (!file.close()) {
    console.error({"Error writing output file ", output, "\n"});
    status = 1;
  }
  return status;
}

}  // namespace monops::cli
