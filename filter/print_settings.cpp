#include "filter/print_settings.hpp"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

// The PPD functions are marked deprecated in libcups 2, but a filter still learns its printer's
// page from the PPD that cupsd hands it: there is no other interface for that in a filter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace monops::filter {

namespace {

// The number at the start of `text` ("600", "600x600dpi", "150.5"), when there is one and it
// is finite and within [low, high]. from_chars also reads "inf", "nan" and "1e300": all out.
std::optional<double> leading_number(std::string_view text, double low, double high) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value) || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// A number for a note in the log: the shortest form that reads back as it ("612", "1e+300",
// "nan"), at most 24 characters.
std::string noted(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("?");
}

bool usable_side(double side) { return std::isfinite(side) && side >= kMinSide && side <= kMaxSide; }

// The whole page printable.
Page whole(double width, double length) { return {width, length, {0, 0, width, length}}; }

struct OptionList {
  int count = 0;
  cups_option_t* options = nullptr;
  ~OptionList() { cupsFreeOptions(count, options); }
  const char* get(const char* name) const { return cupsGetOption(name, count, options); }
};

enum class Switch { kAbsent, kOn, kOff, kNeither };

// A yes-or-no option as CUPS's filters read one, the case of its value aside: given alone
// ("name"), or as yes, true or on, it is on; as no, false or off ("noname" among them, which
// libcups turns into name=false) it is off. Any other value is neither, with a note in the
// log; what it then does is the caller's to say.
Switch read_switch(const OptionList& options, const char* name, PrintSettings& s) {
  const char* value = options.get(name);
  if (value == nullptr) return Switch::kAbsent;
  for (const char* on : {"", "yes", "true", "on"}) {
    if (strcasecmp(value, on) == 0) return Switch::kOn;
  }
  for (const char* off : {"no", "false", "off"}) {
    if (strcasecmp(value, off) == 0) return Switch::kOff;
  }
  s.notes.push_back(std::string(name) + "=" + value + " is neither yes nor no");
  return Switch::kNeither;
}

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

enum class Media { kFound, kUnknown, kOutOfRange };

// A page size from a media name in any of the forms CUPS accepts: PWG ("iso_a4_210x297mm"),
// legacy ("a4", "letter") or PPD ("A4", "Letter", "Custom.4x6in"). The whole page is taken as
// printable. A size whose sides are out of range ("Custom.0x0") is not taken.
Media page_from_media(std::string_view names, Page& page, std::string& page_name) {
  // "media" may list several values ("A4,tray-1"); the first size among them counts.
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string name(names.substr(0, comma));
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    pwg_media_t* media = pwgMediaForPWG(name.c_str());
    if (!media) media = pwgMediaForLegacy(name.c_str());
    if (!media) media = pwgMediaForPPD(name.c_str());
    if (!media && !name.empty()) {  // "letter", "a4": the PPD names, capitalised
      std::string capitalised = name;
      capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      media = pwgMediaForPPD(capitalised.c_str());
    }
    if (!media) continue;
    // PWG sizes are in hundredths of a millimetre.
    const double width = media->width * 72.0 / 2540.0;
    const double length = media->length * 72.0 / 2540.0;
    if (!usable_side(width) || !usable_side(length)) return Media::kOutOfRange;
    page = whole(width, length);
    page_name = name;
    return Media::kFound;
  }
  return Media::kUnknown;
}

