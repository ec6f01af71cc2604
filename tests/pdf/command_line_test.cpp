// `monops --pdf` run as a program: where the document goes, what it says of itself, the
// same bytes every time, and every way a run fails, each as the PostScript job fails.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bytes.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "monops/io/text_writer.hpp"
#include "pcx_builder.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"
#include "process.hpp"

namespace monops::test {
namespace {

using pdf_test::pcx_of;

// A scratch folder with a prolog, so that the job runs beside the document for comparison.
struct Folder {
  TempDir dir;
  Folder() { write_file(dir / "monops.ps", read_file(MONOPS_PROLOG_SOURCE)); }
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dir / name, bytes);
  }
  RunResult run(RunOptions o) const {
    if (o.cwd.empty()) o.cwd = dir.path();
    return run_monops(o);
  }
  RunResult run(const std::vector<std::string>& args) const { return run_monops(args, dir.path()); }
};

PdfDocument read_back(const std::string& bytes) {
  std::string error;
  const auto doc = read_pdf(bytes, error);
  EXPECT_TRUE(doc) << error;
  return doc.value_or(PdfDocument{});
}

std::string info_of(const PdfDocument& doc) {
  const auto ref = reference_to(dict_value(doc.trailer, "Info").value_or(""));
  return ref ? doc.objects.at(*ref).value : "";
}

TEST(PdfCommandLine, WhereTheDocumentGoes) {
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::text_like(200, 100)));
  const RunResult out = f.run({"--pdf", "page"});  // ".pcx" added, as for the job
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(read_back(out.out).pages.size(), 1u);
  ASSERT_TRUE(out.out.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n")) << "untranslated";

  const RunResult named = f.run({"--pdf", "-onamed.pdf", "page.pcx"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "");
  EXPECT_TRUE(read_file(f.dir / "named.pdf") == out.out);

  RunOptions env;
  env.args = {"--pdf", "page.pcx"};
  env.monops_env = "env.pdf";
  const RunResult by_env = f.run(env);
  ASSERT_EQ(by_env.status, 0) << by_env.err;
  EXPECT_TRUE(read_file(f.dir / "env.pdf") == out.out);

  // Standard input, "-" in the title; the same pages.
  RunOptions piped;
  piped.args = {"--pdf", "--", "-"};
  piped.stdin_data = read_file(f.dir / "page.pcx");
  const RunResult from_pipe = f.run(piped);
  ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(info_of(read_back(from_pipe.out)), "<< /Title (-) /Producer (monops 1.0.0) >>");

  // The same run, the same bytes.
  EXPECT_TRUE(f.run({"--pdf", "page"}).out == out.out);
}

TEST(PdfCommandLine, NeedsNoProlog) {
  // Started under another name, the program looks for other.ps, which is nowhere: the job
  // fails, the document needs none.
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::white_page(16, 16)));
  RunOptions job;
  job.args = {"page.pcx"};
  job.argv0 = "other";
  EXPECT_EQ(f.run(job).status, 1);
  RunOptions pdf = job;
  pdf.args = {"--pdf", "page.pcx"};
  const RunResult r = f.run(pdf);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_back(r.out).pages.size(), 1u);
}

