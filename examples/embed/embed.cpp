// embed: converts the PCX (or DCX) file named by its one argument into a PostScript job on
// standard output, laid out as monops lays out a file when no option is given and drawn through
// the prolog built into the library; with --pdf first, the PCX or DCX file into a PDF document, a
// page per image at its real size, as `monops --pdf` writes it; with --pdfa first, a PDF/A-2b
// document, as `monops --pdfa` writes it. A failure is reported on
// standard error, as monops words it, and the exit status is 1.

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "monops/driver/driver.hpp"
#include "monops/driver/message.hpp"
#include "monops/driver/pdf_document.hpp"
#include "monops/driver/postscript_job.hpp"
#include "monops/driver/source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/prolog.hpp"

namespace {

using namespace monops;

// The job of the file read by `source` into `out`, laid out with no option; how it ended.
io::Status convert(driver::Source& source, postscript::PrologCopier& prolog, io::TextWriter& out) {
  driver::PostScriptJob job(out, postscript::JobSettings{}, prolog);
  return driver::write_source(source, job);
}

// The document of the PCX or DCX file read by `source`, into `out`: each page at the dpi its
// file states, else the fax dpi for a DCX page and 300 for a PCX file; how it ended. A page
// that fails after its first row is kept, white below, and ends the document.
io::Status convert_to_pdf(driver::Source& source, std::string_view name, bool pdfa,
                          io::TextWriter& out) {
  pdf::DocumentInfo info;
  info.pdfa = pdfa;
  info.title = std::string(name.substr(name.find_last_of('/') + 1));
  info.producer = "monops " EMBED_MONOPS_VERSION;
  driver::PdfDocument document(out, info);
  return driver::write_source(source, document);
}

}  // namespace

int main(int argc, char** argv) {
  io::FdSink err_sink(STDERR_FILENO, false);
  io::TextWriter err(err_sink);  // CR LF line ends, as every stream of monops has them
  const bool pdfa = argc == 3 && std::string_view(argv[1]) == "--pdfa";
  const bool pdf = pdfa || (argc == 3 && std::string_view(argv[1]) == "--pdf");
  if (argc != 2 && !pdf) {
    err.put("Usage: embed [--pdf | --pdfa] FILE.pcx\n");
    (void)err.close();
    return 2;
  }

  const char* path = argv[argc - 1];
  const std::string_view name = path;
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  const io::MessageNames names{name, prolog.name(), {}};
  io::FdSink out_sink(STDOUT_FILENO, false);
  io::TextWriter out(out_sink);

  io::Status status{io::StatusCode::kInputCannotOpen};
  if (std::optional<driver::Source> source = driver::Source::open(path)) {
    status = pdf ? convert_to_pdf(*source, name, pdfa, out) : convert(*source, prolog, out);
  }
  // The job goes out as far as it was written, also when a row failed.
  if (!out.close() && status.ok()) status = {io::StatusCode::kWriteFailed};
  if (status.ok()) return 0;
  err.put(driver::message_text(status, names));
  err.put("\n");
  (void)err.close();
  return 1;
}
