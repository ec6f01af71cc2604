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

TEST(DcxTable, NoDcxWithoutTheWholeMagicNumberAndNothingRead) {
  for (const std::string& bytes : {std::string("\xB1\x68\xDE"), std::string("\xB1\x68\xDE\x3B"),
                                   std::string("\x0A\x05\x01\x01")}) {
    const auto data = test::bytes_of(bytes);
    io::ByteSource in(data);
    EXPECT_FALSE(starts_dcx(in));
    EXPECT_EQ(in.offset(), 0u);
  }
}

// A page ends where the next page in the file begins, whatever the order of the table, or
// at the end of the file; moving to a page ends the input there.
TEST(DcxTable, PageEndsWhereTheNextOneInTheFileBegins) {
  struct EndCase {
    const char* name;
    std::vector<std::uint32_t> offsets;
    std::vector<std::optional<std::uint32_t>> ends;
  };
  const EndCase kCases[] = {
      {"in_order", {100, 200, 300}, {200, 300, std::nullopt}},
      {"reversed", {300, 200, 100}, {std::nullopt, 300, 200}},
      {"mixed", {250, 100, 400, 180}, {400, 180, std::nullopt, 250}},
      {"the_same_page_twice", {100, 100, 200}, {200, 200, std::nullopt}},
      {"one_page", {100}, {std::nullopt}},
  };
  for (const EndCase& c : kCases) {
    SCOPED_TRACE(c.name);
    DcxTable table;
    table.offsets = c.offsets;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(dcx_page_end(table, i), c.ends[i]) << "page " << i + 1;
    }
  }

  // Page 1 of two, 200 bytes before page 2, reads up to page 2 only, from memory held whole
  // and read as it comes.
  const std::string file = test::dcx_table({16, 216}, 3) + std::string(200, 'a') +
                           std::string(130, 'b');
  const std::span<const std::uint8_t> bytes = test::bytes_of(file);
  for (const std::size_t block : {std::size_t{0}, std::size_t{3}}) {
    SCOPED_TRACE(block == 0 ? "whole" : "in blocks");
    io::ByteSource in = block == 0 ? io::ByteSource(bytes) : io::ByteSource(bytes, block);
    DcxTable table;
    ASSERT_TRUE(read_dcx_table(in, table).ok());
    ASSERT_TRUE(seek_dcx_page(in, table, 0).ok());
    std::vector<std::uint8_t> page(1000);
    EXPECT_EQ(in.read(page), 200u);
    EXPECT_EQ(page[199], 'a');
    EXPECT_FALSE(in.failed());
    ASSERT_TRUE(seek_dcx_page(in, table, 1).ok());
    EXPECT_EQ(in.read(page), 130u) << "the last page runs to the end of the file";
    EXPECT_EQ(page[0], 'b');
  }
}

}  // namespace
}  // namespace monops::pcx
