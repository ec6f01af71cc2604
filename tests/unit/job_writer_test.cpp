#include <gtest/gtest.h>

#include <string>

#include "bytes.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job_writer.hpp"
#include "monops/postscript/prolog.hpp"
#include "monops/postscript/row_encoder.hpp"

namespace monops::postscript {
namespace {

// Writes what it is asked to do, so that the order of the calls shows in the job.
class TracingEncoder final : public RowEncoder {
 public:
  explicit TracingEncoder(io::TextWriter& out) : out_(out) {}
  void begin(std::uint16_t width, std::uint16_t height) override {
    out_.put("<begin " + std::to_string(width) + "x" + std::to_string(height) + ">\n");
  }
  void row(std::span<const std::uint8_t> bytes) override {
    out_.put("<row " + std::to_string(bytes.size()) + ">\n");
  }
  void finish() override { out_.put("<finish>\n"); }

 private:
  io::TextWriter& out_;
};

pcx::Image image(std::uint16_t width, std::uint16_t height) {
  pcx::Image i;
  i.header.bits_per_pixel = 1;
  i.width = width;
  i.height = height;
  i.row_bytes = static_cast<std::uint16_t>((width + 7) / 8);
  return i;
}

// The definitions a page of `width` x `height` pixels placed at the origin gets.
std::string definitions(int width, int height) {
  return "/bmap_wid " + std::to_string(width) + " def\n/bmap_hgt " + std::to_string(height) +
         " def\n/bpp 1 def\n/res 72 def\n\n/x 0 def\n/y 0 def\n\n/scy 100 100 div def\n"
         "/scx 100 100 div def\n/scg 100 100 div def\n\nscaleit\n";
}

struct Job {
  std::string prolog =
      "%!PS-Adobe-3.0\n%%Pages: 1\n%%BoundingBox: 0 0 612 792\n%%EndComments\n"
      "%%EndProlog\n%%Page: 1 1\n";
  io::StringSink sink;
  io::TextWriter out{sink, io::LineEnds::kLf};
  TracingEncoder encoder{out};
  JobWriter writer{out, encoder};
  PrologCopier copier{Prolog{"p.ps", "p.ps"}, [this](const std::string&) {
                        return std::make_unique<io::ByteSource>(test::bytes_of(prolog));
                      }};

  int language_level = 1;
  std::string setup, turn;  // every page's

