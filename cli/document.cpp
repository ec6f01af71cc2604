#include "cli/document.hpp"

#include "monops/driver/driver.hpp"
#include "monops/driver/pdf_document.hpp"

namespace monops::cli {

pdf::PageGeometry page_geometry(const pcx::Image& image, const OptionRecord& options,
                                const driver::Page& page) {
  pdf::RealSizeLayout layout;
  layout.x = options.x;
  layout.y = options.y;
  layout.scx = options.scx;
  layout.scy = options.scy;
  layout.scg = options.scg;
  const std::int32_t unstated = options.res == 0 ? 72 : options.res;
  if (options.page.layout) {
    return driver::fitted(image, page, layout, unstated, *options.page.layout);
  }
  return driver::real_size(image, page, layout, unstated);
}

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out) {
  driver::Source source(input);
  driver::PdfDocument document(out, info, {options.invert != 0},
                               [&options](const pcx::Image& image, const driver::Page& page) {
                                 return page_geometry(image, options, page);
                               });
  return driver::write_source(source, document);
}

}  // namespace monops::cli
