// The PDF writer of the library, in memory: the syntax of its numbers, strings and dates; each
// page's image data chosen and decoded back by independent readers; the document read back
// by a plain reader of its cross-reference table and objects; failures that keep the document.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "libtiff_g4.hpp"
#include "codec/ccitt_g4.hpp"
#include "codec/flate.hpp"
#include "codec/run_length.hpp"
#include "monops/driver/message.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pdf/document.hpp"
#include "pcx_builder.hpp"
#include "pdf/page_data.hpp"
#include "pdf/syntax.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"

namespace monops::pdf {
namespace {

using pdf_test::Picture;

TEST(PdfSyntax, NumbersToTheMillionthWithoutTrailingZeros) {
  const struct {
    MicroPoints value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {612 * kPoint, "612"},
      {-kPoint / 2, "-0.5"},
      {609'882'353, "609.882353"},
      {1, "0.000001"},
      {-1, "-0.000001"},
      {3'120'000, "3.12"},
      {INT64_MIN, "-9223372036854.775808"},
      {INT64_MAX, "9223372036854.775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.value), c.text) << c.value;
  EXPECT_EQ(micro_points(609.8823529), 609'882'353);
  EXPECT_EQ(micro_points(-0.5), -500'000);
}

TEST(PdfSyntax, TextStrings) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"fax.dcx", "(fax.dcx)"},
      {"", "()"},
      {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
      {")(", "(\\)\\()"},
      {"-", "(-)"},
      // Anything else as UTF-16BE: UTF-8 where it is, other bytes as Latin-1, controls too.
      {"caf\xC3\xA9", "<FEFF00630061006600E9>"},
      {"\xFF", "<FEFF00FF>"},
      {"a\nb", "<FEFF0061000A0062>"},
      {"\xF0\x9F\x93\xA0", "<FEFFD83DDCE0>"},  // a fax machine, beyond the BMP
      {"\xC3", "<FEFF00C3>"},                  // UTF-8 cut short
      {"\xED\xA0\x80", "<FEFF00ED00A00080>"},  // a surrogate is no UTF-8
      {"\xC0\xAF", "<FEFF00C000AF>"},          // an overlong form neither
      {std::string("a\0b", 3), "<FEFF006100000062>"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_string(c.bytes), c.text) << c.bytes;
}

TEST(PdfSyntax, Dates) {
  EXPECT_EQ(date_string(0), "(D:19700101000000Z)");
  EXPECT_EQ(date_string(1700000000), "(D:20231114221320Z)");
  EXPECT_EQ(date_string(951782400), "(D:20000229000000Z)");  // a leap day of a century
  EXPECT_EQ(date_string(253402300799), "(D:99991231235959Z)");
  EXPECT_EQ(date_string(-1), "(D:19691231235959Z)");
  EXPECT_EQ(date_string(-62167219200), "(D:00000101000000Z)");
  EXPECT_EQ(date_string(253402300800), std::nullopt);
  EXPECT_EQ(date_string(-62167219201), std::nullopt);
}

// One document of `pictures`, each a page 100 x 200 points, written from their PCX files
// read whole (a file) or a few bytes at a time (a pipe).
struct Written {
  std::vector<io::Status> statuses;
  std::string pdf;
};

Written write_document(const std::vector<std::string>& files, bool pipe,
                       const PageSettings& settings = {}, const DocumentInfo& info = {},
                       std::uint64_t largest_offset = kLargestOffset) {
  io::StringSink sink;
  io::TextWriter out(sink);  // CR LF for text: a document is written untranslated
  DocumentWriter document(out, largest_offset);
  document.begin(info);
  Written written;
  for (const std::string& file : files) {
    io::ByteSource input =
        pipe ? io::ByteSource(test::bytes_of(file), 7) : io::ByteSource(test::bytes_of(file));
    pcx::Image image;
    EXPECT_TRUE(pcx::open_image(input, image).ok());
    PageGeometry geometry{100 * kPoint, 200 * kPoint, {50 * kPoint, 0, 0, 60 * kPoint, 1, 2}};
    written.statuses.push_back(document.page(input, image, geometry, settings));
  }
  document.end();
  EXPECT_TRUE(out.flush());
  std::size_t left_out = 0;
  for (const io::Status& status : written.statuses) {
    if (status.code == io::StatusCode::kDocumentTooLarge) ++left_out;
  }
  EXPECT_EQ(document.pages(), files.size() - left_out);
  written.pdf = std::move(sink.text);
  return written;
}

test::PdfDocument read_back(const std::string& pdf) {
  std::string error;
  const auto doc = test::read_pdf(pdf, error);
  EXPECT_TRUE(doc) << error;
  return doc.value_or(test::PdfDocument{});
}

std::vector<std::uint8_t> decoded(const test::PdfDocument& doc, std::size_t page) {
  const test::PdfObject* image = pdf_test::page_image(doc, page);
  if (image == nullptr) {
    ADD_FAILURE() << "page " << page << " draws no image";
    return {};
  }
  std::string error;
  const auto rows = pdf_test::image_rows(*image, error);
  EXPECT_TRUE(rows) << error;
  return rows.value_or(std::vector<std::uint8_t>{});
}

// The sizes of the other forms, by the codec's own Group 4 and run-length encoders and zlib
// itself (at the level the writer uses).
std::uint64_t group4_size(const Picture& p) {
  io::StringSink sink;
  codec::G4Encoder encoder(sink, p.width);
  const std::size_t row_bytes = p.row_bytes();
  for (std::size_t at = 0; at < p.rows.size(); at += row_bytes) {
    encoder.row(std::span<const std::uint8_t>(p.rows).subspan(at, row_bytes));
  }
  EXPECT_TRUE(encoder.finish());
  return sink.text.size();
}
std::uint64_t run_length_size(const Picture& p) {
  io::StringSink sink;
  codec::RunLengthEncoder encoder(sink);
  EXPECT_TRUE(encoder.write({reinterpret_cast<const char*>(p.rows.data()), p.rows.size()}));
  EXPECT_TRUE(encoder.finish());
  return sink.text.size();
}
// The zlib data of the rows, as the page data code them: read back by zlib whole, and for a
// picture too small for pieces, zlib's own stream of the settings it is coded whole with.
std::uint64_t flate_size(const Picture& p) {
  using codec::FlateEncoder;
  io::StringSink sink;
  FlateEncoder encoder(sink, FlateEncoder::split_for(p.rows.size(), false));
  EXPECT_TRUE(encoder.write({reinterpret_cast<const char*>(p.rows.data()), p.rows.size()}));
  EXPECT_TRUE(encoder.finish());
  std::vector<std::uint8_t> back(p.rows.size() + 1);
  uLongf back_size = static_cast<uLongf>(back.size());
  EXPECT_EQ(uncompress(back.data(), &back_size, reinterpret_cast<const Bytef*>(sink.text.data()),
                       static_cast<uLong>(sink.text.size())),
            Z_OK);
  back.resize(back_size);
  EXPECT_TRUE(back == p.rows) << p.name;
  if (p.rows.size() < FlateEncoder::kPiecesFrom) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, FlateEncoder::kLevel, Z_DEFLATED, FlateEncoder::kWholeWindowBits,
                           FlateEncoder::kWholeMemLevel, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::vector<std::uint8_t> in = p.rows;
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.total_out, sink.text.size()) << p.name;
    deflateEnd(&z);
  }
  return sink.text.size();
}

struct ChoiceCase {
  Picture picture;
  const char* filter;  // the /Filter the page's data must have; nullptr: raw bits
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.picture.name; }

class DataChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DataChoice, SmallestFormDecodesToTheRows) {
  const ChoiceCase& c = GetParam();
  const Picture& p = c.picture;
  const Written file = write_document({pdf_test::pcx_of(p)}, false);
  ASSERT_TRUE(file.statuses.at(0).ok());
  const test::PdfDocument doc = read_back(file.pdf);
  ASSERT_EQ(doc.pages.size(), 1u);
  const test::PdfObject* image = pdf_test::page_image(doc, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(test::dict_value(image->value, "Filter"),
            c.filter ? std::optional<std::string>(c.filter) : std::nullopt);
  EXPECT_EQ(pdf_test::compare_pixels(p, decoded(doc, 0)), "");

  // The smallest form, never more than the raw bits.
  const std::uint64_t raw = p.rows.size();
  const std::uint64_t size = image->stream->size();
  EXPECT_LE(size, raw);
  EXPECT_EQ(size, std::min({group4_size(p), raw, run_length_size(p), flate_size(p)}));

  // Read as a pipe gives it, the same document, byte for byte.
  const Written pipe = write_document({pdf_test::pcx_of(p)}, true);
  EXPECT_TRUE(pipe.statuses.at(0).ok());
  EXPECT_TRUE(pipe.pdf == file.pdf) << "a pipe's document differs from a file's";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DataChoice,
    testing::Values(ChoiceCase{pdf_test::white_page(1728, 300), "/CCITTFaxDecode"},
                    // Strokes in few places, the rest white: zlib's data are smaller
                    ChoiceCase{pdf_test::text_like(613, 401), "/FlateDecode"},
                    ChoiceCase{pdf_test::noise(200, 100, 1), nullptr},
                    ChoiceCase{pdf_test::checkerboard(333, 97), "/FlateDecode"},
                    ChoiceCase{pdf_test::vertical_bars(64, 40), "/RunLengthDecode"}),
    [](const auto& param) { return param.param.picture.name; });

// A page of bands, as text and pictures come: lines of strokes, halftone (a quarter of the
// pixels black, at random), and blank rows.
Picture mixed_page(std::uint16_t width, std::uint16_t height) {
  const Picture text = pdf_test::text_like(width, height);
  Picture p = pdf_test::white_page(width, height);
  p.name = "mixed";
  std::mt19937 random(27);
  const std::size_t row_bytes = p.row_bytes();
  for (std::size_t y = 0; y < height; ++y) {
    const auto row = p.rows.begin() + static_cast<std::ptrdiff_t>(y * row_bytes);
    switch (y / 250 % 3) {
      case 0:
        std::copy_n(text.rows.begin() + static_cast<std::ptrdiff_t>(y * row_bytes), row_bytes, row);
        break;
      case 1:
        for (std::size_t x = 0; x < row_bytes; ++x) {
          row[static_cast<std::ptrdiff_t>(x)] = static_cast<std::uint8_t>(random() | random());
        }
        break;
      default:
        break;
    }
  }
  return p;
}

TEST(PdfPageData, MixedPageAsSmallAsTheBestOfGroup4AndZlib) {
  // Group 4 grows with every change of colour, zlib with the halftone's entropy: the data
  // chosen are no larger than the smaller of libtiff's Group 4 and zlib's default level, but
  // for a twentieth and a little.
  const Picture p = mixed_page(2550, 3300);
  std::vector<std::uint8_t> black_is_1(p.rows.size());
  std::transform(p.rows.begin(), p.rows.end(), black_is_1.begin(),
                 [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
  std::string error;
  const auto g4 = test::encode_g4_libtiff(black_is_1, p.width, p.height, error);
  ASSERT_TRUE(g4) << error;
  std::vector<std::uint8_t> zlib_out(compressBound(static_cast<uLong>(p.rows.size())));
  uLongf zlib_size = static_cast<uLongf>(zlib_out.size());
  ASSERT_EQ(compress2(zlib_out.data(), &zlib_size, p.rows.data(),
                      static_cast<uLong>(p.rows.size()), Z_DEFAULT_COMPRESSION),
            Z_OK);
  const std::string file = pdf_test::pcx_of(p);
  io::ByteSource input(test::bytes_of(file));
  pcx::Image image;
  ASSERT_TRUE(pcx::open_image(input, image).ok());
  PageData data;
  ASSERT_TRUE(data.read(input, image, false).ok());
  const std::uint64_t best = std::min<std::uint64_t>(g4->size(), zlib_size);
  EXPECT_LE(data.size(), best * 105 / 100 + 2048)
      << "Group 4 " << g4->size() << ", zlib " << zlib_size << ", chosen " << data.size();
  io::StringSink sink;
  EXPECT_TRUE(data.write(sink));
  EXPECT_EQ(sink.text.size(), data.size());
}

TEST(PdfPageData, SpilledToATemporaryFileAsKeptInMemory) {
  // Every form, kept in memory and spilled beyond its first bytes, read from a file and from a
  // pipe: the same data.
  for (const Picture& p : {pdf_test::text_like(700, 500), pdf_test::checkerboard(301, 203),
                           pdf_test::noise(211, 97, 3), pdf_test::vertical_bars(64, 40)}) {
    const std::string file = pdf_test::pcx_of(p);
    std::string want;
    Filter want_filter = Filter::kNone;
    for (const bool pipe : {false, true}) {
      for (const std::size_t memory : {io::kSpillMemory, std::size_t{0}}) {  // 0: all in the file
        io::ByteSource input =
            pipe ? io::ByteSource(test::bytes_of(file), 13) : io::ByteSource(test::bytes_of(file));
        pcx::Image image;
        ASSERT_TRUE(pcx::open_image(input, image).ok());
        PageData data(memory);
        ASSERT_TRUE(data.read(input, image, false).ok());
        io::StringSink sink;
        EXPECT_TRUE(data.write(sink));
        EXPECT_EQ(sink.text.size(), data.size());
        if (want.empty()) {
          want = sink.text;
          want_filter = data.filter();
        }
        EXPECT_EQ(data.filter(), want_filter) << p.name << " pipe " << pipe << " memory " << memory;
        EXPECT_TRUE(sink.text == want) << p.name << " pipe " << pipe << " memory " << memory;
        // Written again, the same.
        io::StringSink again;
        EXPECT_TRUE(data.write(again));
        EXPECT_TRUE(again.text == want) << p.name;
      }
    }
  }
}

TEST(PdfPageData, NoTemporaryFileToBeHad) {
  // Beyond its memory a spill needs a file; where none can be made the page says so.
  const Picture p = pdf_test::noise(400, 300, 5);
  const std::string file = pdf_test::pcx_of(p);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  setenv("TMPDIR", "/nonexistent/monops-test", 1);
  io::ByteSource input(test::bytes_of(file), 100);  // a pipe: the raw rows must be kept
  pcx::Image image;
  ASSERT_TRUE(pcx::open_image(input, image).ok());
  PageData data(0);  // nothing in memory: every byte needs the file
  EXPECT_EQ(data.read(input, image, false).code, io::StatusCode::kTempFileFailed);
  if (before) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(PdfDocument, ImageDictionaryAndPage) {
  const Picture p = pdf_test::white_page(613, 401);  // Group 4 data, the smallest
  const Written w = write_document({pdf_test::pcx_of(p)}, false);
  const test::PdfDocument doc = read_back(w.pdf);
  ASSERT_EQ(doc.pages.size(), 1u);
  const test::PdfObject* image = pdf_test::page_image(doc, 0);
  ASSERT_NE(image, nullptr);
  // Every key, the parameters a direct dictionary, nothing that inverts or masks.
  EXPECT_EQ(image->value,
            "<< /Type /XObject /Subtype /Image /Width 613 /Height 401 /ColorSpace /DeviceGray "
            "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 613 "
            "/Rows 401 /BlackIs1 false >> /Length " +
                std::to_string(image->stream->size()) + " >>");
  const std::string& page = doc.page(0).value;
  EXPECT_EQ(test::dict_value(page, "MediaBox"), "[0 0 100 200]");
  const auto contents = test::reference_to(*test::dict_value(page, "Contents"));
  ASSERT_TRUE(contents);
  EXPECT_EQ(doc.objects.at(*contents).stream, "50 0 0 60 0.000001 0.000002 cm /Im0 Do\n");
  EXPECT_EQ(doc.header, "%PDF-1.4");
  // Binary: the text writer's CR LF never reaches a document.
  EXPECT_EQ(w.pdf.find("\r\n"), std::string::npos);
}

TEST(PdfDocument, InformationDictionary) {
  DocumentInfo info{"a(b).pcx", "monops 1.0.0", 1700000000};
  const test::PdfDocument doc = read_back(
      write_document({pdf_test::pcx_of(pdf_test::white_page(8, 8))}, false, {}, info).pdf);
  const auto ref = test::reference_to(*test::dict_value(doc.trailer, "Info"));
  ASSERT_TRUE(ref);
  EXPECT_EQ(
      doc.objects.at(*ref).value,
      "<< /Title (a\\(b\\).pcx) /Producer (monops 1.0.0) /CreationDate (D:20231114221320Z) >>");
  // Nothing said, nothing written.
  const test::PdfDocument bare =
      read_back(write_document({pdf_test::pcx_of(pdf_test::white_page(8, 8))}, false).pdf);
  EXPECT_EQ(bare.objects.at(*test::reference_to(*test::dict_value(bare.trailer, "Info"))).value,
            "<< >>");
}

TEST(PdfDocument, PagesInOrderEveryOffsetRight) {
  std::vector<Picture> pictures = {pdf_test::text_like(300, 200), pdf_test::noise(50, 40, 9),
                                   pdf_test::checkerboard(99, 51), pdf_test::white_page(1, 1),
                                   pdf_test::vertical_bars(64, 40)};
  std::vector<std::string> files;
  for (const Picture& p : pictures) files.push_back(pdf_test::pcx_of(p));
  for (const bool pipe : {false, true}) {
    const test::PdfDocument doc = read_back(write_document(files, pipe).pdf);  // offsets checked
    ASSERT_EQ(doc.pages.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_EQ(pdf_test::compare_pixels(pictures[i], decoded(doc, i)), "") << "page " << i;
    }
  }
}

TEST(PdfDocument, EndsBeforeAPageThatWouldPassTheLargestOffset) {
  // The cross-reference table's offsets have ten digits. With the largest offset brought down
  // to where the page tree of a whole document starts, every page fits; one byte less, and
  // the last page is left out whole, the document still valid, every offset within the limit;
  // and the document has ended: a smaller page after it is left out too.
  const std::vector<Picture> pictures = {pdf_test::text_like(300, 200), pdf_test::noise(50, 40, 9),
                                         pdf_test::checkerboard(99, 51)};
  std::vector<std::string> files;
  for (const Picture& p : pictures) files.push_back(pdf_test::pcx_of(p));
  const test::PdfDocument whole = read_back(write_document(files, false).pdf);
  const std::uint64_t tree = whole.objects.at(2).offset;  // the page tree comes last
  for (const auto& [number, object] : whole.objects) EXPECT_LE(object.offset, tree) << number;

  const Written at_limit = write_document(files, false, {}, {}, tree);
  for (const io::Status& status : at_limit.statuses) EXPECT_TRUE(status.ok());
  EXPECT_EQ(read_back(at_limit.pdf).pages.size(), 3u);

  std::vector<std::string> more = files;
  more.push_back(pdf_test::pcx_of(pdf_test::white_page(1, 1)));
  const Written past = write_document(more, false, {}, {}, tree - 1);
  ASSERT_EQ(past.statuses.size(), 4u);
  EXPECT_TRUE(past.statuses[0].ok());
  EXPECT_TRUE(past.statuses[1].ok());
  EXPECT_EQ(past.statuses[2].code, io::StatusCode::kDocumentTooLarge);
  EXPECT_EQ(past.statuses[3].code, io::StatusCode::kDocumentTooLarge);
  const test::PdfDocument doc = read_back(past.pdf);
  ASSERT_EQ(doc.pages.size(), 2u);
  for (const auto& [number, object] : doc.objects) EXPECT_LE(object.offset, tree - 1) << number;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pdf_test::compare_pixels(pictures[i], decoded(doc, i)), "") << "page " << i;
  }

  // A limit below the first page: a document of no page, whole.
  const Written none = write_document(files, false, {}, {}, 200);
  for (const io::Status& status : none.statuses) {
    EXPECT_EQ(status.code, io::StatusCode::kDocumentTooLarge);
  }
  EXPECT_EQ(read_back(none.pdf).pages.size(), 0u);

  io::Status status{io::StatusCode::kDocumentTooLarge};
  status.page = 20;
  status.pages = 20;
  EXPECT_EQ(driver::message_text(status, {"big.dcx", "", ""}),
            "The PDF document of 'big.dcx' would pass 10^10 bytes, more than its "
            "cross-reference table can address: it ends before this page (page 20 of 20).");
}

TEST(PdfDocument, InvertedAndPaletteWhiteFirst) {
  const Picture p = pdf_test::text_like(120, 80);
  Picture negative = p;
  for (std::uint8_t& b : negative.rows) b = static_cast<std::uint8_t>(~b);
  // -i turns the picture over.
  const test::PdfDocument inverted =
      read_back(write_document({pdf_test::pcx_of(p)}, false, {true}).pdf);
  EXPECT_EQ(pdf_test::compare_pixels(negative, decoded(inverted, 0)), "");
  // A palette that puts white first makes bit 1 black; -i turns that over again.
  std::string file = pdf_test::pcx_of(p);
  file[16] = file[17] = file[18] = '\xFF';
  EXPECT_EQ(
      pdf_test::compare_pixels(negative, decoded(read_back(write_document({file}, false).pdf), 0)),
      "");
  EXPECT_EQ(
      pdf_test::compare_pixels(p, decoded(read_back(write_document({file}, false, {true}).pdf), 0)),
      "");
}

TEST(PdfDocument, CutPageKeptWhiteBelowItsLastRow) {
  for (const Picture& p : {pdf_test::text_like(160, 90), pdf_test::noise(160, 90, 2),
                           pdf_test::checkerboard(160, 90)}) {
    // The file cut in the middle of row 31: rows 1 to 30 stand, the rest is white.
    std::string file = pdf_test::pcx_of(p, 300, 300);
    test::PcxFields fields;
    fields.encoding = 0;  // raw rows, so that the cut falls where it is meant to
    fields.xmax = static_cast<std::uint16_t>(p.width - 1);
    fields.ymax = static_cast<std::uint16_t>(p.height - 1);
    fields.bytes_per_line = static_cast<std::uint16_t>(p.row_bytes());
    file = test::pcx_file(fields,
                          std::vector<std::uint8_t>(p.rows.begin(), p.rows.begin() + 30 * 20 + 7));
    Picture want = p;
    std::fill(want.rows.begin() + 30 * 20, want.rows.end(), 0xFF);
    for (const bool pipe : {false, true}) {
      const Written w = write_document({file, pdf_test::pcx_of(p)}, pipe);
      EXPECT_EQ(w.statuses.at(0).code, io::StatusCode::kShortRow);
      EXPECT_EQ(w.statuses.at(0).row, 31);
      EXPECT_EQ(w.statuses.at(0).height, 90);
      const test::PdfDocument doc = read_back(w.pdf);
      ASSERT_EQ(doc.pages.size(), 2u);
      EXPECT_EQ(pdf_test::compare_pixels(want, decoded(doc, 0)), "") << p.name;
      EXPECT_EQ(pdf_test::compare_pixels(p, decoded(doc, 1)), "") << p.name;
    }
  }
}

TEST(PdfDocument, ImagesOfNoPixelsDrawNothing) {
  // No width (xmax = xmin - 1) or no height: a page with no image; the rows are still read.
  for (const auto& [xmax, ymax] : {std::pair<std::uint16_t, std::uint16_t>{0xFFFF, 9},
                                   std::pair<std::uint16_t, std::uint16_t>{9, 0xFFFF}}) {
    test::PcxFields fields;
    fields.xmax = xmax;
    fields.ymax = ymax;
    fields.bytes_per_line = 2;
    const std::string file = test::pcx_file(fields, std::vector<std::uint8_t>(20, 0xAA));
    const Written w = write_document({file}, false);
    EXPECT_TRUE(w.statuses.at(0).ok());
    const test::PdfDocument doc = read_back(w.pdf);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(pdf_test::page_image(doc, 0), nullptr);
    const auto contents = test::reference_to(*test::dict_value(doc.page(0).value, "Contents"));
    EXPECT_EQ(doc.objects.at(*contents).stream, "");
  }
  // A cut one fails as any page does.
  test::PcxFields fields;
  fields.xmax = 0xFFFF;
  fields.ymax = 9;
  fields.bytes_per_line = 2;
  EXPECT_EQ(write_document({test::pcx_file(fields, {0xAA})}, false).statuses.at(0).code,
            io::StatusCode::kShortRow);
}

TEST(PdfDocument, SmallestPageAndNoPages) {
  io::StringSink sink;
  io::TextWriter out(sink);
  DocumentWriter document(out);
  document.begin({});
  const std::string file = pdf_test::pcx_of(pdf_test::white_page(1, 1));
  io::ByteSource input(test::bytes_of(file));
  pcx::Image image;
  ASSERT_TRUE(pcx::open_image(input, image).ok());
  EXPECT_TRUE(document.page(input, image, {kPoint, 0, {}}).ok());
  document.end();
  ASSERT_TRUE(out.flush());
  const test::PdfDocument doc = read_back(sink.text);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(test::dict_value(doc.page(0).value, "MediaBox"), "[0 0 3 3]");

  io::StringSink empty_sink;
  io::TextWriter empty_out(empty_sink);
  DocumentWriter empty(empty_out);
  empty.begin({});
  empty.end();
  ASSERT_TRUE(empty_out.flush());
  EXPECT_EQ(read_back(empty_sink.text).pages.size(), 0u);
}

}  // namespace
}  // namespace monops::pdf
