/*
 * Writes pages into one PDF document, each with a geometry worked out beforehand by the place
 * callback. That geometry waits in placed_ until page() or write_held() takes it, so one placement
 * serves one page. hold() reads a page's data without touching placed_, which lets the driver run
 * it on other threads while this object writes pages in order.
 */
#include "monops/driver/pdf_document.hpp"

#include <utility>

#include "monops/pcx/resolution.hpp"

namespace monops::driver {

namespace {

// A PDF page read ahead: its data, chosen, until its turn.
class HeldPdfPage final : public HeldPage {
 public:
  HeldPdfPage(io::ByteSource& input, const pcx::Image& image, const pdf::PageSettings& settings)
      : status_(data_.read(input, image, settings)) {}
  // Only a temporary file failure gives the page up, and the driver then reads it and the rest in
  // order; a page with any other status goes on to write_held().
  bool kept() const override { return status_.code != io::StatusCode::kTempFileFailed; }
  const pdf::PreparedPage& data() const { return data_; }

 private:
  // Must stay declared before status_, whose initializer calls read() on it.
  pdf::PreparedPage data_;
  io::Status status_;
};

}  // namespace

namespace {

// `layout` with the dpi real_size() takes.
pdf::RealSizeLayout with_dpi(const pcx::Image& image, const Page& page, pdf::RealSizeLayout layout,
                             std::int32_t unstated) {
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const std::int32_t otherwise = page.unstated_dpi(unstated);
  // Zero means no stated dpi, and each axis falls back on its own: 200 by 0 with a fallback of 300
  // gives 200 by 300.
  layout.x_dpi = stated.x != 0 ? stated.x : otherwise;
  layout.y_dpi = stated.y != 0 ? stated.y : otherwise;
  return layout;
}

}  // namespace

pdf::PageGeometry real_size(const pcx::Image& image, const Page& page, pdf::RealSizeLayout layout,
                            std::int32_t unstated) {
  return pdf::real_size_page(image.width, image.height, with_dpi(image, page, layout, unstated));
}

pdf::PageGeometry fitted(const pcx::Image& image, const Page& page, pdf::RealSizeLayout layout,
                         std::int32_t unstated, const pdf::FitLayout& fit) {
  return pdf::fitted_page(image.width, image.height, with_dpi(image, page, layout, unstated), fit);
}

pdf::PageGeometry default_page(const pcx::Image& image, const Page& page) {
  return real_size(image, page, {}, 300);
}

PdfDocument::PdfDocument(io::TextWriter& out, pdf::DocumentInfo info, pdf::PageSettings settings,
                         PlacePage place)
    : document_(out), info_(std::move(info)), settings_(settings), place_(std::move(place)) {}

PdfDocument::~PdfDocument() = default;

io::Status PdfDocument::begin(const pcx::Pages&, const pcx::Image&) {
  document_.begin(info_);
  return {};
}

io::Status PdfDocument::place(const pcx::Image& image, const Page& page) {
  placed_ = place_(image, page);
  if (!placed_) return {io::StatusCode::kPageRefused};
  return {};
}

io::Status PdfDocument::page(io::ByteSource& input, const pcx::Image& image, const Page& page) {
  if (const io::Status status = placed(image, page); !status.ok()) return status;
  // Taking the geometry empties placed_ even if the write fails, so a later page cannot inherit
  // it.
  return document_.page(input, image, *std::exchange(placed_, std::nullopt), settings_);
}

// Ends the document whatever the flag says, so pages written before a failure still form a
// finished file.
void PdfDocument::end(bool) { document_.end(); }

std::unique_ptr<HeldPage> PdfDocument::hold(io::ByteSource& input, const pcx::Image& image) const {
  return std::make_unique<HeldPdfPage>(input, image, settings_);
}

io::Status PdfDocument::write_held(HeldPage& held, const pcx::Image& image, const Page& page) {
  if (const io::Status status = placed(image, page); !status.ok()) return status;
  // The cast relies on the driver handing back only pages made by this writer's own hold().
  return document_.page(static_cast<HeldPdfPage&>(held).data(),
                        *std::exchange(placed_, std::nullopt));
}

io::Status PdfDocument::placed(const pcx::Image& image, const Page& page) {
  // Placed already, unless the writer is handed pages by a loop of its caller's own that
  // places none.
  return placed_ ? io::Status{} : place(image, page);
}

}  // namespace monops::driver
