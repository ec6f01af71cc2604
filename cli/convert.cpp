#include "cli/convert.hpp"

#include "cli/layout.hpp"
#include "monops/pcx/header.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job.hpp"
#include "pcx/report.hpp"

namespace monops::cli {

io::Status convert(io::ByteSource& input, const OptionRecord& options,
                   postscript::PrologCopier& prolog, io::TextWriter& out,
                   io::TextWriter& report_out) {
  if (options.report != 0) {
    pcx::PcxHeader header;
    if (const io::Status status = pcx::read_header(input, header); !status.ok()) return status;
    pcx::report_header(header, report_out);
    return {};
  }
  pcx::Image image;
  if (const io::Status status = pcx::open_image(input, image); !status.ok()) return status;
  const postscript::Placement placement = placement_from_options(image, options);
  return postscript::write_job(input, image, placement, {options.invert != 0, true}, prolog, out);
}

}  // namespace monops::cli
