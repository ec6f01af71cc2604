#include "cli/document.hpp"

#include "monops/pcx/pages.hpp"
#include "monops/pcx/resolution.hpp"
#include "monops/pdf/real_size.hpp"

namespace monops::cli {

pdf::PageGeometry page_geometry(const pcx::Image& image, const OptionRecord& options,
                                bool dcx_page) {
  const pcx::StatedDpi stated = pcx::stated_dpi(image);
  const std::int32_t unstated = dcx_page ? kFaxDpi : options.res == 0 ? 72 : options.res;
  pdf::RealSizeLayout layout;
  layout.x_dpi = stated.x != 0 ? stated.x : unstated;
  layout.y_dpi = stated.y != 0 ? stated.y : unstated;
  layout.x = options.x;
  layout.y = options.y;
  layout.scx = options.scx;
  layout.scy = options.scy;
  layout.scg = options.scg;
  return pdf::real_size_page(image.width, image.height, layout);
}

io::Status write_document(io::ByteSource& input, const OptionRecord& options,
                          const pdf::DocumentInfo& info, io::TextWriter& out) {
  pcx::Pages pages;
  if (const io::Status status = pages.open(input); !status.ok()) return status;
  pcx::Image image;
  if (const io::Status status = pages.open_page(input, 0, image); !status.ok()) return status;
  pdf::DocumentWriter document(out);
  document.begin(info);
  io::Status result;
  for (std::size_t i = 0;;) {
    const io::Status status = document.page(input, image, page_geometry(image, options, pages.dcx()),
                                            {options.invert != 0});
    if (!status.ok()) {
      result = pages.of_page(i, status);
      break;
    }
    if (++i == pages.count()) break;
    if (const io::Status opened = pages.open_page(input, i, image); !opened.ok()) {
      result = opened;
      break;
    }
  }
  document.end();
  return result;
}

}  // namespace monops::cli
