// DCX files through the real binary: every page in one job of the Document Structuring
// Conventions, each page drawn exactly as the same PCX file alone; the page table checked
// before anything is written; standard input read as it comes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dcx_builder.hpp"
#include "workspace.hpp"

namespace monops::test {
namespace {

// A page of `rows` rows of `width` pixels whose bytes count up from `seed`, made at `dpi`.
std::string page(std::uint16_t width, std::size_t rows, std::uint8_t seed, std::uint16_t dpi) {
  const auto bytes_per_line = static_cast<std::uint16_t>((width + 15) / 16 * 2);
  std::vector<std::vector<std::uint8_t>> data(rows, std::vector<std::uint8_t>(bytes_per_line));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t i = 0; i < bytes_per_line; ++i) {
      data[r][i] = static_cast<std::uint8_t>(seed + 37 * r + 11 * i);
    }
  }
  PcxFields f;
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = static_cast<std::uint16_t>(rows - 1);
  f.hdpi = f.vdpi = dpi;
  f.bytes_per_line = bytes_per_line;
  return pcx_file(f, encode_rows(data));
}

const std::vector<std::string>& three_pages() {
  // The largest in the middle, so that the job's box must hold more than the last page.
  static const std::vector<std::string> pages = {page(20, 3, 1, 300), page(41, 5, 2, 204),
                                                 page(9, 2, 3, 0)};
  return pages;
}

// The shipped prolog, whose comments a document of pages rewrites.
struct DcxWorkspace : Workspace {
  DcxWorkspace() : Workspace(read_file(MONOPS_PROLOG_SOURCE)) {}
};

// The text of `job` from `from` up to and including the first `to` after it.
std::string between(const std::string& job, std::string_view from, std::string_view to) {
  const std::size_t begin = job.find(from);
  if (begin == std::string::npos) return "(no " + std::string(from) + ")";
  const std::size_t end = job.find(to, begin);
  if (end == std::string::npos) return "(no " + std::string(to) + ")";
  return job.substr(begin, end + to.size() - begin);
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Each page of the job is the page's own job alone, under the same options: its definitions,
// rows and showit, and as its %%PageBoundingBox the box the PCX file's job has.
TEST(Dcx, EachPageIsItsPcxFileAlone) {
  const std::vector<std::vector<std::string>> kOptionSets = {
      {}, {"-a"}, {"-i", "-x72", "-y100", "-s150"}, {"-a", "-r600", "-w-50"}};
  DcxWorkspace ws;
  ws.put("fax.dcx", dcx_file(three_pages()));
  for (std::size_t p = 0; p < three_pages().size(); ++p) {
    ws.put("page" + std::to_string(p + 1) + ".pcx", three_pages()[p]);
  }
  for (const std::vector<std::string>& options : kOptionSets) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> args = options;
    args.push_back("fax.dcx");
    const RunResult r = ws.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string& job = r.out;
    EXPECT_NE(job.find("\r\n%%Pages: 3\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n%%BoundingBox: (atend)\r\n"), std::string::npos);
    EXPECT_EQ(count(job, "%%Page: "), 3u) << "the prolog's own page comment is dropped";
    EXPECT_EQ(count(job, "\r\nshowit\r\n"), 3u);

    long long left = 0, bottom = 0, right = 0, top = 0;
    std::size_t at = 0;
    for (std::size_t p = 0; p < 3; ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      std::vector<std::string> alone_args = options;
      alone_args.push_back("page" + std::to_string(p + 1) + ".pcx");
      const RunResult alone = ws.run(alone_args);
      ASSERT_EQ(alone.status, 0) << alone.err;
      const std::string n = std::to_string(p + 1);
      const std::string head = "%%Page: " + n + " " + n + "\r\n";
      const std::size_t begin = job.find(head, at);
      ASSERT_NE(begin, std::string::npos);
      at = begin + head.size();
      // The page's box, as the file alone has it.
      const std::string box = between(alone.out, "%%BoundingBox: ", "\r\n").substr(15);
      EXPECT_EQ(job.substr(at, 19 + box.size()), "%%PageBoundingBox: " + box);
      long long l, b, rr, t;
      ASSERT_EQ(std::sscanf(box.c_str(), "%lld %lld %lld %lld", &l, &b, &rr, &t), 4);
      if (p == 0) left = l, bottom = b, right = rr, top = t;
      left = std::min(left, l), bottom = std::min(bottom, b);
      right = std::max(right, rr), top = std::max(top, t);
      // Definitions, rows and showit exactly as alone.
      EXPECT_EQ(between(job.substr(at), "/bmap_wid", "\r\nshowit\r\n"),
                between(alone.out, "/bmap_wid", "\r\nshowit\r\n"));
    }
    const std::string trailer = "\r\nshowit\r\n%%Trailer\r\n%%BoundingBox: " +
                                std::to_string(left) + " " + std::to_string(bottom) + " " +
                                std::to_string(right) + " " + std::to_string(top) +
                                "\r\n%%EOF\r\n\x04";
    EXPECT_TRUE(job.ends_with(trailer)) << job.substr(job.size() - 80);
  }
}

