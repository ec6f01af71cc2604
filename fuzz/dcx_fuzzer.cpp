// DCX files over arbitrary bytes, through the command line's conversion with the shipped
// prolog: the page table's verdict compared with a model of its rules; each page of a job
// compared with the job of the page's bytes (up to where the next page begins) converted as
// one PCX file; a failed page ending the run with that page's own status. Read whole (as a
// file is) and a few bytes at a time (as a pipe is): on a pipe the job is the file's, or a
// refusal of pages out of order. Inputs that do
// not begin with the magic number are left to the other targets, so that corpus files stay DCX
// files.

#include <string>
#include <vector>

#include "check.hpp"
#include "dcx_table.hpp"
#include "cli/convert.hpp"
#include "cli/layout.hpp"
#include "cli/options.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/dcx.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"

namespace {

using monops::fuzz::dcx_page_end;
using monops::fuzz::require;
namespace io = monops::io;
namespace pcx = monops::pcx;
namespace ps = monops::postscript;
namespace cli = monops::cli;
using Bytes = std::span<const std::uint8_t>;
using io::StatusCode;

struct Run {
  io::Status status;
  std::string job;
};

Run convert(io::ByteSource& input) {
  io::StringSink job_sink, report_sink;
  io::TextWriter job(job_sink), report(report_sink);
  ps::PrologCopier prolog(ps::Prolog::builtin());
  Run run{cli::convert(input, cli::OptionRecord{}, prolog, job, report), {}};
  require(job.flush() && report.flush(), "memory sinks take every byte");
  require(report_sink.text.empty(), "only report mode writes to standard output");
  run.job = std::move(job_sink.text);
  return run;
}

// The page's bytes, from `offset` to where it ends, as one PCX file, with the same default
// options.
Run alone(Bytes data, const std::vector<std::uint32_t>& offsets, std::uint32_t offset) {
  io::ByteSource input(data.subspan(offset, dcx_page_end(data, offsets, offset) - offset));
  io::StringSink sink;
  io::TextWriter out(sink);
  ps::PrologCopier prolog(ps::Prolog::builtin());
  Run run;
  pcx::Image image;
  run.status = pcx::open_image(input, image);
  if (run.status.ok()) {
    run.status = ps::write_job(input, image, cli::placement_from_options(image, {}), {}, prolog,
                               out);
  }
  require(out.flush(), "memory sinks take every byte");
  run.job = std::move(sink.text);
  return run;
}

// The part of a job that draws a page: from its definitions to its showit.
std::vector<std::string> drawings(const std::string& job) {
  std::vector<std::string> out;
  constexpr std::string_view kEnd = "\r\nshowit\r\n";
  for (std::size_t at = job.find("/bmap_wid "); at != std::string::npos;
       at = job.find("/bmap_wid ", at)) {
    const std::size_t end = job.find(kEnd, at);
    if (end == std::string::npos) {
      out.push_back(job.substr(at) + "(unfinished)");
      break;
    }
    out.push_back(job.substr(at, end + kEnd.size() - at));
    at = end;
  }
  return out;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Bytes data(bytes, size);
  if (!monops::fuzz::is_dcx(data)) return 0;
  const monops::fuzz::DcxTable table = monops::fuzz::model_dcx_table(data);
  // Every page decodes at most the bytes from its offset on: a bound on the work.
  std::uint64_t work = 0;
  for (const std::uint32_t offset : table.offsets) work += offset < size ? size - offset : 0;
  if (work > (std::uint64_t{1} << 22)) return 0;

  io::ByteSource whole(data);
  const Run file = convert(whole);
  if (table.file != StatusCode::kOk) {
    require(file.status.code == table.file, "the file's table verdict is the modelled one");
    require(file.status.page == table.file_page, "the refusal names the modelled page");
    require(file.job.empty(), "nothing is written for a refused table");
  } else {
    // Page by page as each one alone, up to the first that fails.
    const std::vector<std::string> drawn = drawings(file.job);
    std::size_t pages = 0;
    io::Status failed;
    for (; pages < table.offsets.size(); ++pages) {
      const Run one = alone(data, table.offsets, table.offsets[pages]);
      if (!one.status.ok()) {
        failed = one.status;
        break;
      }
      const std::vector<std::string> own = drawings(one.job);
      require(own.size() == 1, "a PCX file's job draws one page");
      require(pages < drawn.size() && drawn[pages] == own[0], "each page is drawn as alone");
    }
    if (pages == table.offsets.size()) {
      require(file.status.ok(), "a job of pages that convert alone succeeds");
      require(drawn.size() == pages, "every page is drawn");
      require(count(file.job, "\r\n%%Page: ") == pages, "every page has its comment");
      require(file.job.find("\r\n%%Pages: " + std::to_string(pages) + "\r\n") != std::string::npos,
              "the header counts the pages");
      require(file.job.ends_with("\r\n%%EOF\r\n\x04"), "the job ends with its trailer");
    } else {
      require(file.status.code == failed.code, "a failed page stops the run with its status");
      require(file.status.page == pages + 1 && file.status.pages == table.offsets.size(),
              "the failure names its page");
      require(count(file.job, "\r\nshowit\r\n") == pages, "the pages before it are kept");
      require(file.job.find("%%Trailer") == std::string::npos, "the job is not finished");
    }
  }

  // As a pipe delivers it.
  io::ByteSource piped(data, monops::fuzz::block_size(data));
  const Run stream = convert(piped);
  if (table.stream != StatusCode::kOk) {
    require(stream.status.code == table.stream, "the pipe's table verdict is the modelled one");
    require(stream.status.page == table.stream_page, "the refusal names the page");
    require(stream.job.empty(), "nothing is written for a refused table");
  } else if (table.file != StatusCode::kOk) {
    require(!stream.status.ok(), "a page past the end fails when a pipe reaches it");
  } else {
    // Each page ends where the next begins, so a pipe never passes the next page's start.
    require(stream.status.code == file.status.code && stream.status.page == file.status.page &&
                stream.job == file.job,
            "pages in order read from a pipe make the file's job");
  }
  return 0;
}