// The PPD's page for the job, or Letter when it has none that can be used; its imageable
// area, or the whole page when that cannot be used. An area that overhangs the page by up to a
// point (a PPD's rounding, as "0 0 595.28 841.89" on a 595 x 842 page) is cut to the page.
void page_from_ppd(const ppd_size_t* size, PrintSettings& s) {
  if (size == nullptr) {
    s.notes.push_back("the PPD gives no page size; Letter is used");
    return;
  }
  const double width = size->width, length = size->length;
  if (!usable_side(width) || !usable_side(length)) {
    s.notes.push_back(std::string("the PPD's page ") + size->name + " of " + noted(width) +
                      " x " + noted(length) + " points is not from " + noted(kMinSide) +
                      " to " + noted(kMaxSide) + " points a side; Letter is used");
    return;
  }
  s.page = whole(width, length);
  s.page_name = size->name;
  constexpr double kSlack = 1;
  const double left = size->left, bottom = size->bottom, right = size->right, top = size->top;
  const Rect area{std::max(left, 0.0), std::max(bottom, 0.0), std::min(right, width),
                  std::min(top, length)};
  // Written so that a NaN anywhere fails.
  const bool usable = left >= -kSlack && bottom >= -kSlack && right <= width + kSlack &&
                      top <= length + kSlack && area.width() >= kMinPrintable &&
                      area.height() >= kMinPrintable;
  if (!usable) {
    s.notes.push_back(std::string("the PPD's imageable area of ") + size->name + " (" +
                      noted(left) + " " + noted(bottom) + " " + noted(right) + " " +
                      noted(top) + ") is not a part of its " + noted(width) + " x " +
                      noted(length) + " page of at least " + noted(kMinPrintable) +
                      " points a side; the whole page is used");
    return;
  }
  s.page.printable = area;
}

void read_ppd(const char* path, const OptionList& options, PrintSettings& s) {
  const std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(path));
  if (!ppd) {
    s.notes.push_back(std::string("the PPD ") + path + " cannot be read");
    return;
  }
  ppdMarkDefaults(ppd.get());
  cupsMarkOptions(ppd.get(), options.count, options.options);
  page_from_ppd(ppdPageSize(ppd.get(), nullptr), s);
  if (ppd->landscape > 0) s.landscape = Orientation::kLandscape;
  if (ppd->language_level < 2) s.compress = false;
  // The resolution chosen for the job, else the printer's default.
  const char* resolution = nullptr;
  if (const ppd_choice_t* chosen = ppdFindMarkedChoice(ppd.get(), "Resolution")) {
    resolution = chosen->choice;
  } else if (const ppd_attr_t* attr = ppdFindAttr(ppd.get(), "DefaultResolution", nullptr)) {
    resolution = attr->value;
  }
  if (resolution) {
    if (const auto dpi = leading_number(resolution, kMinDpi, kMaxDpi)) {
      s.printer_dpi = *dpi;
    } else {
      s.notes.push_back(std::string("the PPD's resolution ") + resolution + " is not from " +
                        noted(kMinDpi) + " to " + noted(kMaxDpi) + " dpi; " +
                        noted(s.printer_dpi) + " is used");
    }
  }
}

// The orientation as CUPS's filters read it, pstops among them: on a PostScript queue pstops
// turns the page after this filter, so the two must agree. "landscape", unless it is "no",
// "off" or "false", turns the page as the printer's landscape does and outweighs
// orientation-requested, whose leading integer counts: 4, 5 or 6 turn the page; 3 and 7
// ("none") leave it upright. A landscape value that is neither yes nor no has its note, and
// turns the page as it does in pstops.
void read_orientation(const OptionList& options, PrintSettings& s) {
  if (const Switch landscape = read_switch(options, "landscape", s); landscape != Switch::kAbsent) {
    if (landscape != Switch::kOff) s.orientation = s.landscape;
    return;
  }
  const char* value = options.get("orientation-requested");
  if (!value) return;
  int requested = 0;
  std::from_chars(value, value + std::strlen(value), requested);
  if (requested >= 4 && requested <= 6) {
    s.orientation = static_cast<Orientation>(requested);
  } else if (requested != 3 && requested != 7) {
    s.notes.push_back(std::string("orientation-requested=") + value + " is not 3 to 7");
  }
}

}  // namespace

