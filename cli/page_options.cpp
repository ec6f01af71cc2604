/*
 * Collects the page options one argument at a time in a PageChoice, then checks and joins them
 * once the scan is over. Margin, fit and rotation are kept beside the layout because they may be
 * given before "--page-size" creates it; settle_page_choice() copies them in.
 */
#include "cli/page_options.hpp"

#include "monops/pdf/page_text.hpp"

namespace monops::cli {

PageOptionScan scan_page_option(std::string_view arg, PageChoice& page) {
  // Nothing unless "=" follows the name, so a bare "--fit" is left as not taken, while "--fit="
  // gives an empty text to parse.
  const auto value_of = [&](std::string_view name) -> std::optional<std::string_view> {
    if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') {
      return std::nullopt;
    }
    return arg.substr(name.size() + 1);
  };
  if (const auto size = value_of("--page-size")) {
    const auto sides = pdf::parse_page_size(*size);
    if (!sides) return {true, pdf::page_size_refusal(*size)};
    page.layout = pdf::FitLayout{sides->first, sides->second};
    return {true, {}};
  }
  if (const auto fit = value_of("--fit")) {
    const auto named = pdf::parse_fit(*fit);
    if (!named) return {true, pdf::fit_refusal(*fit)};
    page.fit = *named;
    page.fit_given = true;
    return {true, {}};
  }
  if (const auto margin = value_of("--margin")) {
    const auto length = pdf::parse_margin(*margin);
    if (!length) return {true, pdf::margin_refusal(*margin)};
    page.margin = *length;
    page.fit_given = true;
    return {true, {}};
  }
  if (arg == "--no-rotate") {
    page.rotate = false;
    page.fit_given = true;
    return {true, {}};
  }
  return {};
}

std::string settle_page_choice(PageChoice& page, bool pdf) {
  if (!page.layout) {
    if (page.fit_given) return "--fit, --margin and --no-rotate need --page-size.";
    return {};
  }
  if (!pdf) return "--page-size is for PDF documents (--pdf).";
  pdf::FitLayout& layout = *page.layout;
  // Tested before anything is copied, so a refused choice leaves the layout as it was.
  if (!pdf::margin_leaves_room(page.margin, {layout.page_width, layout.page_height})) {
    return std::string(pdf::kNoRoomRefusal);
  }
  layout.margin = page.margin;
  layout.fit = page.fit;
  layout.rotate = page.rotate;
  return {};
}

}  // namespace monops::cli