// A DCX file is known by its magic number, whatever its name; ".pcx" is still added only to a
// name without a dot.
TEST(Dcx, KnownByItsMagicNumber) {
  DcxWorkspace ws;
  ws.put("fax.pcx", dcx_file(three_pages()));
  ws.put("fax.dcx", dcx_file(three_pages()));
  const RunResult named = ws.run({"fax.dcx"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ws.run({"fax"}).out, named.out);
  EXPECT_EQ(ws.run({"fax.pcx"}).out, named.out);
}

// The table is checked before anything is written: each fault has its own message, exit 1 and
// no output. The same faults on standard input (a pipe) give the same words.
TEST(Dcx, TableFaultsWriteNothing) {
  const std::string one = page(16, 2, 5, 300);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // with the name as given, "f.dcx" or "-"
  };
  const std::vector<Case> kCases = {
      {"no_pages", dcx_table({}, 1024) + one, "The page table of DCX file 'NAME' lists no page."},
      {"no_pages_short_table", dcx_table({}, 0) + std::string(4, '\0'),
       "The page table of DCX file 'NAME' lists no page."},
      {"cut_in_the_table", dcx_table(std::vector<std::uint32_t>(1024, 4100), 1024).substr(0, 2000),
       "The page table of DCX file 'NAME' ends before its last entry."},
      {"cut_in_an_entry", dcx_table({4100}, 1).substr(0, 7),
       "The page table of DCX file 'NAME' ends before its last entry."},
      {"magic_alone", dcx_table({}, 0),
       "The page table of DCX file 'NAME' ends before its last entry."},
      // Entries 4100, 8 and the 0: 16 bytes, and 8 lies inside them.
      {"offset_in_the_table", dcx_table({4100, 8}, 1024) + one,
       "Page 2 of 2 of 'NAME' starts at byte 8, inside the page table (16 bytes)."},
      {"offset_in_the_zero_entry", dcx_table({11}, 1024) + one,
       "Page 1 of 1 of 'NAME' starts at byte 11, inside the page table (12 bytes)."},
  };
  DcxWorkspace ws;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ws.put("f.dcx", c.bytes);
    for (const bool piped : {false, true}) {
      SCOPED_TRACE(piped ? "piped" : "file");
      RunOptions o;
      o.args = piped ? std::vector<std::string>{"--", "-"} : std::vector<std::string>{"f.dcx"};
      if (piped) o.stdin_data = c.bytes;
      const RunResult r = ws.run(o);
      std::string message = c.message;
      message.replace(message.find("NAME"), 4, piped ? "-" : "f.dcx");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, message + "\r\n");
      EXPECT_EQ(r.out, "");
      o.args.insert(o.args.begin(), "-d");  // the report checks the table the same way
      EXPECT_EQ(ws.run(o).err, message + "\r\n");
    }
  }
}

