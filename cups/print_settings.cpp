#include "cups/print_settings.hpp"

#include <cups/cups.h>
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

// The PPD functions are marked deprecated in libcups 2, but a filter still learns its printer's
// page from the PPD that cupsd hands it: there is no other interface for that in a filter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace monops::cups {

namespace {

// A positive number at the start of `text` ("600", "600x600dpi", "150.5"); 0 when none.
double leading_number(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && value > 0 ? value : 0;
}

bool is_true(const char* value) {
  return value == nullptr || *value == '\0' || std::strcmp(value, "true") == 0 ||
         std::strcmp(value, "yes") == 0 || std::strcmp(value, "on") == 0;
}

struct OptionList {
  int count = 0;
  cups_option_t* options = nullptr;
  ~OptionList() { cupsFreeOptions(count, options); }
  const char* get(const char* name) const { return cupsGetOption(name, count, options); }
};

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// A page size from a media name in any of the forms CUPS accepts: PWG ("iso_a4_210x297mm"),
// legacy ("a4", "letter") or PPD ("A4", "Letter"). The whole page is taken as printable.
bool page_from_media(std::string_view names, Page& page, std::string& page_name) {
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
    page.width = media->width * 72.0 / 2540.0;
    page.length = media->length * 72.0 / 2540.0;
    page.printable = {0, 0, page.width, page.length};
    page_name = name;
    return true;
  }
  return false;
}

void read_ppd(const char* path, const OptionList& options, PrintSettings& s) {
  const std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(path));
  if (!ppd) {
    s.notes.push_back(std::string("the PPD ") + path + " cannot be read");
    return;
  }
  ppdMarkDefaults(ppd.get());
  cupsMarkOptions(ppd.get(), options.count, options.options);
  if (const ppd_size_t* size = ppdPageSize(ppd.get(), nullptr)) {
    s.page.width = size->width;
    s.page.length = size->length;
    s.page.printable = {size->left, size->bottom, size->right, size->top};
    s.page_name = size->name;
  }
  if (ppd->landscape > 0) s.landscape = Orientation::kLandscape;
  // The resolution chosen for the job, else the printer's default.
  const char* resolution = nullptr;
  if (const ppd_choice_t* chosen = ppdFindMarkedChoice(ppd.get(), "Resolution")) {
    resolution = chosen->choice;
  } else if (const ppd_attr_t* attr = ppdFindAttr(ppd.get(), "DefaultResolution", nullptr)) {
    resolution = attr->value;
  }
  if (resolution) {
    if (const double dpi = leading_number(resolution); dpi > 0) s.printer_dpi = dpi;
  }
}

// The orientation as CUPS's filters read it, pstops among them: on a PostScript queue pstops
// turns the page after this filter, so the two must agree. "landscape", unless it is "no",
// "off" or "false", turns the page as the printer's landscape does and outweighs
// orientation-requested, whose leading integer counts: 4, 5 or 6 turn the page; 3 and 7
// ("none") leave it upright.
void read_orientation(const OptionList& options, PrintSettings& s) {
  if (const char* value = options.get("landscape")) {
    const bool off = strcasecmp(value, "no") == 0 || strcasecmp(value, "off") == 0 ||
                     strcasecmp(value, "false") == 0;
    if (!off) s.orientation = s.landscape;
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
      if (value && !page_from_media(value, s.page, s.page_name)) {
        s.notes.push_back(std::string("unknown ") + name + " " + value);
      }
      if (value) break;
    }
  }

  const auto percent_option = [&](const char* name, Scaling scaling) {
    const char* value = options.get(name);
    if (!value) return false;
    const double percent = leading_number(value);
    if (percent <= 0) {
      s.notes.push_back(std::string(name) + "=" + value + " is not a positive percentage");
      return false;
    }
    s.sizing.scaling = scaling;
    s.sizing.percent = percent;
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
    } else if (const char* fit = options.get("fit-to-page"); fit && is_true(fit)) {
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
    s.ppi = leading_number(value);
    if (s.ppi <= 0) s.notes.push_back(std::string("ppi=") + value + " is not a positive number");
  }
  if (const char* value = options.get("monops-invert")) s.invert = is_true(value);
  return s;
}

}  // namespace monops::cups

#pragma GCC diagnostic pop