PrintSettings read_settings(const char* options_text, const char* ppd_path) {
  PrintSettings s;
  s.page_name = "Letter";
  OptionList options;
  options.count = cupsParseOptions(options_text ? options_text : "", 0, &options.options);

  if (ppd_path && *ppd_path) {
    read_ppd(ppd_path, options, s);
  } else {
    for (const char* name : {"media", "PageSize", "page-size"}) {
      const char* value = options.get(name);
      if (!value) continue;
      switch (page_from_media(value, s.page, s.page_name)) {
        case Media::kFound:
          break;
        case Media::kUnknown:
          s.notes.push_back(std::string("unknown ") + name + " " + value);
          break;
        case Media::kOutOfRange:
          s.notes.push_back(std::string(name) + "=" + value + " is not a page from " +
                            noted(kMinSide) + " to " + noted(kMaxSide) +
                            " points a side; Letter is used");
          break;
      }
      break;
    }
  }

  const auto percent_option = [&](const char* name, Scaling scaling) {
    const char* value = options.get(name);
    if (!value) return false;
    const auto percent = leading_number(value, kMinPercent, kMaxPercent);
    if (!percent) {
      s.notes.push_back(std::string(name) + "=" + value + " is not a percentage from " +
                        noted(kMinPercent) + " to " + noted(kMaxPercent));
      return false;
    }
    s.sizing.scaling = scaling;
    s.sizing.percent = *percent;
    return true;
  };
  // The most specific request wins: a percentage, then print-scaling, then fit-to-page.
  if (!percent_option("scaling", Scaling::kAreaPercent) &&
      !percent_option("natural-scaling", Scaling::kNaturalPercent)) {
    if (const char* value = options.get("print-scaling")) {
      const std::string_view v(value);
      if (v == "none")
        s.sizing.scaling = Scaling::kNone;
      else if (v == "fit")
        s.sizing.scaling = Scaling::kFit;
      else if (v == "fill")
        s.sizing.scaling = Scaling::kFill;
      else if (v == "auto" || v == "auto-fit")
        s.sizing.scaling = Scaling::kAutoFit;
      else
        s.notes.push_back("print-scaling=" + std::string(v) + " is unknown");
    } else if (read_switch(options, "fit-to-page", s) == Switch::kOn) {
      s.sizing.scaling = Scaling::kFit;
    }
  }

  if (const char* value = options.get("position")) {
    static constexpr struct {
      std::string_view name;
      Position position;
    } kPositions[] = {
        {"center", Position::kCenter},
        {"top", Position::kTop},
        {"bottom", Position::kBottom},
        {"left", Position::kLeft},
        {"right", Position::kRight},
        {"top-left", Position::kTopLeft},
        {"top-right", Position::kTopRight},
        {"bottom-left", Position::kBottomLeft},
        {"bottom-right", Position::kBottomRight},
    };
    bool known = false;
    for (const auto& p : kPositions) {
      if (p.name == value) {
        s.sizing.position = p.position;
        known = true;
      }
    }
    if (!known) s.notes.push_back(std::string("position=") + value + " is unknown");
  }

  read_orientation(options, s);

  if (const char* value = options.get("ppi")) {
    if (const auto ppi = leading_number(value, kMinDpi, kMaxDpi)) {
      s.ppi = *ppi;
    } else {
      s.notes.push_back(std::string("ppi=") + value + " is not a resolution from " +
                        noted(kMinDpi) + " to " + noted(kMaxDpi) + " dpi");
    }
  }
  // A value that is neither yes nor no leaves the default: the image as it is, and the PPD's
  // choice of data.
  const auto flag = [&](const char* name, bool& setting) {
    const Switch value = read_switch(options, name, s);
    if (value == Switch::kOn || value == Switch::kOff) setting = value == Switch::kOn;
  };
  flag("monops-invert", s.invert);
  flag("monops-compress", s.compress);
  return s;
}

}  // namespace monops::filter

#pragma GCC diagnostic pop
