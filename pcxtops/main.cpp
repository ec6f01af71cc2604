// pcxtops: the CUPS filter from image/x-pcx and image/x-dcx to application/postscript.
//
//   pcxtops job-id user title copies options [file]
//
// Reads the PCX or DCX file (or, without one, standard input as it comes), sizes and places
// each image on a page of the queue (turned for landscape) as the job's options ask, and writes
// the same job monops writes, with LF line ends and no end-of-job byte (the backend ends the
// job), and its image data compressed unless the queue is Level 1 (monops-compress decides
// either way). Messages go to standard error as CUPS log lines. Status 0 after a complete job,
// 1 otherwise.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.hpp"
#include "io/files.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcxtops/placement.hpp"
#include "pcxtops/print_settings.hpp"

namespace {

using namespace monops;

// A text as one log line of its own: cupsd reads every line a filter writes and takes some
// ("ATTR:", "PPD:", "STATE:") as requests, so a line break or other control character in a
// job's title or options never reaches it as such.
std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return line;
}

// Every line the filter writes has one frame, "LEVEL: pcxtops: text": its own lines through
// log_line, the conversion's messages through the console's prefix.
constexpr std::string_view kFrame = ": pcxtops: ";
constexpr std::string_view kErrorPrefix = "ERROR: pcxtops: ";

void log_line(io::TextWriter& err, std::string_view level, std::string_view text) {
  err.put(level);
  err.put(kFrame);
  err.put(one_line(text));
  err.put("\n");
  err.flush();
}

// "page 2 of 3" for a DCX file's page, for the log.
std::string page_name(const pcx::Pages& pages, std::size_t index) {
  return "page " + std::to_string(index + 1) + " of " + std::to_string(pages.count());
}

// Writes the job of every page of `input`, each placed on its own sheet as `settings` ask (a
// DCX page that gives no dpi taken at the fax resolution). False after a failure, which has
// been reported; the pages before it stay in the job.
bool print_pages(io::ByteSource& input, const cups::PrintSettings& settings, cups::Turner turner,
                 postscript::PrologCopier& prolog, io::TextWriter& out, io::Console& console,
                 const io::MessageNames& names) {
  pcx::Pages pages;
  io::Status status = pages.open(input);
  const std::optional<double> unstated_dpi =
      pages.dcx() ? std::optional<double>(cups::kFaxDpi) : std::nullopt;
  std::optional<postscript::PageJob> job;
  for (std::size_t i = 0; status.ok() && i < pages.count(); ++i) {
    pcx::Image image;
    status = pages.open_page(input, i, image);
    if (!status.ok()) break;
    const cups::Placement placement = cups::place(settings, image, turner, unstated_dpi);
    const std::string page = pages.dcx() ? page_name(pages, i) + ": " : "";
    for (const std::string& line : placement.debug) log_line(console.err, "DEBUG", page + line);
    if (!placement.layout) {
      const std::string which = pages.dcx() ? " (" + page_name(pages, i) + ")" : "";
      console.error({"Unable to print '", names.input, "': ", one_line(placement.error), which,
                     ".\n"});
      return false;
    }
    if (!job) {
      // The first page has been read and placed: only now is anything written.
      job.emplace(out, postscript::JobSettings{settings.invert, false, settings.compress});
      status = job->begin(prolog, postscript::document_of(pages, placement.layout->box, false));
      if (!status.ok()) break;
    }
    status = pages.of_page(i, job->page(input, image, *placement.layout));
  }
  if (!status.ok()) {
    console.error(status, names);
    return false;
  }
  job->end();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const io::StandardDescriptors standard = io::reserve_standard_descriptors();
  io::FdSink out_sink(standard.stdout_open ? 1 : -1, false);
  io::FdSink err_sink(standard.stderr_open ? 2 : -1, false);
  io::TextWriter out(out_sink, io::LineEnds::kLf, io::Writes::kBehind);
  io::TextWriter err(err_sink, io::LineEnds::kLf);
  io::Console console{out, err, kErrorPrefix};

  if (argc < 6 || argc > 7) {
    log_line(err, "ERROR", "usage: pcxtops job-id user title copies options [file]");
    return 1;
  }
  // Messages name the job by its title, which the user gave or knows, never by the spool file.
  const std::string name = one_line(argv[3]);
  const cups::PrintSettings settings = cups::read_settings(argv[5], std::getenv("PPD"));
  for (const std::string& note : settings.notes) log_line(err, "WARNING", note);

  // The prolog compiled into the filter: it needs no file beside it, wherever it is copied.
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  const io::MessageNames names{name, prolog.name(), {}};
  const bool from_stdin = argc == 6;
  const int fd = from_stdin ? 0 : io::open_for_reading(argv[6]);
  if (fd < 0) {
    console.error({io::StatusCode::kInputCannotOpen}, names);
    log_line(err, "DEBUG", std::string("the job's file is ") + argv[6]);
    return 1;
  }
  io::ByteSource input(fd, io::CloseFd::kYes);
  const cups::Turner turner = cups::page_turner(std::getenv("FINAL_CONTENT_TYPE"));
  bool failed = !print_pages(input, settings, turner, prolog, out, console, names);
  if (!out.close()) {
    console.error({io::StatusCode::kWriteFailed}, names);
    failed = true;
  }
  if (!failed) {
    log_line(err, "INFO", "converted '" + name + "'");
  }
  return failed ? 1 : 0;
}
