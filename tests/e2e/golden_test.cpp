// Whole outputs pinned byte for byte against checked-in files (tests/golden/): the usage text,
// and jobs made with the shipped prolog.

#include <gtest/gtest.h>

#include "workspace.hpp"

namespace monops::test {
namespace {

TEST(Golden, UsageTextByteForByte) {
  Workspace ws;
  const RunResult asked = ws.run({"-?"});
  EXPECT_EQ(asked.status, 1);
  EXPECT_EQ(asked.out, golden("usage.txt"));
  // --help adds the long options to the same text.
  const RunResult help = ws.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, golden("help.txt"));
  EXPECT_EQ(help.out.substr(0, asked.out.size()), asked.out);
}

// A 12 x 2 image whose rows begin 0xFF and 0x0F, placed at 72 72 points.
TEST(Golden, WorkedExampleWithTheShippedProlog) {
  Workspace ws(read_file(MONOPS_PROLOG_SOURCE));
  ws.put("pic.pcx", mono_pcx(12, {{0xFF, 0x00}, {0x0F, 0x00}}, 2));
  const RunResult r = ws.run({"-x72", "-y72", "pic"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, golden("worked_example.ps"));
}

TEST(Golden, CorpusFileWithTheShippedProlog) {
  Workspace ws(read_file(MONOPS_PROLOG_SOURCE));
  const RunResult r = ws.run({"--", data_dir() + "/corpus/text_r72.gs-pcxmono-r72.pcx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, golden("text_r72.gs-pcxmono-r72.ps"));
}

}  // namespace
}  // namespace monops::test