TEST(PdfCommandLine, TitleAndDate) {
  Folder f;
  const std::string file = pcx_of(pdf_test::white_page(16, 16));
  const struct {
    std::string name;
    const char* title;
  } cases[] = {
      {"plain.pcx", "(plain.pcx)"},
      {"a (b) \\c.pcx", "(a \\(b\\) \\\\c.pcx)"},
      {"caf\xC3\xA9.pcx", "<FEFF00630061006600E9002E007000630078>"},
      {"line\nend.pcx", "<FEFF006C0069006E0065000A0065006E0064002E007000630078>"},
  };
  for (const auto& c : cases) {
    f.put(c.name, file);
    const RunResult r = f.run({"--pdf", c.name});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(info_of(read_back(r.out)),
              std::string("<< /Title ") + c.title + " /Producer (monops 1.0.0) >>");
  }
  // Only the file's own name, not its folder.
  std::filesystem::create_directory(f.dir / "sub");
  f.put("sub/in.pcx", file);
  EXPECT_EQ(info_of(read_back(f.run({"--pdf", "sub/in.pcx"}).out)),
            "<< /Title (in.pcx) /Producer (monops 1.0.0) >>");

  // SOURCE_DATE_EPOCH gives the date; anything but a count of seconds gives none.
  const struct {
    const char* value;
    const char* date;
  } dates[] = {
      {"1700000000", " /CreationDate (D:20231114221320Z)"},
      {"0", " /CreationDate (D:19700101000000Z)"},
      {"", ""},
      {"-5", ""},
      {"12x", ""},
      {"99999999999999999999", ""},
      {"253402300800", ""},  // past year 9999
  };
  for (const auto& d : dates) {
    RunOptions o;
    o.args = {"--pdf", "plain.pcx"};
    o.env = {{"SOURCE_DATE_EPOCH", d.value}};
    const RunResult r = f.run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(info_of(read_back(r.out)),
              std::string("<< /Title (plain.pcx) /Producer (monops 1.0.0)") + d.date + " >>")
        << d.value;
  }
}

// The metadata options: PDF text strings in the information dictionary, PDFDocEncoding where
// every character has a code, else UTF-16BE; an empty --title leaves the title out. A job
// has no use for them.
TEST(PdfCommandLine, MetadataOptions) {
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::white_page(16, 16)));
  const struct {
    std::vector<std::string> args;
    const char* entries;  // before /Producer
  } cases[] = {
      {{"--title=Fax 12"}, "/Title (Fax 12)"},
      {{"--title=caf\xC3\xA9 \xE2\x82\xAC"}, "/Title (caf\\351 \\240)"},
      {{"--title=\xE6\x97\xA5"}, "/Title <FEFF65E5>"},
      {{"--title="}, ""},
      {{"--author=A (B)", "--subject=s", "--keywords=k1, k2"},
       "/Title (page.pcx) /Author (A \\(B\\)) /Subject (s) /Keywords (k1, k2)"},
      {{"--keywords=a\tb"}, "/Title (page.pcx) /Keywords (a\\011b)"},
      {{"--author=x", "--author=y"}, "/Title (page.pcx) /Author (y)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("page.pcx");
    const RunResult r = f.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string entries = c.entries;
    EXPECT_EQ(info_of(read_back(r.out)),
              "<< " + entries + (entries.empty() ? "" : " ") + "/Producer (monops 1.0.0) >>")
        << c.args.front();
  }
  // A PostScript job: the same job without them.
  const RunResult job = f.run({"page.pcx"});
  ASSERT_EQ(job.status, 0) << job.err;
  EXPECT_TRUE(f.run({"--title=T", "--author=A", "page.pcx"}).out == job.out);
}

// A text that is no UTF-8, or with --pdfa one longer than a PDF/A string may be, is refused
// before anything is written.
TEST(PdfCommandLine, MetadataRefused) {
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::white_page(16, 16)));
  for (const char* option : {"--title", "--author", "--subject", "--keywords"}) {
    for (const char* bad : {"\xFF", "caf\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
      for (const char* mode : {"--pdf", "--pdfa"}) {
        const RunResult r = f.run({mode, std::string(option) + "=" + bad, "page.pcx"});
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("The text of ") + option + " is not UTF-8\r\n");
      }
    }
  }
  // What the string holds is counted: a byte a character in PDFDocEncoding, two a character
  // and two for the mark in UTF-16BE.
  std::string utf16_text;  // 16383 characters: 32768 bytes
  for (int i = 0; i < 16383; ++i) utf16_text += "\xE6\x97\xA5";
  const struct {
    std::string text;
    int status;
  } lengths[] = {{std::string(32767, 'a'), 0},
                 {std::string(32768, 'a'), 1},
                 {utf16_text.substr(3), 0},
                 {utf16_text, 1}};
  for (const auto& l : lengths) {
    const RunResult r = f.run({"--pdfa", "--subject=" + l.text, "page.pcx"});
    EXPECT_EQ(r.status, l.status) << l.text.size();
    if (l.status != 0) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "The text of --subject is longer than PDF/A allows (32767 bytes)\r\n");
    }
    // Without PDF/A, no such limit.
    EXPECT_EQ(f.run({"--pdf", "--subject=" + l.text, "page.pcx"}).status, 0);
  }
}

