/*
 * Runs qpdf and Poppler's command-line tools on a PDF and turns what they print into an error text
 * or page records. Reading pages takes two steps in a fixed order: pdfinfo's lines create the
 * records, then pdfimages' rows add widths to them by page number. A tool that fails, or a line
 * that does not parse as expected, ends the reading with no pages at all.
 */
#include "pdf_tools.hpp"

#include <sstream>

#include "cups_sandbox.hpp"

namespace monops::cupstest {

namespace {

// Keeps the slash: "out/a.pdf" gives "out/". Without a slash, npos + 1 wraps to 0 and the result
// is empty.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

bool pdf_tools_found() {
  return !std::string(MONOPS_QPDF).empty() && !std::string(MONOPS_PDFINFO).empty() &&
         !std::string(MONOPS_PDFIMAGES).empty();
}

std::string pdf_check(const std::string& path) {
  const test::RunResult r = run(MONOPS_QPDF, {"--check", path}, folder_of(path));
  // A warning fails the check even when the status is 0.
  if (r.status != 0 || r.out.find("WARNING") != std::string::npos ||
      r.err.find("WARNING") != std::string::npos) {
    return "qpdf --check (status " + std::to_string(r.status) + "): " + r.out + r.err;
  }
  return "";
}

std::optional<std::vector<PdfPage>> pdf_pages(const std::string& path, std::string& error) {
  const std::string cwd = folder_of(path);
  // "Page    2 MediaBox:     0.00     0.00   612.00   792.00", a line for each page.
  const test::RunResult info = run(MONOPS_PDFINFO, {"-box", "-f", "1", "-l", "100000", path}, cwd);
  if (info.status != 0) {
    error = "pdfinfo: " + info.err;
    return std::nullopt;
  }
  std::vector<PdfPage> pages;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string page, box;
    std::size_t number = 0;
    // Other output is skipped, such as "Page 1 size: ...", whose third word differs.
    if (!(words >> page >> number >> box) || page != "Page" || box != "MediaBox:") continue;
    PdfPage p;
    for (double v = 0; words >> v;) p.media_box.push_back(v);
    // Pages must run 1, 2, 3 without a gap, because the image rows below find theirs at index page
    // - 1.
    if (number != pages.size() + 1 || p.media_box.size() != 4) {
      error = "pdfinfo's line: " + line;
      return std::nullopt;
    }
    pages.push_back(p);
  }
  // pdfimages -list: two heading lines, then "page num type width height ...".
  const test::RunResult images = run(MONOPS_PDFIMAGES, {"-list", path}, cwd);
  if (images.status != 0) {
    error = "pdfimages: " + images.err;
    return std::nullopt;
  }
  std::istringstream rows(images.out);
  std::string row;
  std::getline(rows, row);
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    std::istringstream words(row);
    std::size_t page = 0;
    int num = 0, width = 0;
    std::string type;
    // Page 0 is refused before page - 1 could wrap around.
    if (!(words >> page >> num >> type >> width) || page == 0 || page > pages.size()) {
      error = "pdfimages' line: " + row;
      return std::nullopt;
    }
    pages[page - 1].image_widths.push_back(width);
  }
  return pages;
}

}  // namespace monops::cupstest
