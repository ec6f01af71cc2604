/*
 * Feeds argument lists to scan_arguments and checks both things that come back: the ScanResult,
 * which holds the action, names and metadata, and the OptionRecord it fills in place. The scan()
 * helper gives each call a fresh record, so no case depends on an earlier one. Where stray writes
 * matter, whole records are compared instead of single fields. The remaining tests cover the usage
 * text and the pure name functions, which cut or complete program, prolog and input names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/files.hpp"
#include "cli/options.hpp"

namespace monops::cli {
namespace {

using Action = ScanResult::Action;

struct Scanned {
  ScanResult result;
  OptionRecord options;
};

// The record starts at its defaults and is changed through the reference, while the result is
// returned. The vector holds views only, so the characters must outlive the call.
Scanned scan(std::vector<std::string_view> args) {
  Scanned s;
  s.result = scan_arguments(args, s.options);
  return s;
}

TEST(ScanArguments, DefaultsAndNoArguments) {
  const OptionRecord defaults;
  EXPECT_EQ(defaults.scx, 100);
  EXPECT_EQ(defaults.scy, 100);
  EXPECT_EQ(defaults.scg, 100);
  EXPECT_EQ(defaults.res, 300);
  // The OR is 0 only if all five fields are 0, so one check covers them.
  EXPECT_EQ(defaults.x | defaults.y | defaults.auto_scale | defaults.invert | defaults.report, 0);
  EXPECT_EQ(scan({}).result.action, Action::kUsage);
}

TEST(ScanArguments, EveryValueOptionInBothCasesAndIntroducers) {
  struct Case {
    std::string_view arg;
    // A pointer to member lets one loop body read and set whichever field the letter stands for.
    std::int16_t OptionRecord::*field;
  };
  const Case kCases[] = {
      {"-s", &OptionRecord::scg}, {"-w", &OptionRecord::scx}, {"-h", &OptionRecord::scy},
      {"-x", &OptionRecord::x},   {"-y", &OptionRecord::y},   {"-r", &OptionRecord::res},
  };
  for (const Case& c : kCases) {
    for (const char intro : {'-', '/'}) {
      for (const bool upper : {false, true}) {
        // Braces make a string of the two characters; parentheses would take the first as a repeat
        // count. With '/' and 'S' the argument becomes "/S-123", and the value read is -123.
        std::string arg{intro, static_cast<char>(upper ? std::toupper(c.arg[1]) : c.arg[1])};
        arg += "-123";
        SCOPED_TRACE(arg);
        const Scanned s = scan({arg, "file"});
        EXPECT_EQ(s.result.action, Action::kRun);
        EXPECT_EQ(s.options.*c.field, -123);
        // Defaults with a single field changed: comparing whole records also catches a letter that
        // writes into a second field.
        OptionRecord expected;
        expected.*c.field = -123;
        EXPECT_EQ(s.options, expected) << "another field changed";
      }
    }
  }
}

TEST(ScanArguments, TogglesFlipAndReportOnlySets) {
  EXPECT_EQ(scan({"-i", "f"}).options.invert, 1);
  EXPECT_EQ(scan({"-i", "-I", "f"}).options.invert, 0);
  EXPECT_EQ(scan({"-invert", "f"}).options.invert, 1);
  // Both spellings reach the same toggle: 0 to 1 with "-a", back to 0 with "/A".
  EXPECT_EQ(scan({"-a", "/A", "f"}).options.auto_scale, 0);
  EXPECT_EQ(scan({"-a", "-a", "-a", "f"}).options.auto_scale, 1);
  EXPECT_EQ(scan({"-d", "-D", "-dump", "f"}).options.report, 1);
}

TEST(ScanArguments, LaterValuesAndNamesWin) {
  const Scanned s = scan({"-x5", "first", "-x7", "-ofirst.ps", "second", "-osecond.ps"});
  EXPECT_EQ(s.options.x, 7);
  EXPECT_EQ(s.result.input_name, "second");
  EXPECT_EQ(s.result.output, "second.ps");
}

TEST(ScanArguments, ValueTextStartsAtTheThirdCharacter) {
  // Nothing follows the letter, so x is 0 and "5" is taken as the file name, not as the value.
  const Scanned s = scan({"-x", "5"});
  EXPECT_EQ(s.options.x, 0);
  EXPECT_EQ(s.result.input_name, "5");
  // Read as -h with the text "elp", which has no number in it: scy goes from 100 to 0.
  EXPECT_EQ(scan({"-help", "f"}).options.scy, 0);
  EXPECT_EQ(scan({"-o", "f"}).result.output, "");
}

TEST(ScanArguments, EmptyArgumentIsAFileName) {
  // An empty argument has no introducer, so it replaces "name". The action tells it from a missing
  // name, which gives kNoInput.
  const Scanned s = scan({"name", ""});
  EXPECT_EQ(s.result.action, Action::kRun);
  EXPECT_EQ(s.result.input_name, "");
}

TEST(ScanArguments, UnknownOptionsStopTheScan) {
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string_view unknown;
  };
  // The first argument that stops the scan decides: "-z" before "-?" is unknown, the reverse is
  // usage. A leading slash always introduces an option, so an absolute path is reported whole as
  // unknown.
  const Case kCases[] = {
      {{"-q", "f"}, Action::kUnknownOption, "-q"},
      {{"-", "f"}, Action::kUnknownOption, "-"},
      {{"/", "f"}, Action::kUnknownOption, "/"},
      {{"/usr/x.pcx"}, Action::kUnknownOption, "/usr/x.pcx"},
      {{"-\xe9", "f"}, Action::kUnknownOption, "-\xe9"},
      {{"-z", "-?"}, Action::kUnknownOption, "-z"},
      {{"-?", "-z"}, Action::kUsage, ""},
      {{"-?junk", "f"}, Action::kUsage, ""},
      {{"-d"}, Action::kNoInput, ""},
      {{"-x5", "-ofile"}, Action::kNoInput, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.front());
    const Scanned s = scan(c.args);
    EXPECT_EQ(s.result.action, c.action);
    EXPECT_EQ(s.result.unknown, c.unknown);
  }
}

// "--" ends the options; "-" after it is standard input; "--help" and "--version" stop the
// scan where they stand. Every other argument beginning "--" is still an unknown option.
TEST(ScanArguments, EndOfOptionsStandardInputHelpAndVersion) {
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string_view input_name;
    bool standard_input;
    std::int16_t x;  // the record: options before "--" apply, none after
  };
  // The last name wins together with its flag: "later" after "-" clears standard_input again.
  // Options read before a stop stay applied, as x = 9 before "--help" shows.
  const Case kCases[] = {
      {{"-x72", "--", "/home/me/scan.pcx"}, Action::kRun, "/home/me/scan.pcx", false, 72},
      {{"--", "-x5", "-?"}, Action::kRun, "-?", false, 0},
      {{"--", "-"}, Action::kRun, "-", true, 0},
      {{"-d", "--", "-", "later"}, Action::kRun, "later", false, 0},
      {{"first", "--", "-"}, Action::kRun, "-", true, 0},
      {{"--", "--"}, Action::kRun, "--", false, 0},
      {{"--", ""}, Action::kRun, "", false, 0},
      {{"-"}, Action::kUnknownOption, "", false, 0},
      {{"--"}, Action::kNoInput, "", false, 0},
      {{"-x9", "--help", "-q"}, Action::kHelp, "", false, 9},
      {{"f", "--version", "-z"}, Action::kVersion, "f", false, 0},
      {{"--", "--help"}, Action::kRun, "--help", false, 0},
      {{"--helpme", "f"}, Action::kUnknownOption, "", false, 0},
      {{"--HELP", "f"}, Action::kUnknownOption, "", false, 0},
      {{"-q", "--help"}, Action::kUnknownOption, "", false, 0},
  };
  for (const Case& c : kCases) {
    std::string trace;
    for (const std::string_view a : c.args) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const Scanned s = scan(c.args);
    EXPECT_EQ(s.result.action, c.action);
    EXPECT_EQ(s.result.input_name, c.input_name);
    EXPECT_EQ(s.result.standard_input, c.standard_input);
    OptionRecord want;
    want.x = c.x;
    // Copied from the scan because some rows pass -d and the table has no column for it; report is
    // therefore not checked here.
    want.report = s.options.report;
    EXPECT_EQ(s.options, want);
  }
  EXPECT_EQ(scan({"--helpme"}).result.unknown, "--helpme");
}

// The document's metadata: "--NAME=TEXT", the text as it stands (an "=" in it too, or
// nothing), the last of each; "--pdfa" a PDF document as well. Without "=", or after "--",
// none of them.
TEST(ScanArguments, MetadataOptions) {
  // The text begins after the first "=", so "--author=b=c" gives "b=c".
  const Scanned s = scan({"--title=a", "--author=b=c", "--subject=", "--keywords=k k",
                          "--title=last", "f"});
  EXPECT_EQ(s.result.action, Action::kRun);
  EXPECT_EQ(s.result.title, "last");
  EXPECT_EQ(s.result.author, "b=c");
  EXPECT_EQ(s.result.subject, "");
  EXPECT_EQ(s.result.keywords, "k k");
  EXPECT_FALSE(s.result.pdf);
  EXPECT_FALSE(s.result.pdfa);
  // A title never given is nullopt, which is distinct from one given as empty text.
  EXPECT_EQ(scan({"f"}).result.title, std::nullopt);

  const Scanned a = scan({"--pdfa", "f"});
  EXPECT_TRUE(a.result.pdfa);
  EXPECT_TRUE(a.result.pdf);
  // Names match exactly, case included: --title needs its "=", and --pdfa takes none.
  for (const std::string_view arg : {"--title", "--Title=x", "--pdfa=1", "--pdfA"}) {
    const Scanned u = scan({arg, "f"});
    EXPECT_EQ(u.result.action, Action::kUnknownOption) << arg;
    EXPECT_EQ(u.result.unknown, arg);
  }
  const Scanned ended = scan({"--", "--title=x"});
  EXPECT_EQ(ended.result.input_name, "--title=x");
  EXPECT_EQ(ended.result.title, std::nullopt);
}

TEST(ProgramName, DropsDirectoryAndDrive) {
  EXPECT_EQ(program_name("monops"), "monops");
  EXPECT_EQ(program_name("/usr/bin/monops"), "monops");
  EXPECT_EQ(program_name("C:\\TOOLS\\MONOPS.EXE"), "MONOPS.EXE");
  EXPECT_EQ(program_name("A:MONOPS"), "MONOPS");
  // The cut comes after the last separator of any kind, here the colon; dots play no part.
  EXPECT_EQ(program_name("dir/sub\\x:mono.ps.exe"), "mono.ps.exe");
  EXPECT_EQ(program_name("trailing/"), "");
}

TEST(Usage, EighteenLinesNamingTheProgram) {
  std::size_t lines = 0;
  // Each comparison adds 0 or 1. As the text must also end in a line feed, the count equals the
  // number of lines.
  for (const char c : kUsage) lines += c == '\n';
  EXPECT_EQ(lines, 18u);
  EXPECT_TRUE(kUsage.starts_with("monops"));
  EXPECT_TRUE(kUsage.ends_with("   MONOPS.PS must be in the same directory as MONOPS.EXE.\n"));
}

}  // namespace
}  // namespace monops::cli

namespace monops::cli {
namespace {

TEST(FileNames, PrologCutAtTheFirstDotAndInputCompletedWithoutOne) {
  EXPECT_EQ(prolog_name("monops"), "monops.ps");
  EXPECT_EQ(prolog_name("monops.exe"), "monops.ps");
  // Cutting at the last dot would give "mono.ps.ps" instead.
  EXPECT_EQ(prolog_name("mono.ps.exe"), "mono.ps");
  EXPECT_EQ(prolog_name(""), ".ps");
  EXPECT_EQ(complete_input_name("picture"), "picture.pcx");
  EXPECT_EQ(complete_input_name("picture."), "picture.");
  // A dot anywhere counts, even in the directory part, so no extension is added.
  EXPECT_EQ(complete_input_name("../scans/page"), "../scans/page");
  EXPECT_EQ(complete_input_name(""), ".pcx");
}

}  // namespace
}  // namespace monops::cli
