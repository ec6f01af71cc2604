// embed: converts PCX (or DCX) files with the monops library, as monops does.
//
//   embed FILE                     a PostScript job on standard output, laid out as monops lays
//                                  out a file when no option is given, drawn through the prolog
//                                  built into the library
//   embed --pdf [OPTION...] FILE...  one PDF document of every page of the files, in order, as
//                                  `monops --pdf` writes it; --pdfa for a PDF/A-2b document
//
// The PDF options are monops': --page-size=SIZE, --fit=shrink|into|none, --margin=LENGTH,
// --no-rotate, --title=TEXT, --author=TEXT, --subject=TEXT, --keywords=TEXT; a size, length or
// fit is read (and refused) by the library, in monops' words. A failure is reported on standard
// error, as monops words it, and the exit status is 1 (2 for the usage); a file that fails ends
// the document there, valid, with the pages before it.

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monops/driver/driver.hpp"
#include "monops/driver/message.hpp"
#include "monops/driver/pdf_document.hpp"
#include "monops/driver/postscript_job.hpp"
#include "monops/driver/source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pdf/page_text.hpp"
#include "monops/postscript/prolog.hpp"

namespace {

using namespace monops;

constexpr std::string_view kUsage =
    "Usage: embed FILE.pcx\n"
    "       embed --pdf | --pdfa [--page-size=SIZE --fit=FIT --margin=LENGTH --no-rotate\n"
    "             --title=TEXT --author=TEXT --subject=TEXT --keywords=TEXT] FILE...\n";

// What the command line asks of a PDF document.
struct PdfOptions {
  pdf::DocumentInfo info;
  std::optional<pdf::FitLayout> page;  // --page-size: each page this size, the image fitted
  std::vector<std::string> files;
};

// The value of `arg` when it is `name` (as "--fit=") and a value.
std::optional<std::string_view> value_of(std::string_view arg, std::string_view name) {
  if (!arg.starts_with(name)) return std::nullopt;
  return arg.substr(name.size());
}

// The options and files of `args` (after --pdf or --pdfa) into `options`; why they cannot be
// taken (the usage, for an unknown option or no file), or empty.
std::string read_pdf_options(const std::vector<std::string_view>& args, PdfOptions& options) {
  pdf::MicroPoints margin = 0;
  pdf::Fit fit = pdf::Fit::kShrink;
  bool rotate = true;
  bool fit_given = false;
  bool title_given = false;
  for (const std::string_view arg : args) {
    if (!options.files.empty() || !arg.starts_with("--")) {
      options.files.emplace_back(arg);
    } else if (const auto size = value_of(arg, "--page-size=")) {
      const auto sides = pdf::parse_page_size(*size);
      if (!sides) return pdf::page_size_refusal(*size);
      options.page = pdf::FitLayout{sides->first, sides->second};
    } else if (const auto name = value_of(arg, "--fit=")) {
      const auto named = pdf::parse_fit(*name);
      if (!named) return pdf::fit_refusal(*name);
      fit = *named;
      fit_given = true;
    } else if (const auto length = value_of(arg, "--margin=")) {
      const auto measured = pdf::parse_margin(*length);
      if (!measured) return pdf::margin_refusal(*length);
      margin = *measured;
      fit_given = true;
    } else if (arg == "--no-rotate") {
      rotate = false;
      fit_given = true;
    } else if (const auto title = value_of(arg, "--title=")) {
      options.info.title = *title;
      options.info.title_is_text = true;
      title_given = true;
    } else if (const auto author = value_of(arg, "--author=")) {
      options.info.author = *author;
    } else if (const auto subject = value_of(arg, "--subject=")) {
      options.info.subject = *subject;
    } else if (const auto keywords = value_of(arg, "--keywords=")) {
      options.info.keywords = *keywords;
    } else {
      return std::string(kUsage);
    }
  }
  if (options.files.empty()) return std::string(kUsage);
  // The title by default: the first file's name, without its directory.
  if (!title_given) {
    const std::string& first = options.files.front();
    options.info.title = first.substr(first.find_last_of('/') + 1);
  }
  if (!options.page) {
    return fit_given ? "--fit, --margin and --no-rotate need --page-size." : "";
  }
  if (!pdf::margin_leaves_room(margin, {options.page->page_width, options.page->page_height})) {
    return std::string(pdf::kNoRoomRefusal);
  }
  options.page->margin = margin;
  options.page->fit = fit;
  options.page->rotate = rotate;
  return {};
}

// The job of the file read by `source` into `out`, laid out with no option; how it ended.
io::Status convert(driver::Source& source, postscript::PrologCopier& prolog, io::TextWriter& out) {
  driver::PostScriptJob job(out, postscript::JobSettings{}, prolog);
  return driver::write_source(source, job);
}

// One document of every page of the files in turn, into `out`: each page at the dpi its file
// states, else the fax dpi for a DCX page and 300 for a PCX file, on the page the options give.
// How it ended, and `failed` names the file that ended it. A page that fails after its first
// row is kept, white below, and ends the document.
io::Status convert_to_pdf(const PdfOptions& options, io::TextWriter& out, std::string& failed) {
  driver::PlacePage place = driver::default_page;
  if (options.page) {
    place = [&options](const pcx::Image& image, const driver::Page& page) {
      return driver::fitted(image, page, pdf::RealSizeLayout{}, 300, *options.page);
    };
  }
  driver::PdfDocument document(out, options.info, {}, place);
  driver::Driver pages(document);
  io::Status status;
  for (const std::string& file : options.files) {
    failed = file;
    std::optional<driver::Source> source = driver::Source::open(file);
    status = source ? pages.add(*source) : io::Status{io::StatusCode::kInputCannotOpen};
    if (!status.ok()) break;
  }
  pages.end();  // nothing at all when the first file was refused before its first page
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  io::FdSink err_sink(STDERR_FILENO, false);
  io::TextWriter err(err_sink);  // CR LF line ends, as every stream of monops has them
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool pdf = !args.empty() && (args[0] == "--pdf" || args[0] == "--pdfa");
  PdfOptions options;
  std::string problem;
  if (pdf) {
    options.info.pdfa = args[0] == "--pdfa";
    options.info.producer = "monops " EMBED_MONOPS_VERSION;
    problem = read_pdf_options({args.begin() + 1, args.end()}, options);
  } else if (args.size() != 1) {
    problem = kUsage;
  }
  if (!problem.empty()) {  // the usage (status 2), or a value refused as monops refuses it (1)
    err.put(problem);
    if (problem != kUsage) err.put("\n");
    (void)err.close();
    return problem == kUsage ? 2 : 1;
  }

  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  io::FdSink out_sink(STDOUT_FILENO, false);
  io::TextWriter out(out_sink);
  std::string name = pdf ? std::string() : std::string(args[0]);
  io::Status status{io::StatusCode::kInputCannotOpen};
  if (pdf) {
    status = convert_to_pdf(options, out, name);
  } else if (std::optional<driver::Source> source = driver::Source::open(name)) {
    status = convert(*source, prolog, out);
  }
  // The output goes out as far as it was written, also when a row failed.
  if (!out.close() && status.ok()) status = {io::StatusCode::kWriteFailed};
  if (status.ok()) return 0;
  err.put(driver::message_text(status, {name, prolog.name(), {}}));
  err.put("\n");
  (void)err.close();
  return 1;
}
