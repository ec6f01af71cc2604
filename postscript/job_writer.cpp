/*
 * Writes the PostScript text around a document's image rows: the prolog with its comment lines
 * rewritten, then each page's definitions and drawing calls, then the closing comments. The
 * document is begun once, each page is begun, fed its rows and ended, and the document is ended
 * last. An encoder has to be set before a page begins, since the page starts and finishes it while
 * the rows go to it directly. The count of pages begun and the box around them carry over between
 * pages.
 */
#include "monops/postscript/job_writer.hpp"

#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "postscript/arith.hpp"

namespace monops::postscript {

namespace {

// "prefix left bottom right top" and a line feed.
std::string box_line(std::string_view prefix, const BoundingBox& box) {
  // The prefix comes without a trailing space, as each number brings its own: a box of 0 0 612 792
  // gives "%%BoundingBox: 0 0 612 792".
  std::string text(prefix);
  for (const std::int64_t value : {box.left, box.bottom, box.right, box.top}) {
    text += ' ';
    text += std::to_string(value);
  }
  text += '\n';
  return text;
}

void define(io::TextWriter& out, std::string_view name, std::string_view value,
            std::string_view rest) {
  out.put("/");
  out.put(name);
  out.put(" ");
  out.put(value);
  out.put(rest);
}

std::string decimal(std::int32_t value) { return std::to_string(value); }

}  // namespace

std::string bounding_box_line(const BoundingBox& box) { return box_line("%%BoundingBox:", box); }

io::Status JobWriter::begin_document(PrologCopier& prolog, const DocumentInfo& document) {
  assert(document.pages >= 1 && "a document has a page");
  document_ = document;
  page_ = 0;
  // The bounding box is marked as required, so a prolog without that line fails the copy with
  // kPrologNoMarker.
  std::vector<LineRewrite> rewrites = {
      {"%%BoundingBox",
       document.box_at_end ? std::string("%%BoundingBox: (atend)\n") : bounding_box_line(document.box),
       true}};
  if (multi_page()) {
    // Their count, and no page comment of the prolog's own (each page writes its own).
    rewrites.push_back({"%%Pages:", "%%Pages: " + std::to_string(document.pages) + "\n"});
    // The colon keeps this from matching "%%Pages:", and the empty replacement drops the line.
    rewrites.push_back({"%%Page:", ""});
  }
  if (document.language_level > 1) {
    // A prolog that says Level 1 is raised; one that says more keeps its word.
    rewrites.push_back({"%%LanguageLevel: 1",
                        "%%LanguageLevel: " + std::to_string(document.language_level) + "\n"});
  }
  return prolog.copy(out_, rewrites);
}

void JobWriter::begin_page(const pcx::Image& image, const Placement& placement) {
  ++page_;
  assert(page_ <= document_.pages && "no more pages than the document said");
  if (multi_page()) {
    const std::string n = std::to_string(page_);
    out_.put("%%Page: " + n + " " + n + "\n");
    out_.put(box_line("%%PageBoundingBox:", placement.box));
  }
  const BoundingBox& box = placement.box;
  // The first page sets the box instead of widening it. After that, 0 0 100 200 joined with 50 -10
  // 80 300 gives 0 -10 100 300.
  pages_box_ = page_ == 1 ? box
                          : BoundingBox{std::min(pages_box_.left, box.left),
                                        std::min(pages_box_.bottom, box.bottom),
                                        std::max(pages_box_.right, box.right),
                                        std::max(pages_box_.top, box.top)};
  define(out_, "bmap_wid", decimal(as_signed16(image.width)), " def\n");
  define(out_, "bmap_hgt", decimal(as_signed16(image.height)), " def\n");
  define(out_, "bpp", decimal(image.header.bits_per_pixel), " def\n");
  define(out_, "res", placement.res, " def\n\n");
  define(out_, "x", placement.x, " def\n");
  define(out_, "y", placement.y, " def\n\n");
  // Scales are percentages that the PostScript interpreter divides: 50 becomes 0.5.
  define(out_, "scy", placement.scy, " 100 div def\n");
  define(out_, "scx", placement.scx, " 100 div def\n");
  define(out_, "scg", placement.scg, " 100 div def\n\n");
  if (!placement.setup.empty()) {
    out_.put(placement.setup);
    out_.put("\n");
  }
  if (!placement.turn.empty()) {
    // Saved as mo_page, which the prolog's showit restores after the page's own state and
    // before showpage: the turn ends with its page.
    out_.put("/mo_page save def ");
    out_.put(placement.turn);
    out_.put("\n");
  }
  out_.put("scaleit\n");
  encoder_->begin(image.width, image.height);
}

// Finishing the encoder comes first so that data it may still hold lands before showit.
void JobWriter::end_page() {
  encoder_->finish();
  out_.put("\nshowit\n");
}

void JobWriter::end_document() {
  assert(page_ == document_.pages && "every page the document said was written");
  if (multi_page()) {
    out_.put("%%Trailer\n");
    if (document_.box_at_end) out_.put(bounding_box_line(pages_box_));
    out_.put("%%EOF\n");
  }
  // This byte comes after everything else, and is written even when the trailer comments are not.
  if (document_.end_of_job_byte) out_.put("\x04");
}

}  // namespace monops::postscript
