#include "cli/run.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/convert.hpp"
#include "cli/document.hpp"
#include "cli/files.hpp"
#include "cli/options.hpp"
#include "io/files.hpp"
#include "io/output_file.hpp"
#include "monops/postscript/prolog.hpp"

namespace monops::cli {

namespace {

// True when writing `output` would destroy a file the run is about to read, or would make,
// in the current directory, the prolog that this and every later run there would find first.
bool output_is_an_input(const std::string& output, const std::string& input, bool standard_input,
                        const postscript::Prolog& prolog) {
  const std::filesystem::path path(output);
  if (path.filename() == prolog.name) {
    std::error_code ec;
    if (!path.has_parent_path()) return true;
    if (std::filesystem::equivalent(path.parent_path(), ".", ec) && !ec) return true;
  }
  // Standard input is read as it comes: no file of ours can be it.
  return (!standard_input && io::same_file(output, input)) ||
         (prolog.path && io::same_file(output, *prolog.path));
}

// SOURCE_DATE_EPOCH, when it is a count of seconds (decimal digits only): the document's date.
std::optional<std::int64_t> source_date_epoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::int64_t seconds = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || seconds > (INT64_MAX - 9) / 10) return std::nullopt;
    seconds = seconds * 10 + (*c - '0');
  }
  return seconds;
}

// What the document says of itself: its title the input's file name unless --title says
// another (or none, when empty), the metadata the options give.
pdf::DocumentInfo document_info(const std::string& input_name, const ScanResult& scan) {
  pdf::DocumentInfo info;
  if (scan.title) {
    info.title = *scan.title;
    info.title_is_text = true;
  } else {
    info.title = std::filesystem::path(input_name).filename().string();
    if (info.title.empty()) info.title = input_name;
  }
  info.author = scan.author.value_or("");
  info.subject = scan.subject.value_or("");
  info.keywords = scan.keywords.value_or("");
  info.producer = "monops " MONOPS_VERSION;
  info.creation_time = source_date_epoch();
  info.pdfa = scan.pdfa;
  return info;
}

// What keeps the metadata options from being written: a text that is no UTF-8, or with
// --pdfa one longer than a PDF/A string may be. Empty when none.
std::string metadata_fault(const ScanResult& scan) {
  const std::pair<const char*, const std::optional<std::string_view>&> texts[] = {
      {"--title", scan.title},
      {"--author", scan.author},
      {"--subject", scan.subject},
      {"--keywords", scan.keywords}};
  for (const auto& [option, text] : texts) {
    if (!text) continue;
    if (!pdf::is_utf8(*text)) return std::string("The text of ") + option + " is not UTF-8\n";
    if (scan.pdfa && pdf::pdfa_text_bytes(*text) > pdf::kPdfaStringBytes) {
      return std::string("The text of ") + option + " is longer than PDF/A allows (" +
             std::to_string(pdf::kPdfaStringBytes) + " bytes)\n";
    }
  }
  return {};
}

// Opens the input (descriptor 0 for standard input, read from where it stands) and converts
// it into `out` (a job, or with `pdf` a document), or reports on it.
Outcome convert_file(const std::string& input_name, bool standard_input, const ScanResult& scan,
                     const OptionRecord& options, const postscript::Prolog& prolog,
                     io::TextWriter& out, io::Console& console) {
  const io::MessageNames names{input_name, prolog.name, {}};
  const int fd = standard_input ? 0 : io::open_for_reading(input_name);
  if (fd < 0) {
    console.error({io::StatusCode::kInputCannotOpen}, names);
    return Outcome::kFailed;
  }
  io::ByteSource input(fd, io::CloseFd::kYes);
  postscript::PrologCopier copier(prolog);
  const io::Status status =
      scan.pdf && options.report == 0
          ? write_document(input, options, document_info(input_name, scan), out)
          : convert(input, options, copier, out, console.out, scan.compress);
  if (!status.ok()) {
    console.error(status, names);
    return Outcome::kFailed;
  }
  return options.report != 0 ? Outcome::kReported : Outcome::kJob;
}

}  // namespace

Outcome run(std::span<const std::string_view> args, std::optional<std::string_view> monops_env,
            io::Console& console) {
  OptionRecord options;
  const ScanResult scan = scan_arguments(args.empty() ? args : args.subspan(1), options);
  switch (scan.action) {
    case ScanResult::Action::kRun:
      break;
    case ScanResult::Action::kUnknownOption:
      console.error({"Unknown option ", scan.unknown, "\n"});
      console.out.put(kUsage);
      return Outcome::kFailed;
    case ScanResult::Action::kNoInput:
      console.error({"No input file given.\n"});
      console.out.put(kUsage);
      return Outcome::kFailed;
    case ScanResult::Action::kBadValue:
      console.error({scan.problem, "\n"});
      return Outcome::kFailed;
    case ScanResult::Action::kUsage:
      console.out.put(kUsage);
      return Outcome::kFailed;
    case ScanResult::Action::kHelp:
      console.out.put(kUsage);
      console.out.put(kLongOptions);
      return Outcome::kShown;
    case ScanResult::Action::kVersion:
      console.out.put(kVersionLine);
      return Outcome::kShown;
  }

  if (const std::string fault = metadata_fault(scan); !fault.empty()) {
    console.error({fault});
    return Outcome::kFailed;
  }

  // Every file the run reads is named here, once. Standard input is "-" in messages.
  const std::string input =
      scan.standard_input ? std::string("-") : complete_input_name(scan.input_name);
  postscript::Prolog prolog{prolog_name(program_name(args.front())), std::nullopt};
  // A report and a PDF document read no prolog.
  const bool needs_prolog = options.report == 0 && !scan.pdf;
  if (needs_prolog) prolog.path = find_prolog(prolog.name);

  const std::optional<std::string_view> output_name = scan.output ? scan.output : monops_env;
  const std::string output(output_name.value_or(""));
  if (output_name && output_is_an_input(output, input, scan.standard_input, prolog)) {
    console.error({"Output file ", output, " is an input file\n"});
    return Outcome::kFailed;
  }
  if (needs_prolog && !prolog.path) {
    console.error({io::StatusCode::kPrologCannotOpen}, {input, prolog.name, output});
    return Outcome::kFailed;
  }
  if (!output_name) {
    return convert_file(input, scan.standard_input, scan, options, prolog, console.out, console);
  }

  // Opened (or created) before the input is read, but emptied only by the first byte written:
  // a run that writes nothing leaves the file as it was.
  io::OutputFile sink(output);
  if (!sink.open()) {
    // Intended: no line feed after the name; callers match the message as it stands.
    console.error({"Unable to open output file ", output});
    return Outcome::kFailed;
  }
  io::TextWriter file(sink, io::LineEnds::kCrLf, io::Writes::kBehind);
  Outcome outcome =
      convert_file(input, scan.standard_input, scan, options, prolog, file, console);
  if (!file.close()) {
    console.error({io::StatusCode::kWriteFailed}, {input, prolog.name, output});
    outcome = Outcome::kFailed;
  }
  return outcome;
}

}  // namespace monops::cli
