// DCX files made by GraphicsMagick, converted by the real binary and drawn by Ghostscript page
// by page: each page of the job shows the picture its page was made from, pixel for pixel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap.hpp"
#include "bytes.hpp"
#include "files.hpp"
#include "render_check.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

#define MONOPS_NEED_TOOLS() \
  if (!tools()) GTEST_SKIP() << "gs, gm or pcxtoppm not installed"

// A picture no two rows or columns of which are alike: black where a hash of the pixel says.
Bitmap picture(int width, int height, unsigned seed) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned h = (static_cast<unsigned>(x) * 2654435761u) ^
                         (static_cast<unsigned>(y) * 40503u + seed) * 2246822519u;
      b.at(x, y) = static_cast<std::uint8_t>((h >> 13) & 1);
    }
  }
  // A frame, so that the picture's extent shows.
  for (int x = 0; x < width; ++x) b.at(x, 0) = b.at(x, height - 1) = 1;
  for (int y = 0; y < height; ++y) b.at(0, y) = b.at(width - 1, y) = 1;
  return b;
}

std::string pbm(const Bitmap& b) {
  std::string text = "P1\n";
  text.append(std::to_string(b.width)).append(" ").append(std::to_string(b.height)).append("\n");
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) text += b.at(x, y) ? "1 " : "0 ";
    text += "\n";
  }
  return text;
}

std::uint32_t le32(const std::string& s, std::size_t at) {
  return test::le32_at(test::bytes_of(s), at);
}

struct DcxPage {
  Bitmap picture;
  const char* density;  // as GraphicsMagick is given it
  const char* file;     // the picture, as GraphicsMagick reads it
};

// Pages of different sizes (odd bytes per line among them) and resolutions, the last one's dpi
// fields set to 0 after GraphicsMagick wrote it (as many fax programs leave them).
TEST(DcxRender, EachPageShowsItsPicture) {
  MONOPS_NEED_TOOLS();
  const std::vector<DcxPage> pages = {
      {picture(45, 21, 1), "300x300", "p1.pbm"},
      {picture(203, 30, 2), "204x196", "p2.pbm"},
      {picture(64, 40, 3), "100x100", "p3.pbm"},
  };
  test::TempDir dir;
  std::vector<std::string> args = {"convert", "-units", "PixelsPerInch"};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    test::write_file(dir / pages[i].file, pbm(pages[i].picture));
    args.insert(args.end(), {"-density", pages[i].density, pages[i].file});
  }
  args.push_back("made.dcx");
  const test::RunResult made = run_program(tools()->gm, args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::string dcx = test::read_file(dir / "made.dcx");
  ASSERT_EQ(dcx.substr(0, 4), "\xB1\x68\xDE\x3A");
  ASSERT_EQ(le32(dcx, 4 + 4 * pages.size()), 0u) << "GraphicsMagick ends its table with a 0";
  const std::size_t last = le32(dcx, 4 + 4 * (pages.size() - 1));
  ASSERT_EQ(le32(dcx, last + 12), 100u + (100u << 16)) << "its dpi fields, before they are cleared";
  dcx.replace(last + 12, 4, std::string(4, '\0'));
  test::write_file(dir / "fax.dcx", dcx);

  // Plain, inverted, and with each page's data compressed as it is chosen for that page.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"-i"},
        std::vector<std::string>{"--compress"}, std::vector<std::string>{"--compress", "-i"}}) {
    const bool invert = !options.empty() && options.back() == "-i";
    SCOPED_TRACE(options.empty() ? "defaults" : options.front() + " " + options.back());
    ASSERT_EQ(convert_into(dir.path(), "fax.dcx", options, dir / "job.ps"), "");
    const std::string job = test::read_file(dir / "job.ps");
    EXPECT_NE(job.find("%%Pages: 3\r\n"), std::string::npos);

    // At 300 dpi, the default resolution, a pixel is a dot: every page on one raster.
    const int width = 240, height = 60;
    const test::RunResult drawn = run_program(
        tools()->gs,
        {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pbmraw", "-r300",
         "-g" + std::to_string(width) + "x" + std::to_string(height), "-sOutputFile=page%d.pbm",
         "job.ps"},
        dir.path());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out + drawn.err, "");
    EXPECT_FALSE(test::file_exists(dir / "page4.pbm")) << "one page for each DCX page";
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const std::string name = "page" + std::to_string(i + 1) + ".pbm";
      std::string error;
      const auto page = parse_netpbm(test::read_file(dir / name), error);
      ASSERT_TRUE(page) << error;
      const Bitmap& want = pages[i].picture;
      EXPECT_EQ(compare_placed(*page, invert ? inverted(want) : want, 0, height - want.height),
                "");
      std::remove((dir / name).c_str());
    }
  }
}

}  // namespace
}  // namespace monops::render
