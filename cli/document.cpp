#include "cli/document.hpp"

#include <utility>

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
  return driver::real_size(image, page, layout, options.res == 0 ? 72 : options.res);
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

OpenDocument::OpenDocument(io::TextWriter& out, pdf::DocumentInfo info,
                           const OptionRecord& options)
    : document_(out, std::move(info), {options.invert != 0},
                [&options](const pcx::Image& image, const driver::Page& page) {
                  return page_geometry(image, options, page);
                }),
      driver_(document_) {}

io::Status OpenDocument::add(io::ByteSource& input) {
  driver::Source source(input);
  return driver_.add(source);
}

void OpenDocument::end() { driver_.end(); }

}  // namespace monops::cli
