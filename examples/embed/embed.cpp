// embed: converts the PCX file named by its one argument into a PostScript job on standard
// output, laid out as monops lays out a file when no option is given and drawn through the
// prolog built into the library. A failure is reported on standard error, as monops words it,
// and the exit status is 1.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  io::FdSink err_sink(STDERR_FILENO, false);
  io::TextWriter err(err_sink);  // CR LF line ends, as every stream of monops has them
  if (argc != 2) {
    err.put("Usage: embed FILE.pcx\n");
    (void)err.close();
    return 2;
  }

  const std::string_view name = argv[1];
  postscript::PrologCopier prolog(postscript::Prolog::builtin());
  const io::MessageNames names{name, prolog.name(), {}};
  io::FdSink out_sink(STDOUT_FILENO, false);
  io::TextWriter out(out_sink);

  io::Status status{io::StatusCode::kInputCannotOpen};
  if (const int fd = ::open(argv[1], O_RDONLY); fd >= 0) {
    io::ByteSource input(fd, io::CloseFd::kYes);
    status = convert(input, prolog, out);
  }
  // The job goes out as far as it was written, also when a row failed.
  if (!out.close() && status.ok()) status = {io::StatusCode::kWriteFailed};
  if (status.ok()) return 0;
  err.put(io::message_text(status, names));
  err.put("\n");
  (void)err.close();
  return 1;
}
