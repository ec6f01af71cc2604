#pragma once

// What a print job asks of the filter: the page of the queue's printer and how to size and
// place the image on it, read from the job's options and the queue's PPD with libcups.
//
// Every number is checked where it is read: it must be finite and within the range below. Job
// options arrive as text from any IPP client, and a PPD may be cut short or wrong, so a value
// outside its range is a note for the log and the default is used in its place.

#include <string>
#include <vector>

#include "filter/orientation.hpp"
#include "filter/page_layout.hpp"

namespace monops::filter {

// Percentages (scaling, natural-scaling): from 1 % to 800 %.
inline constexpr double kMinPercent = 1, kMaxPercent = 800;
// Resolutions (ppi, the PPD's resolution): from 1 to 9600 dpi.
inline constexpr double kMinDpi = 1, kMaxDpi = 9600;
// Sides of a page (PPD, media, PageSize, Custom.WxH): from 1 inch to 200 inches, in points.
inline constexpr double kMinSide = 72, kMaxSide = 14400;
// Sides of the printable area: at least half an inch, far less than any printer's margins
// leave; a smaller area is taken as the PPD's mistake.
inline constexpr double kMinPrintable = 36;

// Every number here is within its range above, whatever the job and the PPD say.
struct PrintSettings {
  Page page;              // from the PPD, else the media option, else Letter; its printable
                          // area a part of it with sides of at least kMinPrintable
  std::string page_name;  // the size's name, for the log
  Sizing sizing;
  Orientation orientation = Orientation::kPortrait;  // landscape or orientation-requested
  // What "landscape" means on this printer: the PPD's LandscapeOrientation, -90 unless it
  // says Plus90 (as CUPS reads it).
  Orientation landscape = Orientation::kReverseLandscape;
  double printer_dpi = 300;        // the PPD's resolution: the dpi of a file that gives none
  double ppi = 0;                  // the ppi option: the file's dpi taken as this (0: not given)
  bool invert = false;             // the monops-invert option
  // Compressed image data (Group 4 or run-length, through ASCII85): unless the PPD says the
  // printer has only PostScript Level 1; the monops-compress option decides either way.
  bool compress = true;
  std::vector<std::string> notes;  // options and PPD values that could not be used, for the log
};

// Reads the job's option text (the filter's fifth argument, "name=value name ...") and the
// PPD at `ppd_path` (none when null or empty).
PrintSettings read_settings(const char* options_text, const char* ppd_path);

}  // namespace monops::filter
