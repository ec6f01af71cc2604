#include "cli/convert.hpp"

#include "cli/layout.hpp"
#include "monops/driver/driver.hpp"
#include "monops/driver/postscript_job.hpp"
#include "monops/pcx/header.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"
#include "pcx/report.hpp"

namespace monops::cli {

namespace {

// Describes a DCX file's table, then each page's header in turn.
io::Status report_pages(io::ByteSource& input, const pcx::Pages& pages, io::TextWriter& out) {
  const pcx::DcxTable& table = pages.table();
  pcx::report_dcx_table(table, out);
  for (std::size_t i = 0; i < table.offsets.size(); ++i) {
    if (const io::Status status = pcx::seek_dcx_page(input, table, i); !status.ok()) {
      return status;
    }
    pcx::PcxHeader header;
    if (const io::Status status = pcx::read_header(input, header); !status.ok()) {
      return pages.of_page(i, status);
    }
    pcx::report_dcx_page(table, i, out);
    pcx::report_header(header, out);
  }
  return {};
}

// Every page, each placed by `options`. A PCX file's one page makes the job the prolog
// describes, its box in the header; a DCX file's pages make a document of pages whose box
// comes at its end. Nothing is written before the first page's header has passed its checks.
io::Status write_pages(io::ByteSource& input, const OptionRecord& options, bool compress,
                       postscript::PrologCopier& prolog, io::TextWriter& out) {
  driver::Source source(input);
  driver::PostScriptJob job(out, {options.invert != 0, true, compress}, prolog,
                            [&options](const pcx::Image& image, const driver::Page&) {
                              return placement_from_options(image, options);
                            });
  return driver::write_source(source, job);
}

}  // namespace

io::Status convert(io::ByteSource& input, const OptionRecord& options,
                   postscript::PrologCopier& prolog, io::TextWriter& out,
                   io::TextWriter& report_out, bool compress) {
  if (options.report == 0) return write_pages(input, options, compress, prolog, out);
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  if (pages.dcx()) return report_pages(input, pages, report_out);
  pcx::PcxHeader header;
  if (const io::Status status = pcx::read_header(input, header); !status.ok()) return status;
  pcx::report_header(header, report_out);
  return {};
}

}  // namespace monops::cli
