#pragma once

// A page's size, a length and a fit in words, as a person writes them: "a4", "210x297mm",
// "8.5x11in", "10mm", "into". A length is a decimal number (digits, then at most six decimals
// after a point, no sign and no exponent) followed by a unit, pt (the default), mm or in, read
// exactly and rounded toward zero to a millionth of a point. What cannot be read is refused in
// one wording for every front end (the *_refusal() texts).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "monops/pdf/document.hpp"
#include "monops/pdf/page_fit.hpp"

namespace monops::pdf {

// A page's width and height.
using PageSides = std::pair<MicroPoints, MicroPoints>;

// A length: a number and a unit (`default_unit` when none is written: "pt", "mm" or "in").
// None for anything else.
std::optional<MicroPoints> parse_length(std::string_view text,
                                        std::string_view default_unit = "pt");

// A page size: a4, a3, a5, letter, legal (in any case), or WIDTHxHEIGHT with a unit after
// either or both (one after the height alone is both sides': 8.5x11in); each side from
// kSmallestPageSide to kLargestPageSide. None for anything else.
std::optional<PageSides> parse_page_size(std::string_view text);

// A margin: a length of at most kLargestPageSide. None for anything else.
std::optional<MicroPoints> parse_margin(std::string_view text);

// A fit by its name: shrink, into or none (in small letters). None for anything else.
std::optional<Fit> parse_fit(std::string_view text);

// Why `text` is no page size, no margin, no fit: a sentence naming it and what is taken.
std::string page_size_refusal(std::string_view text);
std::string margin_refusal(std::string_view text);
std::string fit_refusal(std::string_view text);

// Whether `margin` leaves room on a page of `sides` (FitLayout's 0 <= 2 x margin < each side),
// and why not, when it does not.
bool margin_leaves_room(MicroPoints margin, const PageSides& sides);
inline constexpr std::string_view kNoRoomRefusal = "The margin leaves no room on the page.";

}  // namespace monops::pdf