TEST(PdfCommandLine, ReportModeStillDescribes) {
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::white_page(16, 16)));
  const RunResult job = f.run({"-d", "page.pcx"});
  const RunResult pdf = f.run({"--pdf", "-d", "page.pcx"});
  EXPECT_EQ(pdf.status, job.status);
  EXPECT_EQ(pdf.out, job.out);
  EXPECT_NE(pdf.out.find("PCX"), std::string::npos);
}

// The file's pages, cut and refused in every way the job knows: the document's status and
// message are the job's; a refusal before the first row leaves no document; a failure after
// leaves a document of the pages so far.
TEST(PdfCommandLine, FailsAsTheJobDoes) {
  Folder f;
  const std::string good = pcx_of(pdf_test::text_like(120, 60));
  std::string colour = good;
  colour[65] = 3;  // three planes
  std::string cut = good.substr(0, good.size() - 40);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t pages;  // in the document; 0: none written
  } cases[] = {
      {"a short header", good.substr(0, 100), 0},
      {"not monochrome", colour, 0},
      {"a cut file", cut, 1},
      {"a DCX table cut short", dcx_table({1000, 2000}, 2).substr(0, 9), 0},
      {"a DCX file of no page", dcx_table({}, 4), 0},
      {"a DCX file whose first page is refused", dcx_file({colour, good}), 0},
      {"a DCX file whose second page is refused", dcx_file({good, colour, good}), 1},
      {"a DCX file whose second page is cut", dcx_file({good, good, cut}), 3},
      {"a DCX page past the end", dcx_table({4 + 4 * 1024}, 1024), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.put("in.pcx", c.bytes);
    for (const bool piped : {false, true}) {
      RunOptions job, pdf;
      job.args = {"in.pcx"};
      pdf.args = {"--pdf", "in.pcx"};
      if (piped) {
        job.args = {"--", "-"};
        pdf.args = {"--pdf", "--", "-"};
        job.stdin_data = pdf.stdin_data = c.bytes;
      }
      const RunResult j = f.run(job);
      const RunResult d = f.run(pdf);
      EXPECT_EQ(d.status, 1);
      EXPECT_EQ(d.status, j.status);
      EXPECT_EQ(d.err, j.err);
      if (c.pages == 0) {
        EXPECT_EQ(d.out, "");
      } else {
        EXPECT_EQ(read_back(d.out).pages.size(), c.pages);
      }
    }
  }
}

