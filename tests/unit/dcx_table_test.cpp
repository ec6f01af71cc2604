// The page table of a DCX file, read from memory held whole (as a file is) and handed out a
// few bytes at a time (as a pipe is read).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "dcx_builder.hpp"
#include "monops/pcx/dcx.hpp"

namespace monops::pcx {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  io::StatusCode file, stream;  // the status read whole, and read as it comes
  std::uint16_t page = 0;       // the page a refusal names
  std::uint64_t at = 0;
  std::vector<std::uint32_t> offsets = {};  // read when the table passes
};

TEST(DcxTable, ChecksBeforeAnyPageIsRead) {
  using io::StatusCode;
  const std::string pages(300, 'p');
  std::vector<std::uint32_t> full(1024);  // 1024 pages from the table's end on
  for (std::uint32_t i = 0; i < full.size(); ++i) full[i] = 4100 + i;
  const std::vector<Case> kCases = {
      {"two_pages", test::dcx_table({16, 150}, 3) + pages, StatusCode::kOk, StatusCode::kOk, 0, 0,
       {16, 150}},
      {"last_header_ends_the_file", test::dcx_table({12}, 2) + std::string(128, 'p'),
       StatusCode::kOk, StatusCode::kOk, 0, 0, {12}},
      {"full_without_zero", test::dcx_table(full, 1024) + std::string(1200, 'p'), StatusCode::kOk,
       StatusCode::kOk, 0, 0, full},
      {"magic_only", test::dcx_table({}, 0), StatusCode::kDcxShortTable,
       StatusCode::kDcxShortTable},
      {"cut_before_zero", test::dcx_table({16, 150}, 2), StatusCode::kDcxShortTable,
       StatusCode::kDcxShortTable},
      {"no_pages", test::dcx_table({}, 1) + pages, StatusCode::kDcxNoPages,
       StatusCode::kDcxNoPages},
      {"in_the_table", test::dcx_table({16, 15}, 3) + pages, StatusCode::kDcxPageInTable,
       StatusCode::kDcxPageInTable, 2, 16},
      {"one_byte_short", test::dcx_table({16, 189}, 3) + pages, StatusCode::kDcxPagePastEnd,
       StatusCode::kOk, 2, 316, {16, 189}},
      {"descending", test::dcx_table({150, 16}, 3) + pages, StatusCode::kOk,
       StatusCode::kDcxOutOfOrder, 2, 150, {150, 16}},
      {"same_page_twice", test::dcx_table({16, 16}, 3) + pages, StatusCode::kOk,
       StatusCode::kDcxOutOfOrder, 2, 16, {16, 16}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(stream ? "as it comes" : "whole");
      const auto bytes = test::bytes_of(c.bytes);
      std::optional<io::ByteSource> in;
      if (stream) {
        in.emplace(bytes, 5);
      } else {
        in.emplace(bytes);
      }
      ASSERT_TRUE(starts_dcx(*in));
      DcxTable table;
      const io::Status status = read_dcx_table(*in, table);
      const io::StatusCode want = stream ? c.stream : c.file;
      EXPECT_EQ(status.code, want);
      if (want == io::StatusCode::kOk) {
        EXPECT_EQ(table.offsets, c.offsets);
        continue;
      }
      EXPECT_EQ(status.page, c.page);
      EXPECT_EQ(status.pages, c.page == 0 ? 0 : table.offsets.size());
      EXPECT_EQ(status.at, c.at);
    }
  }
}

TEST(DcxTable, MagicNumberOnly) {
  for (const std::string& bytes : {std::string("\xB1\x68\xDE"), std::string("\xB1\x68\xDE\x3B"),
                                   std::string("\x0A\x05\x01\x01")}) {
    const auto data = test::bytes_of(bytes);
    io::ByteSource in(data);
    EXPECT_FALSE(starts_dcx(in));
    EXPECT_EQ(in.offset(), 0u);
  }
}

}  // namespace
}  // namespace monops::pcx
