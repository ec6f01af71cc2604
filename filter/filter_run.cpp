#include "filter/filter_run.hpp"

#include <cstddef>
#include <cstdlib>
#include <string>

#include "filter/filter_log.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "monops/driver/driver.hpp"
#include "monops/driver/message.hpp"
#include "monops/driver/source.hpp"
#include "monops/io/status.hpp"

namespace monops::filter {

namespace {

// "page 2 of 3" for a DCX file's page (counted from 1), for the log and the messages.
std::string page_name(std::size_t number, std::size_t count) {
  return "page " + std::to_string(number) + " of " + std::to_string(count);
}

// Places each page on its own sheet as the job's settings ask (a page whose file gives no dpi
// taken at the driver's unstated dpi, the fax resolution for a DCX page), logging what was made
// of its dpi and where it went; keeps the words of a page it refuses.
class PagePlacer {
 public:
  PagePlacer(const FilterJob& job, const FilterProgram& program, FilterLog& log)
      : job_(job), program_(program), log_(log) {}

  std::optional<PlacedImage> place(const pcx::Image& image, const driver::Page& page) {
    PlacedImage placed = filter::place(job_.settings, image, job_.turner,
                                       page.unstated_dpi(job_.settings.printer_dpi));
    const std::string prefix = page.dcx ? page_name(page.index + 1, page.count) + ": " : "";
    for (const std::string& line : placed.dpi_notes) log_.line("DEBUG", prefix + line);
    refusal_ = placed.placed() ? program_.refusal(placed) : placed.error;
    if (!refusal_.empty()) return std::nullopt;
    log_.line("DEBUG", prefix + placed.where);
    return placed;
  }

  // Why the last page refused cannot be printed.
  const std::string& refusal() const { return refusal_; }

 private:
  const FilterJob& job_;
  const FilterProgram& program_;
  FilterLog& log_;
  std::string refusal_;
};

// Hands every page of `input` to `writer` through the page driver. False after a failure,
// which has been reported; the pages before it have been written.
bool print_pages(driver::Source& input, driver::PageWriter& writer, const PagePlacer& placer,
                 io::Console& console, const io::MessageNames& names) {
  const io::Status status = driver::write_source(input, writer);
  if (status.ok()) return true;
  if (status.code == io::StatusCode::kPageRefused) {
    const std::string which =
        status.pages != 0 ? " (" + page_name(status.page, status.pages) + ")" : "";
    console.error(
        {"Unable to print '", names.input, "': ", one_line(placer.refusal()), which, ".\n"});
  } else {
    console.error({driver::message_text(status, names), "\n"});
  }
  return false;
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

  PagePlacer placer(job, program, log);
  const std::unique_ptr<driver::PageWriter> writer =
      program.writer(out, job, [&placer](const pcx::Image& image, const driver::Page& page) {
        return placer.place(image, page);
      });
  const io::MessageNames names{job.title, program.companion_name, {}};
  const bool from_stdin = argc == 6;
  const int fd = from_stdin ? 0 : io::open_for_reading(argv[6]);
  if (fd < 0) {
    console.error({driver::message_text({io::StatusCode::kInputCannotOpen}, names), "\n"});
    log.line("DEBUG", std::string("the job's file is ") + argv[6]);
    return 1;
  }
  driver::Source input(fd, io::CloseFd::kYes);
  bool failed = !print_pages(input, *writer, placer, console, names);
  if (!out.close()) {
    console.error({driver::message_text({io::StatusCode::kWriteFailed}, names), "\n"});
    failed = true;
  }
  if (!failed) log.line("INFO", "converted '" + job.title + "'");
  return failed ? 1 : 0;
}

}  // namespace monops::filter