  // Writes pages of the given images, each with its rows.
  std::string write(const std::vector<pcx::Image>& pages, const BoundingBox& box, bool eoj) {
    DocumentInfo document{static_cast<std::uint32_t>(pages.size()), box, eoj};
    document.language_level = language_level;
    EXPECT_TRUE(writer.begin_document(copier, document).ok());
    std::int64_t edge = 10;
    for (const pcx::Image& page : pages) {
      const Placement placement{
          "72", "0", "0", "100", "100", "100", {0, 0, edge, edge}, setup, turn};
      writer.begin_page(page, placement);
      const std::vector<std::uint8_t> row(page.row_bytes);
      for (int r = 0; r < page.height; ++r) writer.row(row);
      writer.end_page();
      edge += 10;
    }
    writer.end_document();
    out.flush();
    return sink.text;
  }
};

// One page is what the prolog's own comments say: only its box is set, nothing is added.
TEST(JobWriter, OnePageKeepsThePrologsStructure) {
  Job job;
  EXPECT_EQ(job.write({image(9, 2)}, {1, 2, 3, 4}, true),
            "%!PS-Adobe-3.0\n%%Pages: 1\n%%BoundingBox: 1 2 3 4\n%%EndComments\n"
            "%%EndProlog\n%%Page: 1 1\n" +
                definitions(9, 2) +
                "<begin 9x2>\n<row 2>\n<row 2>\n<finish>\n\nshowit\n\x04");
}

// Several pages: their count in the header, the prolog's page comment dropped, each page's
// own comments before its definitions, and a trailer before the end-of-job byte.
TEST(JobWriter, SeveralPagesGetTheirOwnComments) {
  Job job;
  EXPECT_EQ(job.write({image(8, 1), image(16, 3)}, {0, 0, 20, 20}, false),
            "%!PS-Adobe-3.0\n%%Pages: 2\n%%BoundingBox: 0 0 20 20\n%%EndComments\n"
            "%%EndProlog\n"
            "%%Page: 1 1\n%%PageBoundingBox: 0 0 10 10\n" +
                definitions(8, 1) + "<begin 8x1>\n<row 1>\n<finish>\n\nshowit\n" +
                "%%Page: 2 2\n%%PageBoundingBox: 0 0 20 20\n" + definitions(16, 3) +
                "<begin 16x3>\n<row 2>\n<row 2>\n<row 2>\n<finish>\n\nshowit\n"
                "%%Trailer\n%%EOF\n");
}

// A print filter's additions come after the definitions: the page device's setup as it is,
// then the turn after a save that showit restores (as mo_page), then scaleit.
TEST(JobWriter, SetupThenTheTurnInsideThePagesSave) {
  struct Case {
    const char* name;
    std::string setup, turn, want;
  };
  const std::string kBefore = definitions(8, 1);
  const std::string kUpToScaleit = kBefore.substr(0, kBefore.size() - 8);
  const Case kCases[] = {
      {"setup", "<< /PageSize [792 612] >> setpagedevice", "",
       "<< /PageSize [792 612] >> setpagedevice\n"},
      {"turn", "", "612 0 translate 90 rotate", "/mo_page save def 612 0 translate 90 rotate\n"},
      {"both", "S", "T", "S\n/mo_page save def T\n"},
      {"neither", "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Job job;
    job.setup = c.setup;
    job.turn = c.turn;
    const std::string text = job.write({image(8, 1), image(8, 1)}, {0, 0, 20, 20}, false);
    const std::string page =
        kUpToScaleit + c.want + "scaleit\n<begin 8x1>\n<row 1>\n<finish>\n\nshowit\n";
    EXPECT_NE(text.find("%%PageBoundingBox: 0 0 10 10\n" + page + "%%Page: 2 2\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("%%PageBoundingBox: 0 0 20 20\n" + page + "%%Trailer\n"),
              std::string::npos)
        << text;
  }
}

// Data a Level 2 printer decodes: the prolog's language level is raised, its first such line
// only, and a prolog without one is written as it is.
TEST(JobWriter, LanguageLevelTwoRewritesThePrologsLevel) {
  Job job;
  job.language_level = 2;
  job.prolog = "%!PS-Adobe-3.0\n%%LanguageLevel: 1\n%%BoundingBox: 0 0 1 1\n%%LanguageLevel: 1\n";
  EXPECT_EQ(job.write({image(8, 1)}, {0, 0, 8, 1}, false),
            "%!PS-Adobe-3.0\n%%LanguageLevel: 2\n%%BoundingBox: 0 0 8 1\n%%LanguageLevel: 1\n" +
                definitions(8, 1) + "<begin 8x1>\n<row 1>\n<finish>\n\nshowit\n");
  Job plain;
  plain.prolog = job.prolog;
  EXPECT_EQ(plain.write({image(8, 1)}, {0, 0, 8, 1}, false).substr(0, 38),
            "%!PS-Adobe-3.0\n%%LanguageLevel: 1\n%%Bo");
}

TEST(JobWriter, PrologFailuresStopTheDocument) {
  Job job;
  job.prolog = "%!PS\n%%Pages: 1\n";
  EXPECT_EQ(job.writer.begin_document(job.copier, {2, {0, 0, 1, 1}, true}).code,
            io::StatusCode::kPrologNoMarker);
  job.out.flush();
  EXPECT_EQ(job.sink.text, "%!PS\n%%Pages: 2\n");
}

}  // namespace
}  // namespace monops::postscript
