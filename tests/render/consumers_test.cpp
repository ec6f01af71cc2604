// Programs that read a job's %%BoundingBox and act on it: each must find the box where the ink
// is. Skipped where the program is not installed.

#include <gtest/gtest.h>

#include <cstdio>

#include "corpus.hpp"
#include "files.hpp"
#include "render_check.hpp"
#include "tools.hpp"

namespace monops::render {
namespace {

// A job made an EPS file by its first line, as a user would mark it for inclusion.
std::string as_eps(std::string job) {
  return "%!PS-Adobe-3.0 EPSF-3.0" + job.substr(job.find('\r'));
}

// The 306 x 198 pixel text page drawn at 144 dpi: 153 x 99 points, exact, at (36, 72).
std::string text_page_eps(const test::TempDir& tmp) {
  const std::string job = tmp / "job.ps";
  EXPECT_EQ(convert_into(corpus_dir(), "text_r72.gs-pcxmono-r72.pcx", {"-r144", "-x36", "-y72"},
                         job),
            "");
  const std::string eps = as_eps(test::read_file(job));
  EXPECT_NE(eps.find("\r\n%%BoundingBox: 36 72 189 171\r\n"), std::string::npos);
  test::write_file(tmp / "job.eps", eps);
  return eps;
}

TEST(Consumers, EpstoolFindsTheBoxRight) {
  if (std::string(MONOPS_EPSTOOL).empty() || !tools()) GTEST_SKIP() << "epstool not installed";
  test::TempDir tmp;
  text_page_eps(tmp);
  const test::RunResult r = run_program(MONOPS_EPSTOOL, {"--test-eps", "job.eps"}, tmp.path());
  const std::string said = r.out + r.err;
  EXPECT_EQ(r.status, 0) << said;
  EXPECT_NE(said.find("PASS: File appears to be well behaved EPS"), std::string::npos) << said;
  EXPECT_EQ(said.find("needs to be larger"), std::string::npos) << said;
  // epstool rounds Ghostscript's measure outward to whole points, so the box it calls correct
  // may lie a point outside an exact one; never more.
  long have[4], correct[4];
  const std::size_t at = said.find("Correct is %%BoundingBox:");
  ASSERT_NE(at, std::string::npos) << said;
  ASSERT_EQ(std::sscanf(said.c_str() + at, "Correct is %%%%BoundingBox: %ld %ld %ld %ld",
                        &correct[0], &correct[1], &correct[2], &correct[3]),
            4);
  ASSERT_EQ(std::sscanf(said.c_str() + said.find("File has   %%BoundingBox:"),
                        "File has %%%%BoundingBox: %ld %ld %ld %ld", &have[0], &have[1], &have[2],
                        &have[3]),
            4);
  for (int i = 0; i < 4; ++i) EXPECT_LE(std::labs(have[i] - correct[i]), 1) << "side " << i;
}

TEST(Consumers, EpsffitPutsTheInkWhereTheBoxSays) {
  if (std::string(MONOPS_EPSFFIT).empty() || !tools()) GTEST_SKIP() << "epsffit not installed";
  test::TempDir tmp;
  text_page_eps(tmp);
  // Fitted into a Letter page inside a one-inch margin, keeping its aspect.
  const test::RunResult r =
      run_program(MONOPS_EPSFFIT, {"72", "72", "540", "720", "job.eps", "fitted.ps"}, tmp.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string fitted = test::read_file(tmp / "fitted.ps");
  std::string error;
  const auto ink = measure_ink(tmp.path(), {{"fitted.ps", 612, 792, 0, 0}}, error);
  ASSERT_TRUE(ink) << error;
  ASSERT_TRUE((*ink)[0]) << "nothing drawn";
  const auto box = job_box(fitted);
  ASSERT_TRUE(box);
  EXPECT_EQ((*box)[0], 72);
  EXPECT_EQ((*box)[2], 540) << "the width fills the target";
  // epsffit writes its scale with three decimals, so the ink may stray a little either way.
  const double have[4] = {(*ink)[0]->left, (*ink)[0]->bottom, (*ink)[0]->right, (*ink)[0]->top};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(have[i], static_cast<double>((*box)[i]), 1.0) << "side " << i;
  }
}

}  // namespace
}  // namespace monops::render
