// Hostile prologs: bytes a text file should not hold, lines far longer than a piece, markers
// where a line-based copier would miss or misplace them.

#include <gtest/gtest.h>

#include <initializer_list>

#include "../e2e/workspace.hpp"

namespace monops::test {
namespace {

const std::string kBox = "%%BoundingBox: 0 0 2 1\n";  // 1.92 x 0.24 points
const std::string kNulLine("%\0PS\0\n", 6);

// The parts, one after another. (Chains of + on temporaries set off a false -Wrestrict
// warning in g++ 12 at -O3.)
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

TEST(HostileProlog, CopiedExactlyAroundTheBoundingBox) {
  const std::string long_line(1 << 20, 'L');
  struct Case {
    const char* name;
    std::string prolog;
    std::string copied;  // what the job holds before the definitions, before CR LF
  };
  const Case kCases[] = {
      {"nul_bytes", join({kNulLine, "%%BoundingBox\n", kNulLine}), join({kNulLine, kBox, kNulLine})},
      {"megabyte_line", join({"%!PS\n", long_line, "\n%%BoundingBox\n", long_line}),
       join({"%!PS\n", long_line, "\n", kBox, long_line})},
      // Pieces are 99 characters: a marker at 99 starts a piece, one at 50 does not.
      {"marker_at_piece_start",
       join({std::string(99, 'x'), "%%BoundingBox: (atend)\nend\n"}),
       join({std::string(99, 'x'), kBox, "end\n"})},
      {"marker_line_longer_than_a_piece", join({"%%BoundingBox", std::string(100, '9'), "\n"}),
       join({kBox, std::string(14, '9'), "\n"})},
      {"no_final_line_feed", "%%BoundingBox\nshowit", join({kBox, "showit"})},
      {"cr_anywhere_and_ctrl_z_tail", "%!\rPS\r\n%%Bounding\rBox\r\n\x1A\x1A\x1A",
       join({"%!PS\n", kBox})},
      {"ctrl_z_inside_is_text", "%%BoundingBox\n\x1A\x1A\rx", join({kBox, "\x1A\x1Ax"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws(c.prolog);
    ws.put("p.pcx", mono_pcx(8, {{0x81}}, 1));
    const RunResult r = ws.run({"p"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(crlf(join({c.copied, "/bmap_wid 8 def\n"}))))
        << r.out.substr(0, 200);
    EXPECT_TRUE(r.out.ends_with(job_ending({"81"})));
  }
}

TEST(HostileProlog, WithoutAMarkerIsCopiedThenRefused) {
  const std::string long_line(1 << 20, 'L');
  struct Case {
    const char* name;
    std::string prolog;
    std::string copied;
  };
  const Case kCases[] = {
      {"only_ctrl_z", std::string(1000, '\x1A'), ""},
      {"marker_inside_a_piece", join({std::string(50, 'x'), "%%BoundingBox\n"}),
       join({std::string(50, 'x'), "%%BoundingBox\n"})},
      {"marker_in_a_megabyte_line", join({long_line, "%%BoundingBox\n"}),
       join({long_line, "%%BoundingBox\n"})},
      {"cut_marker", "%%BoundingBo", "%%BoundingBo"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace ws(c.prolog);
    ws.put("p.pcx", mono_pcx(8, {{0x81}}, 1));
    const RunResult r = ws.run({"-oout.ps", "p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No %%BoundingBox line in PostScript header file 'monops.ps'.\r\n");
    // Nothing copied: nothing written, and the output is not left behind.
    if (c.copied.empty()) {
      EXPECT_FALSE(ws.has("out.ps"));
    } else {
      EXPECT_EQ(ws.get("out.ps"), crlf(c.copied));
    }
  }
}

}  // namespace
}  // namespace monops::test
