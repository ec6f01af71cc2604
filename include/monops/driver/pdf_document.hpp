#pragma once

// Pages written as a PDF document (pdf::DocumentWriter), a page per image; pages of several
// sources in a row make one document.

#include <functional>
#include <memory>
#include <optional>

#include "monops/driver/page_writer.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pdf/document.hpp"
#include "monops/pdf/page_fit.hpp"
#include "monops/pdf/real_size.hpp"

namespace monops::driver {

// A page's /MediaBox and where its image is drawn; none when the document cannot say it
// (io::StatusCode::kPageRefused: the caller keeps why).
using PlacePage = std::function<std::optional<pdf::PageGeometry>(const pcx::Image&, const Page&)>;

// The page of `image` at its real size (pdf::real_size_page) by `layout`, whose dpi are
// replaced by the file's where it states them (pcx::stated_dpi), else by the page's unstated
// dpi (Page::unstated_dpi of `unstated`).
pdf::PageGeometry real_size(const pcx::Image& image, const Page& page, pdf::RealSizeLayout layout,
                            std::int32_t unstated);

// The page of `image` on a page of the size `fit` gives (pdf::fitted_page), its real size by
// `layout` with the dpi real_size() takes.
pdf::PageGeometry fitted(const pcx::Image& image, const Page& page, pdf::RealSizeLayout layout,
                         std::int32_t unstated, const pdf::FitLayout& fit);

// The page a document gets without options: real_size() of a default layout, a PCX file that
// states no dpi taken at 300.
pdf::PageGeometry default_page(const pcx::Image& image, const Page& page);

class PdfDocument final : public PageWriter {
 public:
  // The document on `out` (which outlives the writer), saying `info` of itself, each page
  // read by `settings` and placed by `place`.
  PdfDocument(io::TextWriter& out, pdf::DocumentInfo info, pdf::PageSettings settings = {},
              PlacePage place = default_page);
  ~PdfDocument() override;

  io::Status place(const pcx::Image& image, const Page& page) override;
  io::Status begin(const pcx::Pages& pages, const pcx::Image& first) override;
  io::Status page(io::ByteSource& input, const pcx::Image& image, const Page& page) override;
  // The page tree, the cross-reference table and the trailer, whether or not a page failed:
  // the document stays valid.
  void end(bool complete) override;

  bool holds_pages() const override { return true; }
  std::unique_ptr<HeldPage> hold(io::ByteSource& input, const pcx::Image& image) const override;
  io::Status write_held(HeldPage& held, const pcx::Image& image, const Page& page) override;

  // The pages written so far.
  std::size_t pages() const { return document_.pages(); }

 private:
  // The next page's place, from place() (or, when that was not called, placed now).
  io::Status placed(const pcx::Image& image, const Page& page);

  pdf::DocumentWriter document_;
  pdf::DocumentInfo info_;
  pdf::PageSettings settings_;
  PlacePage place_;
  std::optional<pdf::PageGeometry> placed_;  // the next page's, from place()
};

}  // namespace monops::driver
