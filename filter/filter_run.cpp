#include "filter/filter_run.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "filter/filter_log.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "monops/driver/page_writer.hpp"

namespace monops::filter {

namespace {

// "page 2 of 3" for a DCX file's page, for the log.
std::string page_name(const pcx::Pages& pages, std::size_t index) {
  return "page " + std::to_string(index + 1) + " of " + std::to_string(pages.count());
}

// Hands every page of `input` to `writer`, each placed on its own sheet as `settings` ask (a
// DCX page that gives no dpi taken at the fax resolution). False after a failure, which has
// been reported; the pages before it have been written.
bool print_pages(io::ByteSource& input, const FilterJob& job, FilterOutput& writer, FilterLog& log,
                 io::Console& console, const io::MessageNames& names) {
  pcx::Pages pages;
  io::Status status = pages.open(input);
  const std::optional<double> unstated_dpi =
      pages.dcx() ? std::optional<double>(driver::kFaxDpi) : std::nullopt;
  bool begun = false;
  for (std::size_t i = 0; status.ok() && i < pages.count(); ++i) {
    pcx::Image image;
    status = pages.open_page(input, i, image);
    if (!status.ok()) break;
    const PlacedImage placed = place(job.settings, image, job.turner, unstated_dpi);
    const std::string page = pages.dcx() ? page_name(pages, i) + ": " : "";
    for (const std::string& line : placed.dpi_notes) log.line("DEBUG", page + line);
    const std::string error = placed.placed() ? writer.refusal(placed) : placed.error;
    if (!error.empty()) {
      const std::string which = pages.dcx() ? " (" + page_name(pages, i) + ")" : "";
      console.error({"Unable to print '", names.input, "': ", one_line(error), which, ".\n"});
      if (begun) writer.end(false);
      return false;
    }
    log.line("DEBUG", page + placed.where);
    if (!begun) {
      // The first page has been read and placed: only now is anything written.
      status = writer.begin(pages, placed);
      if (!status.ok()) break;
      begun = true;
    }
    status = pages.of_page(i, writer.page(input, image, placed));
  }
  if (begun) writer.end(status.ok());
  if (!status.ok()) {
    console.error(status, names);
    return false;
  }
  return true;
}

}  // namespace

int run_filter(int argc, char** argv, const FilterProgram& program) {
  const io::StandardDescriptors standard = io::reserve_standard_descriptors();
  io::FdSink out_sink(standard.stdout_open ? 1 : -1, false);
  io::FdSink err_sink(standard.stderr_open ? 2 : -1, false);
  io::TextWriter out(out_sink, io::LineEnds::kLf, io::Writes::kBehind);
  io::TextWriter err(err_sink, io::LineEnds::kLf);
  FilterLog log(err, program.name);
  io::Console console{out, err, log.error_prefix()};

  if (argc < 6 || argc > 7) {
    log.line("ERROR",
             "usage: " + std::string(program.name) + " job-id user title copies options [file]");
    return 1;
  }
  // Messages name the job by its title, which the user gave or knows, never by the spool file.
  FilterJob job;
  job.title = one_line(argv[3]);
  job.settings = read_settings(argv[5], std::getenv("PPD"));
  for (const std::string& note : job.settings.notes) log.line("WARNING", note);
  job.turner = program.turner(std::getenv("FINAL_CONTENT_TYPE"));

  const std::unique_ptr<FilterOutput> writer = program.writer(out, job);
  const io::MessageNames names{job.title, writer->companion_name(), {}};
  const bool from_stdin = argc == 6;
  const int fd = from_stdin ? 0 : io::open_for_reading(argv[6]);
  if (fd < 0) {
    console.error({io::StatusCode::kInputCannotOpen}, names);
    log.line("DEBUG", std::string("the job's file is ") + argv[6]);
    return 1;
  }
  io::ByteSource input(fd, io::CloseFd::kYes);
  bool failed = !print_pages(input, job, *writer, log, console, names);
  if (!out.close()) {
    console.error({io::StatusCode::kWriteFailed}, names);
    failed = true;
  }
  if (!failed) log.line("INFO", "converted '" + job.title + "'");
  return failed ? 1 : 0;
}

}  // namespace monops::filter
