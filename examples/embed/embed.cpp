// embed: converts the PCX file named by its one argument into a PostScript job on standard
// output, laid out as monops lays out a file when no option is given and drawn through the
// prolog built into the library; with --pdf first, the PCX or DCX file into a PDF document, a
// page per image at its real size, as `monops --pdf` writes it. A failure is reported on
// standard error, as monops words it, and the exit status is 1.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/pdf/document.hpp"
#include "monops/pdf/real_size.hpp"
#include "monops/postscript/image_placement.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"

namespace {

using namespace monops;

// Converts the file open as `input` into `out`; how it ended.
io::Status convert(io::ByteSource& input, postscript::PrologCopier& prolog, io::TextWriter& out) {
  pcx::Image image;
  if (const io::Status status = pcx::open_image(input, image); !status.ok()) return status;
  const postscript::Placement placement =
      postscript::place_image(image.width, image.height, postscript::ImageLayout{});
  return postscript::write_job(input, image, placement, postscript::JobSettings{}, prolog, out);
}

// The document of the PCX or DCX file open as `input`, into `out`: each page at the dpi its
// file states, else 200 for a DCX page (a fax's) and 300 for a PCX file; how it ended. A page
// that fails after its first row is kept, white below, and ends the document.
io::Status convert_to_pdf(io::ByteSource& input, std::string_view name, io::TextWriter& out) {
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  pdf::DocumentWriter document(out);
  pdf::DocumentInfo info;
  info.title = std::string(name.substr(name.find_last_of('/') + 1));
  info.producer = "monops " EMBED_MONOPS_VERSION;
  document.begin(info);
  io::Status result;
  for (std::size_t i = 0;;) {
    const pcx::StatedDpi stated = pcx::stated_dpi(image);
    const std::int32_t unstated = pages.dcx() ? 200 : 300;
    pdf::RealSizeLayout layout;
    layout.x_dpi = stated.x != 0 ? stated.x : unstated;
    layout.y_dpi = stated.y != 0 ? stated.y : unstated;
    result = pages.of_page(
        i, document.page(input, image, pdf::real_size_page(image.width, image.height, layout)));
    if (!result.ok() || ++i == pages.count()) break;
    result = pages.open_page(input, i, image);
    if (!result.ok()) break;
  }
  document.end();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  io::FdSink err_sink(STDERR_FILENO, false);
  io::TextWriter err(err_sink);  // CR LF line ends, as every stream of monops has them
  const bool pdf = argc == 3 && std::string_view(argv[1]) == "--pdf";
  if (argc != 2 && !pdf) {
    err.put("Usage: embed [--pdf] FILE.pcx\n");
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
  if (const int fd = ::open(path, O_RDONLY); fd >= 0) {
    io::ByteSource input(fd, io::CloseFd::kYes);
    status = pdf ? convert_to_pdf(input, name, out) : convert(input, prolog, out);
  }
  // The job goes out as far as it was written, also when a row failed.
  if (!out.close() && status.ok()) status = {io::StatusCode::kWriteFailed};
  if (status.ok()) return 0;
  err.put(io::message_text(status, names));
  err.put("\n");
  (void)err.close();
  return 1;
}