// A DCX file's pages read side by side from a file make the document a pipe's pages make one
// by one, up to a page that fails.
TEST(PdfCommandLine, PagesReadAheadAsOneByOne) {
  Folder f;
  std::vector<std::string> files;
  for (std::uint32_t i = 0; i < 11; ++i) {
    const auto w = static_cast<std::uint16_t>(100 + 37 * i);
    files.push_back(pcx_of(i % 3 == 0   ? pdf_test::text_like(w, 80)
                           : i % 3 == 1 ? pdf_test::noise(w, 40, i)
                                        : pdf_test::checkerboard(w, 30)));
  }
  const std::string whole = dcx_file(files);
  files[10] = files[10].substr(0, files[10].size() - 100);  // the last page cut short
  const std::string cut = dcx_file(files);
  files[7][65] = 3;  // page 8 of three planes: refused, the pages after it read and dropped
  const std::string refused = dcx_file(files);
  for (const auto& [bytes, pages] : {std::pair<std::string, std::size_t>{whole, 11},
                                     std::pair<std::string, std::size_t>{cut, 11},
                                     std::pair<std::string, std::size_t>{refused, 7}}) {
    f.put("pages.dcx", bytes);
    const RunResult file = f.run({"--pdf", "-i", "-s150", "pages.dcx"});
    RunOptions o;
    o.args = {"--pdf", "-i", "-s150", "--", "-"};
    o.stdin_data = bytes;
    const RunResult pipe = f.run(o);
    EXPECT_EQ(file.status, pipe.status);
    std::string err = file.err;
    if (const std::size_t at = err.find("'pages.dcx'"); at != std::string::npos) {
      err.replace(at, 11, "'-'");
    }
    EXPECT_EQ(err, pipe.err);
    // Only the title differs, the file's name or "-", and the offsets with it: compare the
    // objects.
    const PdfDocument doc = read_back(pipe.out);
    EXPECT_EQ(doc.pages.size(), pages);
    const PdfDocument other = read_back(file.out);
    ASSERT_EQ(other.objects.size(), doc.objects.size());
    EXPECT_EQ(info_of(other), "<< /Title (pages.dcx) /Producer (monops 1.0.0) >>");
    EXPECT_EQ(info_of(doc), "<< /Title (-) /Producer (monops 1.0.0) >>");
    for (const auto& [number, object] : doc.objects) {
      if (object.value.find("/Title") != std::string::npos) continue;
      EXPECT_TRUE(other.objects.at(number).value == object.value) << number;
      EXPECT_TRUE(other.objects.at(number).stream == object.stream) << number;
    }
  }
}

