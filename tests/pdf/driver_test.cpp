// The page loop of the library (monops::driver): pages of several sources in a row in one
// document, sources of every kind (a path, memory whole or as a pipe delivers it), a source
// refused or a page failed in the middle, and a page writer of the caller's own.

#include "monops/driver/driver.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "monops/driver/pdf_document.hpp"
#include "monops/driver/postscript_job.hpp"
#include "monops/io/text_writer.hpp"
#include "pcx_builder.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"

namespace monops::driver {
namespace {

using pdf_test::pcx_of;
using pdf_test::Picture;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

test::PdfDocument read_back(const std::string& bytes) {
  std::string error;
  const auto doc = test::read_pdf(bytes, error);
  EXPECT_TRUE(doc) << error;
  return doc.value_or(test::PdfDocument{});
}

// The rows page `i` of `doc` draws, or none.
std::optional<std::vector<std::uint8_t>> rows_of(const test::PdfDocument& doc, std::size_t i) {
  const test::PdfObject* image = pdf_test::page_image(doc, i);
  if (image == nullptr) return std::nullopt;
  std::string error;
  return pdf_test::image_rows(*image, error);
}

// The /MediaBox of page `i`.
std::string media_box(const test::PdfDocument& doc, std::size_t i) {
  return test::dict_value(doc.page(i).value, "MediaBox").value_or("");
}

// Three sources in a row: a PCX file in memory, a DCX file by its path, a DCX file handed out
// as a pipe delivers it. One document of their pages in order, each drawing its own picture; a
// page whose file states no dpi at 300 (a PCX file) or at the fax dpi (a DCX page).
TEST(PageDriver, SeveralSourcesMakeOneDocument) {
  const std::vector<Picture> pictures = {
      pdf_test::text_like(200, 60),    pdf_test::noise(120, 40, 1),
      pdf_test::checkerboard(200, 30), pdf_test::text_like(90, 90),
      pdf_test::vertical_bars(64, 20), pdf_test::noise(300, 25, 2)};
  const std::string pcx = pcx_of(pictures[0], 0, 0);
  test::TempDir dir;
  test::write_file(
      dir / "three.dcx",
      test::dcx_file({pcx_of(pictures[1]), pcx_of(pictures[2], 0, 0), pcx_of(pictures[3])}));
  const std::string piped = test::dcx_file({pcx_of(pictures[4]), pcx_of(pictures[5])});

  io::StringSink sink;
  io::TextWriter out(sink);
  PdfDocument document(out, {"three files", "", std::nullopt});
  Driver driver(document);
  Source memory(bytes_of(pcx));
  std::optional<Source> file = Source::open(dir / "three.dcx");
  ASSERT_TRUE(file);
  EXPECT_FALSE(Source::open(dir / "missing.dcx"));
  io::ByteSource pipe_like(bytes_of(piped), 1000);
  Source pipe(pipe_like);
  for (Source* source : {&memory, &*file, &pipe}) EXPECT_TRUE(driver.add(*source).ok());
  driver.end();
  ASSERT_TRUE(out.flush());

  const test::PdfDocument doc = read_back(sink.text);
  ASSERT_EQ(doc.pages.size(), pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto rows = rows_of(doc, i);
    ASSERT_TRUE(rows) << "page " << i + 1;
    EXPECT_EQ(pdf_test::compare_pixels(pictures[i], *rows), "") << "page " << i + 1;
  }
  EXPECT_EQ(media_box(doc, 0), "[0 0 48 14.4]") << "200 x 60 pixels at 300 dpi";
  EXPECT_EQ(media_box(doc, 2), "[0 0 72 10.8]") << "200 x 30 pixels at the fax dpi";
  EXPECT_EQ(media_box(doc, 1), "[0 0 28.8 9.6]") << "120 x 40 pixels at the 300 dpi stated";
}

// A DCX file's pages read ahead from memory held whole make the bytes its pages make read one
// by one (memory handed out in blocks, as a pipe's): the same document, whichever way.
TEST(PageDriver, PagesReadAheadFromMemory) {
  std::vector<std::string> pages;
  for (std::uint32_t i = 0; i < 9; ++i) {
    pages.push_back(pcx_of(i % 2 == 0
                               ? pdf_test::noise(400, 100, i)
                               : pdf_test::text_like(static_cast<std::uint16_t>(100 + i), 50)));
  }
  const std::string dcx = test::dcx_file(pages);
  std::vector<std::string> documents;
  for (const std::size_t block : {std::size_t{0}, std::size_t{4096}}) {
    io::ByteSource input =
        block == 0 ? io::ByteSource(bytes_of(dcx)) : io::ByteSource(bytes_of(dcx), block);
    Source source(input);
    io::StringSink sink;
    io::TextWriter out(sink);
    PdfDocument document(out, {});
    EXPECT_TRUE(write_source(source, document).ok());
    EXPECT_EQ(document.pages(), pages.size());
    ASSERT_TRUE(out.flush());
    documents.push_back(sink.text);
  }
  EXPECT_TRUE(documents[0] == documents[1]);
}

// A writer of the caller's own: what it is handed, in order.
class Recorder final : public PageWriter {
 public:
  io::Status place(const pcx::Image& image, const Page& page) override {
    log += "place " + std::to_string(page.index + 1) + ";";
    if (image.width == refused_width) return {io::StatusCode::kPageRefused};
    return {};
  }
  io::Status begin(const pcx::Pages& pages, const pcx::Image& first) override {
    log += "begin " + std::to_string(pages.count()) + " " + std::to_string(first.width) + ";";
    return {};
  }
  io::Status page(io::ByteSource&, const pcx::Image& image, const Page& page) override {
    log += "page " + std::to_string(page.index + 1) + "/" + std::to_string(page.count) +
           (page.dcx ? " dcx " : " pcx ") + std::to_string(page.unstated_dpi(72)) + ";";
    if (image.width == failing_width) return {io::StatusCode::kShortRow, 3, image.height};
    return {};
  }
  void end(bool complete) override { log += complete ? "end" : "end short"; }
  std::string log;
  std::uint16_t failing_width = 0;  // the page the writer fails
  std::uint16_t refused_width = 0;  // the page the writer gives no place
};

// What a writer is handed: each page placed before it is written, the first before begin,
// which comes once, at the first page that opens and is placed; each page with which it is;
// end. A source refused before its first page begins nothing, and a page that fails or is
// given no place ends its source with its status, naming the page.
TEST(PageDriver, WhatAWriterIsHanded) {
  const std::string stored = test::numbered_page(24);
  const std::string dcx =
      test::dcx_file({stored, test::numbered_page(25), test::numbered_page(26)});
  const std::string not_pcx = "plain text, shorter than a header";
  struct Case {
    const char* what;
    std::vector<std::string> sources;
    std::string log;
    std::vector<io::StatusCode> statuses;
    std::uint16_t failing_width = 0;
    std::uint16_t refused_width = 0;
    std::uint16_t named_page = 0;  // the page the last status names, of 3
  };
  const Case cases[] = {
      {"a PCX file", {stored}, "place 1;begin 1 24;page 1/1 pcx 72;end", {io::StatusCode::kOk}},
      {"a DCX file",
       {dcx},
       "place 1;begin 3 24;page 1/3 dcx 200;place 2;page 2/3 dcx 200;place 3;page 3/3 dcx 200;end",
       {io::StatusCode::kOk}},
      {"refused first", {not_pcx}, "", {io::StatusCode::kShortHeader}},
      {"refused, then a file",
       {not_pcx, stored},
       "place 1;begin 1 24;page 1/1 pcx 72;end",
       {io::StatusCode::kShortHeader, io::StatusCode::kOk}},
      {"a file, then refused",
       {stored, not_pcx},
       "place 1;begin 1 24;page 1/1 pcx 72;end short",
       {io::StatusCode::kOk, io::StatusCode::kShortHeader}},
      {"a page failed",
       {dcx},
       "place 1;begin 3 24;page 1/3 dcx 200;place 2;page 2/3 dcx 200;end short",
       {io::StatusCode::kShortRow},
       25,
       0,
       2},
      {"the first page given no place",
       {dcx},
       "place 1;",
       {io::StatusCode::kPageRefused},
       0,
       24,
       1},
      {"a page given no place",
       {dcx},
       "place 1;begin 3 24;page 1/3 dcx 200;place 2;page 2/3 dcx 200;place 3;end short",
       {io::StatusCode::kPageRefused},
       0,
       26,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    recorder.failing_width = c.failing_width;
    recorder.refused_width = c.refused_width;
    Driver driver(recorder);
    std::vector<io::StatusCode> statuses;
    io::Status last;
    for (const std::string& bytes : c.sources) {
      Source source(bytes_of(bytes));
      last = driver.add(source);
      statuses.push_back(last.code);
    }
    driver.end();
    EXPECT_EQ(driver.begun(), c.log.find("begin") != std::string::npos);
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_EQ(statuses, c.statuses);
    if (c.named_page != 0) {
      EXPECT_EQ(last.page, c.named_page);
      EXPECT_EQ(last.pages, 3);
    }
  }
}

// The library's own writers given no place for a page: the first page's refusal writes
// nothing at all (no prolog, no PDF header); a later page's, read ahead or in order, ends the
// output with the pages before it, the page named.
TEST(PageDriver, APageGivenNoPlaceIsNamedAndNotWritten) {
  std::vector<std::string> pages;
  for (std::uint16_t i = 0; i < 6; ++i) {
    pages.push_back(pcx_of(pdf_test::text_like(static_cast<std::uint16_t>(100 + i), 40)));
  }
  test::TempDir dir;
  test::write_file(dir / "six.dcx", test::dcx_file(pages));
  const auto refusing = [](std::uint16_t width) {
    return [width](const pcx::Image& image, const Page& page) -> std::optional<pdf::PageGeometry> {
      if (image.width == width) return std::nullopt;
      return default_page(image, page);
    };
  };
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "read in order" : "read ahead");
    const std::string dcx = test::dcx_file(pages);
    for (const std::uint16_t refused : {std::uint16_t{100}, std::uint16_t{104}}) {
      SCOPED_TRACE("refused page of width " + std::to_string(refused));
      std::optional<Source> file = Source::open(dir / "six.dcx");
      ASSERT_TRUE(file);
      io::ByteSource pipe_like(bytes_of(dcx), 1000);
      Source pipe(pipe_like);
      io::StringSink sink;
      io::TextWriter out(sink);
      PdfDocument document(out, {}, {}, refusing(refused));
      const io::Status status = write_source(piped ? pipe : *file, document);
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(status.code, io::StatusCode::kPageRefused);
      EXPECT_EQ(status.page, refused - 99);
      EXPECT_EQ(status.pages, 6);
      if (refused == 100) {
        EXPECT_EQ(sink.text, "");
      } else {
        EXPECT_EQ(read_back(sink.text).pages.size(), 4u);
      }
    }
  }

