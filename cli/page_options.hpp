#pragma once

// The options of a PDF document's page size: --page-size, --fit, --margin, --no-rotate, their
// values read and refused as the library reads them (monops/pdf/page_text.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "monops/pdf/page_fit.hpp"

namespace monops::cli {

// What the page options say. Without --page-size the page is the image's real size.
struct PageChoice {
  std::optional<pdf::FitLayout> layout;  // --page-size given: the page, fit, margin, rotation
  pdf::MicroPoints margin = 0;           // --margin
  pdf::Fit fit = pdf::Fit::kShrink;      // --fit
  bool rotate = true;                    // --no-rotate clears it
  bool fit_given = false;                // any of --fit, --margin, --no-rotate
  bool operator==(const PageChoice&) const = default;
};

// The scan of one argument: not a page option; taken; or taken and refused, with why.
struct PageOptionScan {
  bool taken = false;
  std::string error;  // the message, without its line end
};
PageOptionScan scan_page_option(std::string_view arg, PageChoice& page);

// Once every argument is scanned: the page options' layout completed (its margin, fit and
// rotation), and why they cannot hold, when they cannot (a margin that leaves no room, page
// options without --page-size, --page-size without --pdf). Empty when they hold.
std::string settle_page_choice(PageChoice& page, bool pdf);

}  // namespace monops::cli
