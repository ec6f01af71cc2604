/*
 * Turns PCX or DCX input into a PDF, taking each page's geometry from the command-line options.
 * write_document makes a whole document from one input in a single call. OpenDocument keeps its
 * document and driver as members, so several add calls feed the same document before end is
 * called. Both routes give the document a callback to page_geometry, which therefore decides
 * placement for either.
 */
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
  // An option of 0 means no resolution was given, so 72 is passed on; with 300, 300 is passed.
  const std::int32_t unstated = options.res == 0 ? 72 : options.res;
  if (options.page.layout) {
    return driver::fitted(image, page, layout, unstated, *options.page.layout);
  }
  return driver::real_size(image, page, layout, unstated);
}

namespace {

// The pages handed on to `writer` as they come, none held to be read ahead.
class InOrder final : public driver::PageWriter {
 public:
  explicit InOrder(driver::PageWriter& writer) : writer_(writer) {}
  io::Status place(const pcx::Image& image, const driver::Page& page) override {
    return writer_.place(image, page);
  }
  io::Status begin(const pcx::Pages& pages, const pcx::Image& first) override {
    return writer_.begin(pages, first);
  }
  io::Status page(io::ByteSource& input, const pcx::Image& image,
                  const driver::Page& page) override {
    return writer_.page(input, image, page);
  }
  void end(bool complete) override { writer_.end(complete); }

 private:
  // Not owned: the wrapped writer must outlive this object, as the local document in
  // write_document does.
  driver::PageWriter& writer_;
};

}  // namespace

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out, ReadAhead ahead) {
  driver::Source source(input);
  driver::PdfDocument document(out, info, {options.invert != 0},
                               [&options](const pcx::Image& image, const driver::Page& page) {
                                 return page_geometry(image, options, page);
                               });
  if (ahead == ReadAhead::kNo) {
    InOrder in_order(document);
    return driver::write_source(source, in_order);
  }
  return driver::write_source(source, document);
}

// The callback holds `options` by reference and runs after the constructor returns, so the caller
// must keep that record alive while pages are added.
OpenDocument::OpenDocument(io::TextWriter& out, pdf::DocumentInfo info,
                           const OptionRecord& options)
    : document_(out, std::move(info), {options.invert != 0},
                [&options](const pcx::Image& image, const driver::Page& page) {
                  return page_geometry(image, options, page);
                }),
      driver_(document_) {}

// The source lasts only for this call, while driver_ carries the document's state on to the next
// input.
io::Status OpenDocument::add(io::ByteSource& input) {
  driver::Source source(input);
  return driver_.add(source);
}

void OpenDocument::end() { driver_.end(); }

}  // namespace monops::cli
