// The filter's reading of a job's options and of the queue's PPD, through libcups.

#include <gtest/gtest.h>

#include "files.hpp"
#include "filter/print_settings.hpp"

namespace monops::filter {
namespace {

// Checks what read_settings makes of an option string and a PPD path: page, resolution, sizing,
// orientation, inversion, compression and the notes it leaves about values it could not use. Most
// tests walk a table whose rows hold the options, sometimes a PPD, and the expected fields, and
// read the settings afresh for each row. The note count is part of the expectation, so a row with
// 0 notes also checks that nothing was complained about. A null path means no PPD. Tests that need
// a different PPD write an altered copy of this one into a TempDir, which must outlive the
// reading.
const std::string kPpd = test::data_dir() + "/cups/generic-ps.ppd";

TEST(ReadSettings, PageAndResolutionFromThePpd) {
  // With no options the PPD's defaults decide. Its margins are 18 points, so the top edge of the
  // printable area is 792 - 18 = 774.
  const PrintSettings letter = read_settings("", kPpd.c_str());
  EXPECT_EQ(letter.page_name, "Letter");
  EXPECT_DOUBLE_EQ(letter.page.width, 612);
  EXPECT_DOUBLE_EQ(letter.page.length, 792);
  EXPECT_DOUBLE_EQ(letter.page.printable.left, 18);
  EXPECT_DOUBLE_EQ(letter.page.printable.top, 774);
  EXPECT_DOUBLE_EQ(letter.printer_dpi, 300);
  EXPECT_TRUE(letter.notes.empty());

  // Options override the PPD's defaults. The A4 here is the PPD's own 595 x 842, not the 595.28 x
  // 841.89 worked out from millimetres when there is no PPD; the margins give 595 - 18 = 577 and
  // 842 - 18 = 824.
  const PrintSettings a4 = read_settings("PageSize=A4 Resolution=600dpi", kPpd.c_str());
  EXPECT_EQ(a4.page_name, "A4");
  EXPECT_DOUBLE_EQ(a4.page.width, 595);
  EXPECT_DOUBLE_EQ(a4.page.length, 842);
  EXPECT_DOUBLE_EQ(a4.page.printable.right, 577);
  EXPECT_DOUBLE_EQ(a4.page.printable.top, 824);
  EXPECT_DOUBLE_EQ(a4.printer_dpi, 600);
  EXPECT_EQ(read_settings("media=A4", kPpd.c_str()).page_name, "A4") << "media picks the size too";

  // A path that cannot be opened is not fatal: the result is Letter with one note. A null path is
  // different, since having no PPD is normal and leaves no note.
  const PrintSettings unreadable = read_settings("", "/nonexistent/printer.ppd");
  EXPECT_EQ(unreadable.page_name, "Letter");
  EXPECT_EQ(unreadable.notes.size(), 1u);
}

TEST(ReadSettings, PageFromTheMediaOptionWithoutAPpd) {
  struct Case {
    const char* options;
    double width, length;
  };
  // The metric sizes are computed unrounded, 210 mm being 210 * 72 / 25.4 = 595.276 points. Names
  // match in either case, and in a list such as tray-1,A5 the entry that names a size is used
  // although it comes second. An unknown name falls back to Letter.
  const Case kCases[] = {
      {"", 612, 792},
      {"media=iso_a4_210x297mm", 210 * 72 / 25.4, 297 * 72 / 25.4},
      {"media=a4", 210 * 72 / 25.4, 297 * 72 / 25.4},
      {"media=Legal", 612, 1008},
      {"media=letter", 612, 792},
      {"media=tray-1,A5", 148 * 72 / 25.4, 210 * 72 / 25.4},
      {"PageSize=Letter", 612, 792},
      {"media=bogus", 612, 792},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const PrintSettings s = read_settings(c.options, nullptr);
    // A tolerance of 0.01 point absorbs small conversion differences, yet still tells the exact
    // 595.276 from a PPD's rounded 595.
    EXPECT_NEAR(s.page.width, c.width, 0.01);
    EXPECT_NEAR(s.page.length, c.length, 0.01);
    EXPECT_DOUBLE_EQ(s.page.printable.right, s.page.width) << "the whole page is printable";
    EXPECT_DOUBLE_EQ(s.printer_dpi, 300);
  }
  // Checked apart from the loop because the table has no column for notes: its bogus row alone
  // would not show that the fallback to Letter is reported.
  EXPECT_EQ(read_settings("media=bogus", nullptr).notes.size(), 1u);
}

TEST(ReadSettings, SizingPositionDpiAndInversion) {
  struct Case {
    const char* options;
    Scaling scaling;
    double percent;
    Position position;
    std::size_t notes;
  };
  // Rows with two options fix the precedence: a percentage (scaling or natural-scaling) outweighs
  // print-scaling and fit-to-page, and print-scaling outweighs fit-to-page. The percent stays 100
  // unless a percentage option was accepted. An unknown word or a non-number leaves the default
  // and one note, while auto and auto-fit are both known words for the default and leave none.
  const Case kCases[] = {
      {"", Scaling::kAutoFit, 100, Position::kCenter, 0},
      {"fit-to-page", Scaling::kFit, 100, Position::kCenter, 0},
      {"fit-to-page=false", Scaling::kAutoFit, 100, Position::kCenter, 0},
      {"print-scaling=none", Scaling::kNone, 100, Position::kCenter, 0},
      {"print-scaling=fit", Scaling::kFit, 100, Position::kCenter, 0},
      {"print-scaling=fill fit-to-page", Scaling::kFill, 100, Position::kCenter, 0},
      {"print-scaling=auto", Scaling::kAutoFit, 100, Position::kCenter, 0},
      {"print-scaling=auto-fit", Scaling::kAutoFit, 100, Position::kCenter, 0},
      {"print-scaling=stretch", Scaling::kAutoFit, 100, Position::kCenter, 1},
      {"scaling=50 print-scaling=none", Scaling::kAreaPercent, 50, Position::kCenter, 0},
      {"natural-scaling=150 fit-to-page", Scaling::kNaturalPercent, 150, Position::kCenter, 0},
      {"scaling=abc", Scaling::kAutoFit, 100, Position::kCenter, 1},
      {"position=top-left", Scaling::kAutoFit, 100, Position::kTopLeft, 0},
      {"position=bottom-right scaling=80", Scaling::kAreaPercent, 80, Position::kBottomRight, 0},
      {"position=middle", Scaling::kAutoFit, 100, Position::kCenter, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const PrintSettings s = read_settings(c.options, kPpd.c_str());
    EXPECT_EQ(s.sizing.scaling, c.scaling);
    EXPECT_DOUBLE_EQ(s.sizing.percent, c.percent);
    EXPECT_EQ(s.sizing.position, c.position);
    EXPECT_EQ(s.notes.size(), c.notes);
  }
  EXPECT_DOUBLE_EQ(read_settings("ppi=150", nullptr).ppi, 150);
  // A ppi of 0 means that the job gave none. It is therefore not a value a job may ask for, and
  // ppi=0 is rejected with a note in the range test below.
  EXPECT_DOUBLE_EQ(read_settings("", nullptr).ppi, 0);
  EXPECT_TRUE(read_settings("monops-invert", nullptr).invert);
  EXPECT_TRUE(read_settings("monops-invert=true", nullptr).invert);
  // libcups parses a bare name as name=true and a name with a leading "no" as name=false, so this
  // is the same request as monops-invert=false.
  EXPECT_FALSE(read_settings("nomonops-invert", nullptr).invert);
  EXPECT_FALSE(read_settings("monops-invert=false", nullptr).invert);
  EXPECT_FALSE(read_settings("", nullptr).invert);
}

// As pstops reads them, since on a PostScript queue it turns the page after the filter.
TEST(ReadSettings, OrientationAsPstopsReadsIt) {
  // The test printer's LandscapeOrientation is Plus90; without it a PPD's landscape is -90.
  test::TempDir dir;
  std::string minus90 = test::read_file(kPpd);
  // The 30 characters are the whole line with its newline. If the line is not there, find returns
  // npos and erase throws, so the test cannot go on with an unchanged PPD.
  minus90.erase(minus90.find("*LandscapeOrientation: Plus90\n"), 30);
  ASSERT_EQ(minus90.find("LandscapeOrientation"), std::string::npos);
  test::write_file(dir / "minus90.ppd", minus90);
  // Kept in a named string because the table below stores its c_str(), which must stay valid until
  // the loop ends.
  const std::string minus90_ppd = dir / "minus90.ppd";

  struct Case {
    const char* options;
    const char* ppd;
    Orientation orientation;
    std::size_t notes;
  };
  // The plain landscape option turns the way the PPD says, and as -90 (reverse landscape) when
  // there is no PPD. orientation-requested names its direction itself, so 4 is landscape with
  // either PPD. Value 7 is accepted as portrait without a note, 8 is past the range and gets one,
  // and 4.7 is read as 4.
  const Case kCases[] = {
      {"", kPpd.c_str(), Orientation::kPortrait, 0},
      {"landscape", kPpd.c_str(), Orientation::kLandscape, 0},
      {"landscape", minus90_ppd.c_str(), Orientation::kReverseLandscape, 0},
      {"landscape", nullptr, Orientation::kReverseLandscape, 0},
      {"landscape=yes", kPpd.c_str(), Orientation::kLandscape, 0},
      {"landscape=False", kPpd.c_str(), Orientation::kPortrait, 0},
      {"landscape=off", kPpd.c_str(), Orientation::kPortrait, 0},
      {"nolandscape", kPpd.c_str(), Orientation::kPortrait, 0},
      // landscape outweighs orientation-requested, even when it says no.
      {"landscape orientation-requested=6", kPpd.c_str(), Orientation::kLandscape, 0},
      {"landscape=no orientation-requested=4", kPpd.c_str(), Orientation::kPortrait, 0},
      {"orientation-requested=3", kPpd.c_str(), Orientation::kPortrait, 0},
      {"orientation-requested=4", kPpd.c_str(), Orientation::kLandscape, 0},
      {"orientation-requested=4", minus90_ppd.c_str(), Orientation::kLandscape, 0},
      {"orientation-requested=5", kPpd.c_str(), Orientation::kReverseLandscape, 0},
      {"orientation-requested=6", nullptr, Orientation::kReversePortrait, 0},
      {"orientation-requested=7", kPpd.c_str(), Orientation::kPortrait, 0},
      {"orientation-requested=4.7", kPpd.c_str(), Orientation::kLandscape, 0},
      {"orientation-requested=8", kPpd.c_str(), Orientation::kPortrait, 1},
      {"orientation-requested=landscape", kPpd.c_str(), Orientation::kPortrait, 1},
  };
  for (const Case& c : kCases) {
    // The PPD is part of the trace because the same options stand in several rows with different
    // PPDs.
    SCOPED_TRACE(std::string(c.options) +
                 (c.ppd ? std::string(" with ") + c.ppd : " without a PPD"));
    const PrintSettings s = read_settings(c.options, c.ppd);
    EXPECT_EQ(s.orientation, c.orientation);
    EXPECT_EQ(s.notes.size(), c.notes);
  }
}

// Numbers as any IPP client can send them: each one outside its range (or not finite) is one
// note, and the default stands in its place.
TEST(ReadSettings, NumbersOutsideTheirRangesGiveTheDefault) {
  struct Case {
    const char* options;
    Scaling scaling;
    double percent, ppi, width, length;
    std::size_t notes;
  };
  // Both ends of each range are tried with a neighbour outside: 800 passes and 801 fails, 1 passes
  // and 0.5 fails, 9600 passes and 9601 fails. Tiny values such as 1e-310 are positive, so a mere
  // test for more than zero would let them through. A rejected percentage counts as not given:
  // natural-scaling=-inf with fit-to-page ends as kFit. One bad side discards the whole page, so
  // Custom.71x300 gives Letter, not 612 x 300. Custom.4x6in is 4 * 72 = 288 by 6 * 72 = 432
  // points.
  const Case kCases[] = {
      {"scaling=1e60", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=inf", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=1e20", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=nan", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=0", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=0.5", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=-50", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=801", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"scaling=800", Scaling::kAreaPercent, 800, 0, 612, 792, 0},
      {"scaling=1", Scaling::kAreaPercent, 1, 0, 612, 792, 0},
      {"natural-scaling=1e300", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"natural-scaling=1e-300", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"natural-scaling=-inf fit-to-page", Scaling::kFit, 100, 0, 612, 792, 1},
      {"ppi=inf", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"ppi=1e300", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"ppi=1e-310", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"ppi=0", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"ppi=9601", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"ppi=9600", Scaling::kAutoFit, 100, 9600, 612, 792, 0},
      {"ppi=1", Scaling::kAutoFit, 100, 1, 612, 792, 0},
      {"PageSize=Custom.0x0", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"PageSize=Custom.71x300", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"PageSize=Custom.300x14401", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"media=custom_huge_100000x100000mm", Scaling::kAutoFit, 100, 0, 612, 792, 1},
      {"PageSize=Custom.72x14400", Scaling::kAutoFit, 100, 0, 72, 14400, 0},
      {"PageSize=Custom.4x6in", Scaling::kAutoFit, 100, 0, 288, 432, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    // Read without a PPD, so that the values and notes can come only from the options.
    const PrintSettings s = read_settings(c.options, nullptr);
    EXPECT_EQ(s.sizing.scaling, c.scaling);
    EXPECT_DOUBLE_EQ(s.sizing.percent, c.percent);
    EXPECT_DOUBLE_EQ(s.ppi, c.ppi);
    EXPECT_NEAR(s.page.width, c.width, 1e-9);
    EXPECT_NEAR(s.page.length, c.length, 1e-9);
    EXPECT_EQ(s.notes.size(), c.notes);
  }
  // The note repeats the value as the job wrote it, not as a parsed number. Here at(0) throws when
  // there is no note, which fails the test instead of reading past the end.
  EXPECT_EQ(read_settings("scaling=1e60", nullptr).notes.at(0),
            "scaling=1e60 is not a percentage from 1 to 800");
  EXPECT_EQ(read_settings("ppi=inf", nullptr).notes.at(0),
            "ppi=inf is not a resolution from 1 to 9600 dpi");
  EXPECT_EQ(read_settings("PageSize=Custom.0x0", nullptr).notes.at(0),
            "PageSize=Custom.0x0 is not a page from 72 to 14400 points a side; Letter is used");
}

// The test PPD with one of its lines replaced (or, with an empty `with`, cut off there).
std::string ppd_with(const test::TempDir& dir, std::string_view line, std::string_view with) {
  std::string text = test::read_file(kPpd);
  // This finds the first occurrence anywhere in the text, so the start of a line is enough, but it
  // must be distinctive enough not to match earlier.
  const std::size_t at = text.find(line);
  // Without this throw a mistyped line would leave the PPD unchanged, and a case could pass
  // without testing anything.
  if (at == std::string::npos) throw std::runtime_error("no such line in the PPD");
  if (with.empty()) {
    text.resize(at);
  } else {
    // The newline is not part of what is replaced, so the replacement must not bring its own. On a
    // last line without a newline the count runs past the end, and replace stops at the end of the
    // text.
    text.replace(at, text.find('\n', at) - at, with);
  }
  // The name is fixed, so a second call with the same folder overwrites the first PPD. Tests that
  // need two at once use two folders.
  const std::string path = dir / "printer.ppd";
  test::write_file(path, text);
  return path;
}

// A PPD whose page cannot be used gives Letter, one whose imageable area cannot, the whole
// page; either with one note. Never a page that prints nothing.
TEST(ReadSettings, UnusablePagesOfAPpd) {
  struct Case {
    const char* name;
    const char* line;  // the line replaced
    const char* with;  // empty: the PPD ends before the line
    const char* options;
    Page want;
    std::size_t notes;
  };
  const char* kArea = "*ImageableArea Letter/US Letter:";
  const char* kPaper = "*PaperDimension Letter/US Letter:";
  // The expected page of each row below, so the note count is what tells a repaired page from one
  // that was accepted.
  const Page kWholeLetter{612, 792, {0, 0, 612, 792}};
  // An area that passes the paper's edge by less than a point (-0.4, 612.3, 792.9) is taken as
  // rounding and clipped to the page without a note; one far outside is dropped with a note. The
  // narrow area is 53.9 - 18 = 35.9 points wide, just under the 36 points of half an inch. The
  // last two rows end the file early, as a truncated PPD would.
  const Case kCases[] = {
      {"area_zero", kArea, "*ImageableArea Letter/US Letter: \"0 0 0 0\"", "", kWholeLetter, 1},
      {"area_inverted", kArea, "*ImageableArea Letter/US Letter: \"594 774 18 18\"", "",
       kWholeLetter, 1},
      {"area_beyond", kArea, "*ImageableArea Letter/US Letter: \"-100 -100 1000 1000\"", "",
       kWholeLetter, 1},
      {"area_nan", kArea, "*ImageableArea Letter/US Letter: \"nan nan nan nan\"", "", kWholeLetter,
       1},
      {"area_rounded_past_the_page", kArea,
       "*ImageableArea Letter/US Letter: \"-0.4 0 612.3 792.9\"", "", kWholeLetter, 0},
      {"area_narrower_than_half_an_inch", kArea,
       "*ImageableArea Letter/US Letter: \"18 18 53.9 774\"", "", kWholeLetter, 1},
      {"area_missing", kArea, "*% no area", "", kWholeLetter, 1},
      {"paper_zero", kPaper, "*PaperDimension Letter/US Letter: \"0 0\"", "", kWholeLetter, 1},
      {"paper_huge", kPaper, "*PaperDimension Letter/US Letter: \"1e300 1e300\"", "", kWholeLetter,
       1},
      {"paper_nan", kPaper, "*PaperDimension Letter/US Letter: \"nan 792\"", "", kWholeLetter, 1},
      {"cut_before_the_sizes", "*DefaultImageableArea", "", "", kWholeLetter, 1},
      {"cut_after_the_page_sizes", "*OpenUI *PageRegion", "", "", kWholeLetter, 1},
  };
  for (const Case& c : kCases) {
    // The rows are traced by name because their options are all empty.
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = ppd_with(dir, c.line, c.with);
    const PrintSettings s = read_settings(c.options, path.c_str());
    EXPECT_DOUBLE_EQ(s.page.width, c.want.width);
    EXPECT_DOUBLE_EQ(s.page.length, c.want.length);
    EXPECT_DOUBLE_EQ(s.page.printable.left, c.want.printable.left);
    EXPECT_DOUBLE_EQ(s.page.printable.bottom, c.want.printable.bottom);
    EXPECT_DOUBLE_EQ(s.page.printable.right, c.want.printable.right);
    EXPECT_DOUBLE_EQ(s.page.printable.top, c.want.printable.top);
    EXPECT_EQ(s.notes.size(), c.notes);
    // The note must blame the PPD, since the job gave no option that could be at fault.
    for (const std::string& note : s.notes) EXPECT_TRUE(note.starts_with("the PPD")) << note;
  }

  // The resolution: out of range is the default 300 dpi.
  for (const char* resolution : {"0dpi", "1e300dpi", "infdpi", "9601dpi"}) {
    SCOPED_TRACE(resolution);
    test::TempDir dir;
    // The joined string is a temporary, but it lives until the end of this statement, so the
    // string_view that ppd_with receives stays valid during the call.
    const std::string path =
        ppd_with(dir, "*DefaultResolution:", std::string("*DefaultResolution: ") + resolution);
    const PrintSettings s = read_settings("", path.c_str());
    EXPECT_DOUBLE_EQ(s.printer_dpi, 300);
    EXPECT_EQ(s.notes.size(), 1u);
  }
}

// Compressed image data unless the PPD says Level 1; the job's monops-compress decides either
// way, and a value that is neither yes nor no leaves the PPD's choice with a note.
TEST(ReadSettings, CompressionByLanguageLevelAndOption) {
  // Two folders, because ppd_with gives its file the same name each time.
  test::TempDir dir1, dir2;
  const std::string level1 = ppd_with(dir1, "*LanguageLevel:", "*LanguageLevel: \"1\"");
  const std::string level2 = ppd_with(dir2, "*LanguageLevel:", "*LanguageLevel: \"2\"");
  struct Case {
    const char* options;
    const char* ppd;
    bool compress;
    std::size_t notes;
  };
  // The two rows with maybe differ only in the PPD and expect opposite results: the fallback is
  // the PPD's choice, not a fixed default. With no PPD the data are compressed.
  const Case kCases[] = {
      {"", nullptr, true, 0},
      {"", kPpd.c_str(), true, 0},  // Level 3
      {"", level2.c_str(), true, 0},
      {"", level1.c_str(), false, 0},
      {"monops-compress=yes", level1.c_str(), true, 0},
      {"monops-compress", level1.c_str(), true, 0},
      {"monops-compress=no", nullptr, false, 0},
      {"monops-compress=off", kPpd.c_str(), false, 0},
      {"monops-compress=false", kPpd.c_str(), false, 0},
      {"monops-compress=maybe", level1.c_str(), false, 1},
      {"monops-compress=maybe", kPpd.c_str(), true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.options) + (c.ppd ? std::string(" with ") + c.ppd : ""));
    const PrintSettings s = read_settings(c.options, c.ppd);
    EXPECT_EQ(s.compress, c.compress);
    // An ASSERT, because notes[0] is read next and must exist when a note is expected. A failure
    // here ends the whole test, so later rows do not run.
    ASSERT_EQ(s.notes.size(), c.notes);
    if (c.notes != 0) {
      EXPECT_EQ(s.notes[0], "monops-compress=maybe is neither yes nor no");
    }
  }
}

// Every yes-or-no option, read alike whatever the case of its value: given alone, yes, true or
// on; no, false or off; any other value is one note naming the option and its value, and
// leaves the default (landscape turns the page then, as pstops does after the filter).
TEST(ReadSettings, YesOrNoOptionsReadAlike) {
  test::TempDir dir;
  const std::string level1 = ppd_with(dir, "*LanguageLevel:", "*LanguageLevel: \"1\"");
  // The notes are held as full texts, not as a count, so the comparison also checks their wording
  // and order.
  struct Case {
    const char* options;
    const char* ppd;
    bool invert, compress;
    Scaling scaling;
    Orientation orientation;
    std::vector<std::string> notes;
  };
  constexpr auto kAuto = Scaling::kAutoFit, kFit = Scaling::kFit;
  // kTurned is landscape as the test PPD defines it, Plus90; with a PPD lacking that line, the
  // landscape rows would expect reverse landscape.
  constexpr auto kUp = Orientation::kPortrait, kTurned = Orientation::kLandscape;
  const char* ppd = kPpd.c_str();
  // The values are matched as words, so 1 is not a yes. Garbage for monops-compress with the Level
  // 1 PPD stays uncompressed. Garbage for landscape still turns the page and still outweighs
  // orientation-requested. In the last row the notes come in the order the settings are read
  // (fit-to-page, invert, compress), not in the order the job gave the options, so reordering the
  // reads breaks it.
  const Case kCases[] = {
      {"", ppd, false, true, kAuto, kUp, {}},
      {"monops-invert", ppd, true, true, kAuto, kUp, {}},
      {"monops-invert=YES", ppd, true, true, kAuto, kUp, {}},
      {"monops-invert=On", ppd, true, true, kAuto, kUp, {}},
      {"monops-invert=TRUE", ppd, true, true, kAuto, kUp, {}},
      {"monops-invert=No", ppd, false, true, kAuto, kUp, {}},
      {"monops-invert=garbage", ppd, false, true, kAuto, kUp,
       {"monops-invert=garbage is neither yes nor no"}},
      {"monops-invert=1", ppd, false, true, kAuto, kUp, {"monops-invert=1 is neither yes nor no"}},
      {"monops-compress=Off", ppd, false, false, kAuto, kUp, {}},
      {"monops-compress=YES", level1.c_str(), false, true, kAuto, kUp, {}},
      {"monops-compress=garbage", level1.c_str(), false, false, kAuto, kUp,
       {"monops-compress=garbage is neither yes nor no"}},
      {"fit-to-page=True", ppd, false, true, kFit, kUp, {}},
      {"fit-to-page=OFF", ppd, false, true, kAuto, kUp, {}},
      {"nofit-to-page", ppd, false, true, kAuto, kUp, {}},
      {"fit-to-page=garbage", ppd, false, true, kAuto, kUp,
       {"fit-to-page=garbage is neither yes nor no"}},
      {"landscape=ON", ppd, false, true, kAuto, kTurned, {}},
      {"landscape=garbage", ppd, false, true, kAuto, kTurned,
       {"landscape=garbage is neither yes nor no"}},
      {"landscape=garbage orientation-requested=6", ppd, false, true, kAuto, kTurned,
       {"landscape=garbage is neither yes nor no"}},
      {"monops-invert=maybe monops-compress=perhaps fit-to-page=sometimes", ppd, false, true, kAuto,
       kUp,
       {"fit-to-page=sometimes is neither yes nor no", "monops-invert=maybe is neither yes nor no",
        "monops-compress=perhaps is neither yes nor no"}},
  };
  for (const Case& c : kCases) {
    // Every row here has a PPD, so c.ppd is appended without a null check; a row with nullptr
    // would need the check that the compression test makes.
    SCOPED_TRACE(std::string(c.options) + " with " + c.ppd);
    const PrintSettings s = read_settings(c.options, c.ppd);
    EXPECT_EQ(s.invert, c.invert);
    EXPECT_EQ(s.compress, c.compress);
    EXPECT_EQ(s.sizing.scaling, c.scaling);
    EXPECT_EQ(s.orientation, c.orientation);
    EXPECT_EQ(s.notes, c.notes);
  }
}

}  // namespace
}  // namespace monops::filter
