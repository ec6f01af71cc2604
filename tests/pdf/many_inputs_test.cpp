// Several inputs into one document with --pdf: every page of every input in the order given,
// standard input among them; a failing input ends the document there, valid; the output named
// by -o, --output or MONOPS.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dcx_builder.hpp"
#include "files.hpp"
#include "pcx_builder.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"
#include "process.hpp"

namespace monops::test {
namespace {

struct Folder {
  TempDir dir;
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dir / name, bytes);
  }
  RunResult run(RunOptions o) const {
    if (o.cwd.empty()) o.cwd = dir.path();
    return run_monops(o);
  }
  RunResult run(const std::vector<std::string>& args) const { return run_monops(args, dir.path()); }
};

// The width of each page's image, which names the page here (numbered_page).
std::vector<std::string> page_widths(const std::string& bytes) {
  std::string error;
  const auto doc = read_pdf(bytes, error);
  EXPECT_TRUE(doc) << error;
  std::vector<std::string> widths;
  if (!doc) return widths;
  for (std::size_t i = 0; i < doc->pages.size(); ++i) {
    const PdfObject* image = pdf_test::page_image(*doc, i);
    widths.push_back(image ? dict_value(image->value, "Width").value_or("?") : "none");
  }
  return widths;
}

void expect_qpdf_clean(const Folder& f, const std::string& bytes) {
  if (std::system("qpdf --version >/dev/null 2>&1") != 0) return;
  write_file(f.dir / "check.pdf", bytes);
  const std::string command = "qpdf --check '" + (f.dir / "check.pdf") + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "qpdf finds fault";
}

std::string title_of(const std::string& bytes) {
  std::string error;
  const auto doc = read_pdf(bytes, error);
  if (!doc) return error;
  const auto ref = reference_to(dict_value(doc->trailer, "Info").value_or(""));
  return ref ? dict_value(doc->objects.at(*ref).value, "Title").value_or("") : "";
}