// Only a file's size is known before its pages are read: a page that starts less than a
// header before its end is refused there; on a pipe the same page fails when it is reached.
TEST(Dcx, PagePastTheEndRefusedFromAFileFailedWhenReachedFromAPipe) {
  const std::string one = page(16, 2, 5, 300);
  struct Case {
    const char* name;
    std::string bytes;
    std::string file_message;  // empty: converted
  };
  const std::string body = dcx_table({16, 16 + static_cast<std::uint32_t>(one.size())}, 3) + one;
  const auto size = static_cast<std::uint32_t>(body.size());
  const std::vector<Case> kCases = {
      {"far_past", dcx_table({4100, 99999}, 1024) + one,
       "Page 2 of 2 of 'f.dcx' starts at byte 99999, too near the end of its " +
           std::to_string(4100 + one.size()) + " bytes to hold a 128-byte header."},
      {"127_before_the_end", body + std::string(127, 'x'),
       "Page 2 of 2 of 'f.dcx' starts at byte " + std::to_string(size) +
           ", too near the end of its " + std::to_string(size + 127) +
           " bytes to hold a 128-byte header."},
  };
  DcxWorkspace ws;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ws.put("f.dcx", c.bytes);
    const RunResult r = ws.run({"f.dcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.file_message + "\r\n");
    EXPECT_EQ(r.out, "");
    // Read as it comes, the page is reached and its header is short.
    RunOptions o;
    o.args = {"--", "-"};
    o.stdin_data = c.bytes;
    const RunResult piped = ws.run(o);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "Unable to read header for file '-' (page 2 of 2).\r\n");
    EXPECT_NE(piped.out.find("%%Page: 1 1\r\n"), std::string::npos);
    EXPECT_EQ(piped.out.find("%%EOF"), std::string::npos);
  }
  // Exactly a header before the end: a page of no rows, which is a page all the same.
  PcxFields empty;
  empty.ymin = 1;
  empty.bytes_per_line = 2;
  ws.put("f.dcx", body + pcx_header(empty));
  const RunResult r = ws.run({"f.dcx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count(r.out, "%%Page: "), 2u);
}

// A failed page ends the run naming the page; the pages before it stay in the job, which is
// never finished.
TEST(Dcx, FailedPageKeepsThePagesBeforeIt) {
  const std::string one = page(16, 2, 5, 300);
  PcxFields planes;
  planes.planes = 2;
  planes.xmax = 7;
  planes.bytes_per_line = 1;
  const std::string two_planes = pcx_file(planes, {0x00, 0x00});
  const std::string cut = one.substr(0, one.size() - 2);
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::string message;
    std::size_t pages_written;  // the pages before the failed one
  };
  const std::vector<Case> kCases = {
      {"cut_short", {one, one, cut}, "Unable to read row 2 of 2 from 'f.dcx' (page 3 of 3).", 2},
      {"two_planes", {one, two_planes, one}, "Only able to read monochrome .PCX files (page 2 of 3).",
       1},
      {"first_refused", {two_planes, one}, "Only able to read monochrome .PCX files (page 1 of 2).",
       0},
  };
  DcxWorkspace ws;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ws.put("f.dcx", dcx_file(c.pages));
    const RunResult r = ws.run({"f.dcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message + "\r\n");
    EXPECT_EQ(count(r.out, "\r\nshowit\r\n"), c.pages_written);
    EXPECT_EQ(r.out.find("%%Trailer"), std::string::npos);
    if (c.pages_written == 0) {
      EXPECT_EQ(r.out, "") << "nothing before the first page is read";
    }
  }
}

// ImageMagick's full table: 1024 pages and no 0 entry.
TEST(Dcx, FullTableWithoutItsZero) {
  DcxWorkspace ws;
  const std::vector<std::string> pages(1024, page(8, 1, 9, 300));
  ws.put("full.dcx", dcx_file(pages, 1024));
  const RunResult r = ws.run({"full.dcx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("%%Pages: 1024\r\n"), std::string::npos);
  EXPECT_EQ(count(r.out, "%%Page: "), 1024u);
  EXPECT_NE(r.out.find("%%Page: 1024 1024\r\n"), std::string::npos);
}

// Standard input is read as it comes when the pages follow each other; pages out of order are
// refused with the reason, where a file takes them in any order.
TEST(Dcx, StandardInputReadAsItComes) {
  DcxWorkspace ws;
  const std::string in_order = dcx_file(three_pages());
  const std::string reversed = dcx_file(three_pages(), 1024, true);
  ws.put("in_order.dcx", in_order);
  ws.put("reversed.dcx", reversed);
  const RunResult from_file = ws.run({"in_order.dcx"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  const RunResult reversed_file = ws.run({"reversed.dcx"});
  ASSERT_EQ(reversed_file.status, 0) << reversed_file.err;
  EXPECT_EQ(reversed_file.out, from_file.out) << "a file is read in any order";

  RunOptions o;
  o.args = {"--", "-"};
  o.stdin_data = in_order;
  o.stdin_pause_ms = 100;
  const RunResult piped = ws.run(o);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, from_file.out);

  o.stdin_data = reversed;
  const RunResult refused = ws.run(o);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  const std::uint32_t first = 4100 + static_cast<std::uint32_t>(three_pages()[2].size() +
                                                                three_pages()[1].size());
  const std::uint32_t second = 4100 + static_cast<std::uint32_t>(three_pages()[2].size());
  EXPECT_EQ(refused.err, "Page 2 of 3 of '-' starts at byte " + std::to_string(second) +
                             ", not after the page before it at byte " + std::to_string(first) +
                             ": input read as it comes (a pipe) cannot go back, so its pages "
                             "must follow each other in the file; a file can be read in any "
                             "order.\r\n");

  // A seekable standard input that starts mid-file: the DCX file starts where it stands.
  ws.put("behind_a_header.bin", std::string(333, 'h') + reversed);
  RunOptions mid;
  mid.args = {"--", "-"};
  mid.stdin_path = ws.path("behind_a_header.bin");
  mid.stdin_offset = 333;
  const RunResult seekable = ws.run(mid);
  EXPECT_EQ(seekable.status, 0) << seekable.err;
  EXPECT_EQ(seekable.out, from_file.out);
}

// Each page ends where the next page in the file begins: a page whose rows run past that
// point is cut short there, from a file as from a pipe, and never takes the next page's bytes
// for its rows. The pages before it are kept; the job is not finished.
TEST(Dcx, PageEndsWhereTheNextOneBegins) {
  // 40 rows of 8 bytes, of which only the first 100 bytes (12 rows and a half) are there.
  PcxFields wide;
  wide.xmax = 63;
  wide.ymax = 39;
  wide.bytes_per_line = 8;
  const std::string header_and_100 = pcx_header(wide) + std::string(100, '\x11');
  // Page 1's one row, stored raw, takes 8 bytes, but page 2 starts 4 bytes after its header.
  PcxFields raw;
  raw.encoding = 0;
  raw.xmax = 63;
  raw.bytes_per_line = 8;
  const std::string one = page(16, 2, 5, 300);
  // Large enough for page 2's missing rows: read on into it, page 2 would be whole.
  const std::string big = page(64, 40, 7, 300);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // for the file f.dcx
    std::size_t pages_kept;
  };
  const std::vector<Case> kCases = {
      {"header_and_100_bytes_of_rows_then_page_3", dcx_file({one, header_and_100, big}),
       "Unable to read row 13 of 40 from 'f.dcx' (page 2 of 3).", 1},
      {"raw_row_into_page_2",
       dcx_table({16, 16 + 128 + 4}, 3) + pcx_header(raw) + "\x11\x22\x33\x44" + one,
       "Unable to read row 1 of 1 from 'f.dcx' (page 1 of 2).", 0},
      {"pages_out_of_order_in_the_file", dcx_file({one, header_and_100, big}, 1024, true),
       "Unable to read row 13 of 40 from 'f.dcx' (page 2 of 3).", 1},
  };
  DcxWorkspace ws;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ws.put("f.dcx", c.bytes);
    const RunResult file = ws.run({"f.dcx"});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, c.message + "\r\n");
    EXPECT_EQ(count(file.out, "\r\nshowit\r\n"), c.pages_kept);
    EXPECT_EQ(file.out.find("%%Trailer"), std::string::npos);
    if (std::string_view(c.name).starts_with("pages_out_of_order")) continue;  // a pipe refuses
    RunOptions o;
    o.args = {"--", "-"};
    o.stdin_data = c.bytes;
    const RunResult piped = ws.run(o);
    EXPECT_EQ(piped.status, 1);
    std::string message = c.message;
    message.replace(message.find("'f.dcx'"), 7, "'-'");
    EXPECT_EQ(piped.err, message + "\r\n");
    EXPECT_EQ(piped.out, file.out) << "a pipe writes what the file does";
  }
}

// -d describes the table, then each page's header as for a PCX file.
TEST(Dcx, ReportDescribesTheTableThenEachPage) {
  DcxWorkspace ws;
  const std::vector<std::string> pages = {three_pages()[0], three_pages()[1]};
  ws.put("f.dcx", dcx_file(pages, 3));
  ws.put("p1.pcx", pages[0]);
  ws.put("p2.pcx", pages[1]);
  const RunResult r = ws.run({"-d", "f.dcx"});
  EXPECT_EQ(r.status, 1) << "a report is not a job";
  EXPECT_EQ(r.err, "");
  const std::string second = std::to_string(16 + pages[0].size());
  EXPECT_EQ(r.out, "DCX file of 2 pages, its page table 16 bytes.\r\n"
                   "Page 1 at byte 16.\r\n"
                   "Page 2 at byte " + second + ".\r\n"
                   "\r\nPage 1 of 2:\r\n" + ws.run({"-d", "p1.pcx"}).out +
                   "\r\nPage 2 of 2:\r\n" + ws.run({"-d", "p2.pcx"}).out);
}

}  // namespace
}  // namespace monops::test
