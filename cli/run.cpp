#include "cli/run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/batch.hpp"
#include "cli/convert.hpp"
#include "cli/document.hpp"
#include "cli/files.hpp"
#include "cli/options.hpp"
#include "io/files.hpp"
#include "io/output_file.hpp"
#include "monops/driver/message.hpp"
#include "monops/driver/source_date.hpp"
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
  info.creation_time = driver::source_date_epoch();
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
    console.error({driver::message_text({io::StatusCode::kInputCannotOpen}, names), "\n"});
    return Outcome::kFailed;
  }
  io::ByteSource input(fd, io::CloseFd::kYes);
  postscript::PrologCopier copier(prolog);
  const io::Status status =
      scan.pdf && options.report == 0
          ? write_document(input, options, document_info(input_name, scan), out)
          : convert(input, options, copier, out, console.out, scan.compress);
  if (!status.ok()) {
    console.error({driver::message_text(status, names), "\n"});
    return Outcome::kFailed;
  }
  return options.report != 0 ? Outcome::kReported : Outcome::kJob;
}

// Many inputs: one document of them all, or a file for each in a folder.

// An input as the run reads it: its completed name ("-" for standard input).
struct InputFile {
  std::string name;
  bool standard_input = false;
};

std::vector<InputFile> input_files(const ScanResult& scan) {
  std::vector<InputFile> files;
  for (const ScanResult::InputName& input : scan.inputs) {
    files.push_back({input.standard_input ? std::string("-") : complete_input_name(input.name),
                     input.standard_input});
  }
  return files;
}

// The message for an input of a document of several that failed: the input's own message,
// with where the document stops; a DCX page's "(page 2 of 3)" and the input share one pair of
// brackets.
std::string message_in_document(const io::Status& status, const io::MessageNames& names,
                                std::size_t input, std::size_t inputs, std::size_t pages) {
  std::string text = driver::message_text(status, names);
  if (text.ends_with('.')) text.pop_back();
  const bool page_named = status.page != 0 && text.ends_with(')');
  if (page_named) text.pop_back();
  text += page_named ? "; input " : " (input ";
  text += std::to_string(input + 1) + " of " + std::to_string(inputs) + ", ";
  text += pages == 0 ? std::string("no page written")
                     : "the document ends at page " + std::to_string(pages);
  return text + ").";
}

// The pages of every input in one document, in order, its title the first input's name. The
// first input that fails ends the document there, with the pages before it.
Outcome write_document_of_inputs(const std::vector<InputFile>& inputs, const ScanResult& scan,
                                 const OptionRecord& options, io::TextWriter& out,
                                 io::Console& console) {
  OpenDocument document(out, document_info(inputs.front().name, scan), options);
  Outcome outcome = Outcome::kJob;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const InputFile& file = inputs[i];
    const int fd = file.standard_input ? 0 : io::open_for_reading(file.name);
    io::Status status{io::StatusCode::kInputCannotOpen};
    if (fd >= 0) {
      io::ByteSource input(fd, io::CloseFd::kYes);
      status = document.add(input);
    }
    if (!status.ok()) {
      const io::MessageNames names{file.name, {}, {}};
      console.error({message_in_document(status, names, i, inputs.size(), document.pages()), "\n"});
      outcome = Outcome::kFailed;
      break;
    }
  }
  document.end();
  return outcome;
}

