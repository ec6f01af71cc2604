#pragma once

// The options of a PDF document's page size: --page-size, --fit, --margin, --no-rotate. Their
// lengths are decimal numbers (digits, then at most six decimals after a point, no sign and no
// exponent) followed by a unit, pt (the default), mm or in, read exactly and rounded toward
// zero to a millionth of a point.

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

// A length: a number and a unit (`default_unit` when none is written: "pt", "mm" or "in").
// None for anything else.
std::optional<pdf::MicroPoints> parse_length(std::string_view text,
                                             std::string_view default_unit = "pt");

// A page size: a4, a3, a5, letter, legal (in any case), or WIDTHxHEIGHT with a unit after
// either or both (one after the height alone is both sides': 8.5x11in); each side from 3 to
// 14400 points. None for anything else.
std::optional<std::pair<pdf::MicroPoints, pdf::MicroPoints>> parse_page_size(std::string_view text);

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