// A DCX file renamed over while its pages are read ahead: the document is the file the run
// opened, whole, whatever the name comes to name.
TEST(PdfCommandLine, InputRenamedOverWhileRead) {
  Folder f;
  std::vector<std::string> first, second;
  for (std::uint32_t i = 0; i < 24; ++i) {
    first.push_back(pcx_of(pdf_test::noise(1200, 1000, i)));  // 150 KB of raw bits a page
    second.push_back(pcx_of(pdf_test::noise(1200, 1000, 100 + i)));
  }
  f.put("cur.dcx", dcx_file(first));
  const RunResult whole = f.run({"--pdf", "cur.dcx"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  f.put("new.dcx", dcx_file(second));

  // The document goes into a FIFO read here: once the run has written a page or so it waits
  // for the reader, its next pages read ahead, and the file is renamed over it then.
  const std::string fifo = f.dir / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunResult raced;
  std::thread run([&] {
    RunOptions o;
    o.args = {"--pdf", "cur.dcx"};
    o.stdout_path = fifo;
    raced = f.run(o);
  });
  const int fd = ::open(fifo.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  std::string out;
  char buffer[65536];
  bool renamed = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
    if (!renamed && out.size() > 200'000) {
      EXPECT_EQ(std::rename((f.dir / "new.dcx").c_str(), (f.dir / "cur.dcx").c_str()), 0);
      renamed = true;
    }
  }
  ::close(fd);
  run.join();
  EXPECT_TRUE(renamed);
  EXPECT_EQ(raced.status, 0) << raced.err;
  EXPECT_EQ(raced.err, "");
  EXPECT_TRUE(out == whole.out) << "a document of " << out.size() << " bytes, not the file's "
                                << whole.out.size();
}

// Reading ahead needs no descriptor, and where a page's temporary file cannot be had while
// other pages hold theirs, the pages are read in order: under a low limit on open files, the
// document of an unlimited run, byte for byte.
TEST(PdfCommandLine, FewDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
#endif
  if (!file_exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh";
  Folder f;
  std::vector<std::string> small, big;
  for (std::uint32_t i = 0; i < 6; ++i) {
    small.push_back(pcx_of(pdf_test::text_like(300, 200)));
    // More than a megabyte of raw bits that Group 4 cannot shrink: the page's data choice
    // keeps its forms in temporary files.
    big.push_back(pcx_of(pdf_test::noise(4000, 2400, i)));
  }
  f.put("small.dcx", dcx_file(small));
  f.put("big.dcx", dcx_file(big));
  struct Case {
    const char* file;
    int limit;
  };
  for (const Case& c : {Case{"small.dcx", 5}, Case{"small.dcx", 6}, Case{"big.dcx", 8},
                        Case{"big.dcx", 10}, Case{"big.dcx", 12}}) {
    SCOPED_TRACE(std::string(c.file) + " under ulimit -n " + std::to_string(c.limit));
    const RunResult free_run = f.run({"--pdf", c.file});
    ASSERT_EQ(free_run.status, 0) << free_run.err;
    RunOptions o;
    o.binary = "/bin/sh";
    o.argv0 = "sh";
    o.args = {"-c", "ulimit -n " + std::to_string(c.limit) + " && exec \"$0\" --pdf \"$1\"",
              MONOPS_BINARY, c.file};
    const RunResult limited = f.run(o);
    EXPECT_EQ(limited.status, 0);
    EXPECT_EQ(limited.err, "");
    EXPECT_TRUE(limited.out == free_run.out)
        << limited.out.size() << " bytes, not " << free_run.out.size();
  }
}

TEST(PdfCommandLine, WriteFailures) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Folder f;
  f.put("small.pcx", pcx_of(pdf_test::white_page(16, 16)));
  f.put("big.pcx", pcx_of(pdf_test::noise(4000, 600, 4)));  // 300 KB of raw bits
  for (const char* input : {"small.pcx", "big.pcx"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(f.run({"--pdf", "-o/dev/full", input}).err,
              "Error writing output file /dev/full\r\n");
    RunOptions full;
    full.args = {"--pdf", input};
    full.stdout_path = "/dev/full";
    const RunResult r = f.run(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error writing standard output\r\n");
    RunOptions closed;
    closed.args = {"--pdf", input};
    closed.close_stdout = true;
    EXPECT_EQ(f.run(closed).status, 1);
  }
}

TEST(PdfCommandLine, NoTemporaryFile) {
  // A page of more than a megabyte of raw bits that Group 4 cannot shrink, read from a pipe,
  // needs a temporary file for its raw rows: without one the run fails and says so.
  Folder f;
  const std::string noise = pcx_of(pdf_test::noise(4000, 2400, 8));
  RunOptions o;
  o.args = {"--pdf", "--", "-"};
  o.stdin_data = noise;
  o.env = {{"TMPDIR", f.dir / "missing"}};
  const RunResult r = f.run(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unable to write a temporary file for '-' (in TMPDIR, else /tmp).\r\n");
  // With one, the page.
  o.env = {{"TMPDIR", f.dir.path()}};
  const RunResult ok = f.run(o);
  EXPECT_EQ(ok.status, 0) << ok.err;
  const PdfDocument doc = read_back(ok.out);
  ASSERT_EQ(doc.pages.size(), 1u);
  // Nothing left behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(f.dir.path()))
    ++files;
  EXPECT_EQ(files, 1u) << "only the prolog";
}

TEST(PdfCommandLine, NoTemporaryFileForAPageWhoseDataFitInMemory) {
  // A page of text from a pipe: its raw rows outgrow memory and are given up without a file,
  // but its chosen data fit in memory: the same document as with a temporary file.
  Folder f;
  const std::string text = pcx_of(pdf_test::text_like(3200, 2800));
  ASSERT_GT(std::uint64_t{400} * 2800, std::uint64_t{1} << 20) << "raw rows beyond memory";
  RunOptions o;
  o.args = {"--pdf", "--", "-"};
  o.stdin_data = text;
  o.env = {{"TMPDIR", f.dir.path()}};
  const RunResult with_file = f.run(o);
  ASSERT_EQ(with_file.status, 0) << with_file.err;
  o.env = {{"TMPDIR", f.dir / "missing"}};
  const RunResult r = f.run(o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == with_file.out) << "the documents differ";
  EXPECT_EQ(read_back(r.out).pages.size(), 1u);
}

}  // namespace
}  // namespace monops::test