  postscript::PrologCopier prolog{postscript::Prolog::builtin()};
  io::StringSink sink;
  io::TextWriter out(sink);
  PostScriptJob job(out, {}, prolog,
                    [](const pcx::Image&, const Page&) -> std::optional<postscript::Placement> {
                      return std::nullopt;
                    });
  Source source(bytes_of(pages[0]));
  const io::Status status = write_source(source, job);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(status.code, io::StatusCode::kPageRefused);
  EXPECT_EQ(status.pages, 0) << "a PCX file's one page is not named";
  EXPECT_EQ(sink.text, "");
}

// A writer of the caller's own that hands its pages on to one of the library's and does not
// pass place() on: the library's writer places each page itself, the same bytes.
class HandedOn final : public PageWriter {
 public:
  explicit HandedOn(PageWriter& writer) : writer_(writer) {}
  io::Status begin(const pcx::Pages& pages, const pcx::Image& first) override {
    return writer_.begin(pages, first);
  }
  io::Status page(io::ByteSource& input, const pcx::Image& image, const Page& page) override {
    return writer_.page(input, image, page);
  }
  void end(bool complete) override { writer_.end(complete); }

 private:
  PageWriter& writer_;
};

TEST(PageDriver, AWriterHandedPagesUnplacedPlacesThem) {
  const std::string dcx =
      test::dcx_file({pcx_of(pdf_test::text_like(200, 60)), pcx_of(pdf_test::noise(120, 40, 1)),
                      pcx_of(pdf_test::checkerboard(64, 30), 0, 0)});
  postscript::PrologCopier prolog{postscript::Prolog::builtin()};
  for (const bool pdf : {false, true}) {
    SCOPED_TRACE(pdf ? "PDF document" : "PostScript job");
    std::vector<std::string> outputs;
    for (const bool handed_on : {false, true}) {
      io::StringSink sink;
      io::TextWriter out(sink);
      PdfDocument document(out, {});
      PostScriptJob job(out, {}, prolog);
      PageWriter& writer = pdf ? static_cast<PageWriter&>(document) : job;
      HandedOn wrapper(writer);
      Source source(bytes_of(dcx));
      EXPECT_TRUE(write_source(source, handed_on ? wrapper : writer).ok());
      ASSERT_TRUE(out.flush());
      outputs.push_back(sink.text);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_TRUE(outputs[0] == outputs[1]);
  }
}

}  // namespace
}  // namespace monops::driver
