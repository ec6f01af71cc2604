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
};

// What a writer is handed: begin once at the first page that opens, each page with which it
// is, end; a source refused before its first page begins nothing, and a page that fails ends
// its source with its status, naming the page.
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
  };
  const Case cases[] = {
      {"a PCX file", {stored}, "begin 1 24;page 1/1 pcx 72;end", {io::StatusCode::kOk}},
      {"a DCX file",
       {dcx},
       "begin 3 24;page 1/3 dcx 200;page 2/3 dcx 200;page 3/3 dcx 200;end",
       {io::StatusCode::kOk}},
      {"refused first", {not_pcx}, "", {io::StatusCode::kShortHeader}},
      {"refused, then a file",
       {not_pcx, stored},
       "begin 1 24;page 1/1 pcx 72;end",
       {io::StatusCode::kShortHeader, io::StatusCode::kOk}},
      {"a file, then refused",
       {stored, not_pcx},
       "begin 1 24;page 1/1 pcx 72;end short",
       {io::StatusCode::kOk, io::StatusCode::kShortHeader}},
      {"a page failed",
       {dcx},
       "begin 3 24;page 1/3 dcx 200;page 2/3 dcx 200;end short",
       {io::StatusCode::kShortRow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    recorder.failing_width = std::string(c.what) == "a page failed" ? 25 : 0;
    Driver driver(recorder);
    std::vector<io::StatusCode> statuses;
    io::Status last;
    for (const std::string& bytes : c.sources) {
      Source source(bytes_of(bytes));
      last = driver.add(source);
      statuses.push_back(last.code);
    }
    driver.end();
    EXPECT_EQ(driver.begun(), !c.log.empty());
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_EQ(statuses, c.statuses);
    if (std::string(c.what) == "a page failed") {
      EXPECT_EQ(last.page, 2);
      EXPECT_EQ(last.pages, 3);
    }
  }
}

}  // namespace
}  // namespace monops::driver
