// pcxtops carries its prolog inside itself: a copy of the filter alone in a folder of its own,
// run from another folder that holds no prolog either, writes the shipped prolog's text around
// its own bounding box.

#include <gtest/gtest.h>

#include <filesystem>

#include "corpus.hpp"
#include "cups_sandbox.hpp"

namespace monops::cupstest {
namespace {

TEST(FilterAlone, WritesTheShippedPrologWithNoFileBesideIt) {
  test::TempDir bin, work;
  const std::string filter = bin / "pcxtops";
  std::filesystem::copy_file(MONOPS_PCXTOPS, filter);
  test::write_file(work / "scan",
                   test::read_file(render::corpus_dir() + "/text_r72.gs-pcxmono-r72.pcx"));

  const test::RunResult r =
      run(filter, {"1", "user", "title", "1", "monops-compress=no", work / "scan"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string prolog = test::read_file(MONOPS_PROLOG_SOURCE);
  const std::size_t box = prolog.find("\n%%BoundingBox") + 1;
  const std::size_t rest = prolog.find('\n', box) + 1;
  ASSERT_GT(box, 0u);
  EXPECT_EQ(r.out.substr(0, box), prolog.substr(0, box));
  EXPECT_TRUE(r.out.substr(box).starts_with("%%BoundingBox: 153 297 459 495\n"))
      << r.out.substr(box, 40);
  const std::size_t job_rest = r.out.find('\n', box) + 1;
  EXPECT_EQ(r.out.substr(job_rest, prolog.size() - rest), prolog.substr(rest));
}

}  // namespace
}  // namespace monops::cupstest