// --output-dir: each input converted into a file of its own in `dir`, side by side. Everything
// that can be refused is refused before any file is read.
Outcome convert_into_folder(const ScanResult& scan, const OptionRecord& options,
                            postscript::Prolog& prolog, io::Console& console) {
  const std::string dir(*scan.output_dir);
  if (options.report != 0 || scan.output || scan.output_standard) {
    console.error({"--output-dir makes a file for each input: it takes neither -d nor -o "
                   "nor --output\n"});
    return Outcome::kFailed;
  }
  std::vector<std::string> inputs;
  for (const InputFile& file : input_files(scan)) {
    if (file.standard_input) {
      console.error({"--output-dir names each file after its input: standard input has no "
                     "name\n"});
      return Outcome::kFailed;
    }
    inputs.push_back(file.name);
  }
  std::string error;
  const auto files = batch_files(inputs, dir, scan.pdf ? ".pdf" : ".ps", error);
  if (!files) {
    console.error({error});
    return Outcome::kFailed;
  }
  // Looked up first, so that no file written can be the prolog either.
  if (!scan.pdf) prolog.path = find_prolog(prolog.name);
  // A file that is written must be no input: each input's device and inode.
  std::set<std::pair<dev_t, ino_t>> read;
  for (const std::string& input : inputs) {
    struct stat st;
    if (::stat(input.c_str(), &st) == 0) read.emplace(st.st_dev, st.st_ino);
  }
  for (const BatchFile& file : *files) {
    struct stat st;
    const bool exists = ::stat(file.target.c_str(), &st) == 0;
    if ((exists && read.contains({st.st_dev, st.st_ino})) ||
        output_is_an_input(file.target, file.input, false, prolog)) {
      console.error({"Output file ", file.target, " is an input file\n"});
      return Outcome::kFailed;
    }
  }
  if (!scan.pdf && !prolog.path) {
    console.error({driver::message_text({io::StatusCode::kPrologCannotOpen},
                                        {inputs.front(), prolog.name, {}}),
                   "\n"});
    return Outcome::kFailed;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    console.error({"Unable to open output directory ", dir, "\n"});
    return Outcome::kFailed;
  }

  BatchSettings settings;
  settings.threads = scan.jobs != 0 ? scan.jobs : std::max(1u, std::thread::hardware_concurrency());
  settings.progress = ::isatty(2) == 1;
  const ConvertOne convert_one = [&](io::ByteSource& input, const std::string& name,
                                     io::TextWriter& out) {
    // Each file on one thread: the threads are the files side by side.
    if (scan.pdf) {
      return write_document(input, options, document_info(name, scan), out, ReadAhead::kNo);
    }
    postscript::PrologCopier copier(prolog);
    return convert(input, options, copier, out, out, scan.compress);
  };
  return convert_batch(*files, settings, convert_one, console) ? Outcome::kJob : Outcome::kFailed;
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
    case ScanResult::Action::kRefused:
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
    case ScanResult::Action::kMissingValue:
      console.error({"Option ", scan.unknown, " needs a value\n"});
      console.out.put(kUsage);
      return Outcome::kFailed;
    case ScanResult::Action::kBadValue:
      console.error({"Option ", scan.unknown,
                     scan.unknown.starts_with("--jobs") ? " takes a number of threads, 1 to 1024\n"
                                                        : " takes a folder's name\n"});
      console.out.put(kUsage);
      return Outcome::kFailed;
  }

  if (const std::string fault = metadata_fault(scan); !fault.empty()) {
    console.error({fault});
    return Outcome::kFailed;
  }

  postscript::Prolog prolog{prolog_name(program_name(args.front())), std::nullopt};
  if (scan.output_dir) return convert_into_folder(scan, options, prolog, console);
  // With --pdf every file name is an input of one document; else the last one is the input.
  const bool many = scan.pdf && options.report == 0 && scan.inputs.size() > 1;
  const std::vector<InputFile> inputs = many ? input_files(scan) : std::vector<InputFile>{};
  if (std::count_if(inputs.begin(), inputs.end(), [](const InputFile& f) {
        return f.standard_input;
      }) > 1) {
    console.error({"Standard input can be read only once: \"-\" is given twice\n"});
    return Outcome::kFailed;
  }

  // Every file the run reads is named here, once. Standard input is "-" in messages.
  const std::string input =
      scan.standard_input ? std::string("-") : complete_input_name(scan.input_name);
  // A report and a PDF document read no prolog.
  const bool needs_prolog = options.report == 0 && !scan.pdf;
  if (needs_prolog) prolog.path = find_prolog(prolog.name);

  // "--output -" is standard output, whatever MONOPS says.
  const std::optional<std::string_view> output_name =
      scan.output_standard ? std::nullopt : scan.output ? scan.output : monops_env;
  const std::string output(output_name.value_or(""));
  bool written_is_read = output_name && output_is_an_input(output, input, scan.standard_input, prolog);
  for (const InputFile& file : inputs) {
    written_is_read = written_is_read ||
                      (output_name && output_is_an_input(output, file.name, file.standard_input, prolog));
  }
  if (written_is_read) {
    console.error({"Output file ", output, " is an input file\n"});
    return Outcome::kFailed;
  }
  if (needs_prolog && !prolog.path) {
    console.error(
        {driver::message_text({io::StatusCode::kPrologCannotOpen}, {input, prolog.name, output}),
         "\n"});
    return Outcome::kFailed;
  }
  if (!output_name) {
    if (many) return write_document_of_inputs(inputs, scan, options, console.out, console);
    return convert_file(input, scan.standard_input, scan, options, prolog, console.out, console);
  }

  // Opened (or created) before the input is read, but emptied only by the first byte written:
  // a run that writes nothing leaves the file as it was.
  io::OutputFile sink(output);
  if (!sink.open()) {
    // Intended: no line feed after the name; callers match the message as it stands. An empty
    // name from an option is most often "-o FILE", the name given apart: said on a line of
    // its own.
    console.error({"Unable to open output file ", output});
    if (scan.output && output.empty()) {
      console.error({"\nThe name is empty: -o takes it in the same argument (-oFILE), --output "
                     "in the next (--output FILE).\n"});
    }
    return Outcome::kFailed;
  }
  io::TextWriter file(sink, io::LineEnds::kCrLf, io::Writes::kBehind);
  Outcome outcome =
      many ? write_document_of_inputs(inputs, scan, options, file, console)
           : convert_file(input, scan.standard_input, scan, options, prolog, file, console);
  if (!file.close()) {
    console.error(
        {driver::message_text({io::StatusCode::kWriteFailed}, {input, prolog.name, output}), "\n"});
    outcome = Outcome::kFailed;
  }
  return outcome;
}

}  // namespace monops::cli