TEST(ManyInputs, EveryPageInTheOrderGiven) {
  Folder f;
  f.put("a.pcx", numbered_page(20));
  f.put("b.dcx", dcx_file({numbered_page(30), numbered_page(31), numbered_page(32)}));
  f.put("c.pcx", numbered_page(40));
  const std::string piped = dcx_file({numbered_page(50), numbered_page(51)});
  RunOptions o;
  o.args = {"--pdf", "a", "b.dcx", "--", "-", "c.pcx"};
  o.stdin_data = piped;
  const RunResult r = f.run(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(page_widths(r.out),
            (std::vector<std::string>{"20", "30", "31", "32", "50", "51", "40"}));
  EXPECT_EQ(title_of(r.out), "(a.pcx)") << "the first input names the document";
  expect_qpdf_clean(f, r.out);
  // The same bytes again, and into a named file.
  EXPECT_TRUE(f.run(o).out == r.out);
  o.args.insert(o.args.begin(), "--output=all.pdf");
  ASSERT_EQ(f.run(o).status, 0);
  EXPECT_TRUE(read_file(f.dir / "all.pdf") == r.out);

  // One input: the document is the one it always was.
  const RunResult one = f.run({"--pdf", "b.dcx"});
  EXPECT_EQ(page_widths(one.out), (std::vector<std::string>{"30", "31", "32"}));

  // Without --pdf the last name is the input, as ever; so for a report.
  const RunResult job = f.run({"a", "c"});
  ASSERT_EQ(job.status, 0) << job.err;
  EXPECT_TRUE(job.out == f.run({"c"}).out);
  const RunResult report = f.run({"--pdf", "-d", "a", "c"});
  EXPECT_EQ(report.out, f.run({"-d", "c"}).out);
}

// Each input that fails, second of three: the message names it and where the document stops;
// the pages before it stay, the document valid; nothing after it is read.
TEST(ManyInputs, AFailingInputEndsTheDocumentThere) {
  const std::string first = numbered_page(20);
  std::string colour = numbered_page(24);
  colour[65] = 3;
  const std::string cut = numbered_page(28).substr(0, 128 + 6);
  const struct {
    const char* what;
    std::string second;  // none: the file is missing
    std::string err;
    std::vector<std::string> widths;
  } cases[] = {
      {"missing", "", "Unable to open 'b.pcx' (input 2 of 3, the document ends at page 1).\r\n",
       {"20"}},
      {"no PCX", "A letter.\n",
       "Unable to read header for file 'b.pcx' (input 2 of 3, the document ends at page 1).\r\n",
       {"20"}},
      {"colour", colour,
       "Only able to read monochrome .PCX files (input 2 of 3, the document ends at page 1).\r\n",
       {"20"}},
      {"cut rows", cut,
       "Unable to read row 2 of 6 from 'b.pcx' (input 2 of 3, the document ends at page 2).\r\n",
       {"20", "28"}},
      {"second DCX page refused", dcx_file({numbered_page(30), colour, numbered_page(32)}),
       "Only able to read monochrome .PCX files (page 2 of 3; input 2 of 3, the document ends "
       "at page 2).\r\n",
       {"20", "30"}},
      {"DCX table cut", dcx_table({1000, 2000}, 2).substr(0, 9),
       "The page table of DCX file 'b.pcx' ends before its last entry (input 2 of 3, the "
       "document ends at page 1).\r\n",
       {"20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.put("a.pcx", first);
    if (!c.second.empty()) f.put("b.pcx", c.second);
    f.put("c.pcx", numbered_page(40));
    const RunResult r = f.run({"--pdf", "a", "b", "c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(page_widths(r.out), c.widths);
    expect_qpdf_clean(f, r.out);
  }
  // Refused first: nothing is written, and a named output is left as it was.
  Folder f;
  f.put("b.pcx", colour);
  f.put("c.pcx", numbered_page(40));
  f.put("keep.pdf", "yesterday");
  const RunResult r = f.run({"--pdf", "-okeep.pdf", "b", "c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Only able to read monochrome .PCX files (input 1 of 2, no page written).\r\n");
  EXPECT_EQ(read_file(f.dir / "keep.pdf"), "yesterday");
}

TEST(ManyInputs, StandardInputOnlyOnce) {
  Folder f;
  f.put("a.pcx", numbered_page(20));
  RunOptions o;
  o.args = {"--pdf", "-oout.pdf", "--", "-", "a.pcx", "-"};
  o.stdin_data = numbered_page(30);
  const RunResult r = f.run(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Standard input can be read only once: \"-\" is given twice\r\n");
  EXPECT_FALSE(file_exists(f.dir / "out.pdf"));
}

TEST(OutputOptions, LongFormsBesideO) {
  Folder f;
  f.put("a.pcx", numbered_page(20));
  const RunResult plain = f.run({"--pdf", "a"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> env;
    const char* file;  // where the document goes; "" standard output
  } cases[] = {
      {"--output FILE", {"--pdf", "--output", "x.pdf", "a"}, std::nullopt, "x.pdf"},
      {"--output=FILE", {"--pdf", "--output=y.pdf", "a"}, std::nullopt, "y.pdf"},
      {"over MONOPS", {"--pdf", "--output", "z.pdf", "a"}, "env.pdf", "z.pdf"},
      {"the last wins", {"--pdf", "--output=no.pdf", "-ow.pdf", "a"}, std::nullopt, "w.pdf"},
      {"- is standard output", {"--pdf", "--output", "-", "a"}, "env.pdf", ""},
      {"-o after -", {"--pdf", "--output=-", "-ov.pdf", "a"}, std::nullopt, "v.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o;
    o.args = c.args;
    o.monops_env = c.env;
    const RunResult r = f.run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    if (std::string_view(c.file).empty()) {
      EXPECT_TRUE(r.out == plain.out);
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(read_file(f.dir / c.file) == plain.out);
    }
  }
  EXPECT_FALSE(file_exists(f.dir / "env.pdf"));
  EXPECT_FALSE(file_exists(f.dir / "no.pdf"));

  // A long option without its value, or with one it does not take: the usage text, status 1.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } wrong[] = {
      {{"a", "--output"}, "Option --output needs a value\r\n"},
      {{"a", "--jobs=0"}, "Option --jobs=0 takes a number of threads, 1 to 1024\r\n"},
      {{"a", "--jobs", "x"}, "Option --jobs takes a number of threads, 1 to 1024\r\n"},
      {{"a", "--output-dir="}, "Option --output-dir= takes a folder's name\r\n"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.err);
    const RunResult r = f.run(w.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, w.err);
    EXPECT_FALSE(r.out.empty()) << "the usage text";
  }
}

}  // namespace
}  // namespace monops::test
