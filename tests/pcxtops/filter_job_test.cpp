// The filter's job for a corpus file, pinned byte for byte (tests/golden/), from a named file
// and from a standard input that starts where the descriptor stands.

#include <gtest/gtest.h>

#include "files.hpp"
#include "process.hpp"

namespace monops::cupstest {
namespace {

using test::RunOptions;
using test::RunResult;

RunResult run_filter(RunOptions o) {
  o.binary = MONOPS_PCXTOPS;
  o.argv0 = "pcxtops";
  o.env.emplace_back("PPD", "");  // no queue: Letter at 300 dpi
  return test::run_monops(o);
}

TEST(FilterJob, CorpusFileByteForByte) {
  const std::string name = "text_r72.gs-pcxmono-r72";
  const std::string file = test::data_dir() + "/corpus/" + name + ".pcx";
  const std::string want = test::golden("pcxtops." + name + ".ps");
  RunOptions o;
  o.args = {"1", "user", "title", "1", "monops-compress=no", file};
  const RunResult named = run_filter(o);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, want);

  test::TempDir dir;
  test::write_file(dir / "wrapped", std::string(77, '\x0A') + test::read_file(file));
  o.args.pop_back();
  o.stdin_path = dir / "wrapped";
  o.stdin_offset = 77;
  const RunResult piped = run_filter(o);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, want);
}

// Compressed data (the default with no PPD) are chosen by their sizes in one pass over the
// rows: from a named file, and from a standard input that starts mid-file, the same job, with
// this page's smaller data, run-length.
TEST(FilterJob, CompressedJobFromAFileOrFromMidFile) {
  const std::string file = test::data_dir() + "/corpus/text_r72.gs-pcxmono-r72.pcx";
  RunOptions o;
  o.args = {"1", "user", "title", "1", "", file};
  const RunResult named = run_filter(o);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("%%LanguageLevel: 2\n"), std::string::npos);
  EXPECT_NE(named.out.find("/RunLengthDecode filter image"), std::string::npos);
  EXPECT_TRUE(named.out.ends_with("~>\n\nshowit\n")) << named.out.substr(named.out.size() - 40);

  test::TempDir dir;
  test::write_file(dir / "wrapped", std::string(77, '\x0A') + test::read_file(file));
  o.args.pop_back();
  o.stdin_path = dir / "wrapped";
  o.stdin_offset = 77;
  const RunResult piped = run_filter(o);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, named.out);
}

}  // namespace
}  // namespace monops::cupstest
