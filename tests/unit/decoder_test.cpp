#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "files.hpp"
#include "io/files.hpp"
#include "monops/pcx/header.hpp"
#include "pcx/run_codes.hpp"
#include "pcx/scan_line.hpp"
#include "pcx_builder.hpp"

namespace monops::pcx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A header with the given line layout, read back through read_header.
PcxHeader header_with(std::uint8_t planes, std::uint16_t bytes_per_line) {
  test::PcxFields f;
  f.planes = planes;
  f.bytes_per_line = bytes_per_line;
  const std::string text = test::pcx_header(f);
  PcxHeader h;
  io::ByteSource src(test::bytes_of(text));
  EXPECT_TRUE(read_header(src, h).ok());
  return h;
}

TEST(ReadHeader, AllOrNothingAndFromWhereTheSourceStands) {
  test::PcxFields f;
  f.xmin = 0x1234;
  f.bytes_per_line = 0xBEEF;
  const std::string file = "ab" + test::pcx_file(f, {0x42});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());

  io::ByteSource whole({bytes, file.size()});
  whole.next();
  whole.next();  // already read from: the header comes from where the source stands
  PcxHeader h;
  ASSERT_TRUE(read_header(whole, h).ok());
  EXPECT_EQ(h.manufacturer, 0x0A);
  EXPECT_EQ(h.xmin.value(), 0x1234);
  EXPECT_EQ(h.bytes_per_line.value(), 0xBEEF);
  EXPECT_EQ(whole.next(), 0x42) << "data begin right after the header";

  io::ByteSource exact({bytes + 2, 128});
  EXPECT_TRUE(read_header(exact, h).ok());
  io::ByteSource short_file({bytes + 2, 127});
  EXPECT_EQ(read_header(short_file, h).code, io::StatusCode::kShortHeader);
}

struct DecodeCase {
  const char* name;
  std::uint8_t planes;
  std::uint16_t bytes_per_line;
  Bytes input;
  std::vector<Bytes> lines;  // expected lines, in order
  int next_byte;             // what the stream holds after them (-1: the end)
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, Lines) {
  const DecodeCase& c = GetParam();
  const PcxHeader h = header_with(c.planes, c.bytes_per_line);
  io::ByteSource in(c.input);
  LineBuffer line;
  for (const Bytes& want : c.lines) {
    ASSERT_TRUE(read_scan_line(h, line, in).ok());
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(in.next(), c.next_byte);
}

INSTANTIATE_TEST_SUITE_P(
    ScanLines, Decode,
    ::testing::Values(
        DecodeCase{"literals", 1, 3, {0x01, 0x02, 0xBF}, {{0x01, 0x02, 0xBF}}, -1},
        DecodeCase{"run_of_one_high_byte", 1, 1, {0xC1, 0xFF}, {{0xFF}}, -1},
        DecodeCase{"run_fills_line", 1, 4, {0xC4, 0x55}, {{0x55, 0x55, 0x55, 0x55}}, -1},
        DecodeCase{"run_crosses_line_end", 1, 4, {0xC5, 0xAA, 0x01, 0x02, 0x03, 0x04, 0x09},
                   {{0xAA, 0xAA, 0xAA, 0xAA}, {0x01, 0x02, 0x03, 0x04}}, 0x09},
        DecodeCase{"count_zero_run_stores_nothing", 1, 2, {0xC0, 0x77, 0x01, 0x02},
                   {{0x01, 0x02}}, -1},
        DecodeCase{"count_zero_after_full_line_starts_next", 1, 1, {0x05, 0xC0, 0x33, 0x06},
                   {{0x05}, {0x06}}, -1},
        DecodeCase{"run_spans_planes", 2, 3, {0xC6, 0x0F}, {{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
                   -1},
        DecodeCase{"max_count", 1, 63, {0xFF, 0x11, 0x22},
                   {Bytes(63, 0x11)}, 0x22},
        DecodeCase{"unread_tail_left_alone", 1, 1, {0x01, 0xC9}, {{0x01}}, 0xC9}),
    [](const ::testing::TestParamInfo<DecodeCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(ReadScanLine, EndOfInputOnCodeOrValueByte) {
  const PcxHeader h = header_with(1, 4);
  for (const Bytes& input : {Bytes{}, Bytes{0x01, 0x02}, Bytes{0x01, 0xC3}}) {
    SCOPED_TRACE(input.size());
    io::ByteSource in(input);
    LineBuffer line;
    EXPECT_EQ(read_scan_line(h, line, in).code, io::StatusCode::kShortRow);
  }
}

// The window kernel finds run codes with SSE2 where the processor has it; the plain loop is
// the definition it must match, on every byte value in every lane.
TEST(RunCodeBits, Sse2KernelMatchesThePlainLoop) {
  std::mt19937 rng(11);
  Bytes window(64);
  for (int round = 0; round < 2000; ++round) {
    for (std::uint8_t& b : window) b = static_cast<std::uint8_t>(rng());
    if (round < 256) std::fill(window.begin(), window.end(), static_cast<std::uint8_t>(round));
    const std::uint64_t plain = run_code_bits_scalar(window.data());
    std::uint64_t want = 0;
    for (std::size_t i = 0; i < 64; ++i) want |= std::uint64_t{window[i] >= 0xC0} << i;
    ASSERT_EQ(plain, want);
#if defined(__SSE2__)
    ASSERT_EQ(run_code_bits_sse2(window.data()), plain) << "round " << round;
#endif
  }
}

TEST(ReadScanLine, ZeroLengthLineReadsNothing) {
  for (const auto& [planes, bpl] : {std::pair{0, 10}, std::pair{1, 0}, std::pair{0, 0}}) {
    const PcxHeader h = header_with(static_cast<std::uint8_t>(planes),
                                    static_cast<std::uint16_t>(bpl));
    const Bytes input{0x01};
    io::ByteSource in(input);
    LineBuffer line;
    EXPECT_EQ(read_scan_line(h, line, in).code, io::StatusCode::kZeroLengthLine);
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(in.next(), 0x01);
  }
}

TEST(ReadScanLine, LineLengthWrapsAtSixteenBits) {
  // 4 planes x 16384 bytes is 65536, which wraps to 0; 3 x 32768 wraps to 32768.
  EXPECT_EQ(line_length(header_with(4, 16384)), 0);
  EXPECT_EQ(line_length(header_with(3, 32768)), 32768);
  EXPECT_EQ(line_length(header_with(255, 65535)), static_cast<std::uint16_t>(255u * 65535u));
}

TEST(ReadScanLine, BufferIsCreatedZeroFilledOnceAndReused) {
  const PcxHeader h = header_with(1, 1000);
  Bytes input{0xC5, 0x7E};  // only five bytes, then the end
  io::ByteSource in(input);
  LineBuffer line;
  EXPECT_EQ(read_scan_line(h, line, in).code, io::StatusCode::kShortRow);
  ASSERT_EQ(line.size(), 1000u);
  EXPECT_EQ(line[4], 0x7E);
  EXPECT_EQ(line[5], 0x00);
  EXPECT_EQ(line[999], 0x00);

  const Bytes more{0xFF, 0x01, 0xFF, 0x02};
  io::ByteSource in2(more);
  const std::uint8_t* before = line.data();
  EXPECT_EQ(read_scan_line(h, line, in2).code, io::StatusCode::kShortRow);
  EXPECT_EQ(line.data(), before) << "the buffer was reallocated";
}

// The decoder takes codes straight from the source's blocks. Decoding a file, read in blocks
// of ByteSource::kBufferSize bytes, must give the same lines as decoding the same bytes from
// memory in one block, wherever a boundary falls: on a literal, between the code and the value
// byte of a run, in a run that crosses the end of a line. The input ends inside a line.
TEST(ReadScanLine, SameLinesWhereverTheInputSplitsIntoBlocks) {
  constexpr std::size_t kBlock = io::ByteSource::kBufferSize;
  const PcxHeader h = header_with(2, 75);  // 150 bytes: runs of up to 63 cross line ends
  std::mt19937 rng(5);
  Bytes codes;
  std::vector<std::size_t> run_offsets;
  while (codes.size() < 3 * kBlock) {
    if (rng() % 2 == 0) {
      codes.push_back(static_cast<std::uint8_t>(rng() % 0xC0));
    } else {
      run_offsets.push_back(codes.size());
      codes.push_back(static_cast<std::uint8_t>(0xC0 | rng() % 64));
      codes.push_back(static_cast<std::uint8_t>(rng()));
    }
  }

  test::TempDir dir;
  std::size_t runs_split = 0;
  for (std::size_t shift = 0; shift < 8; ++shift) {  // literals in front move every boundary
    SCOPED_TRACE(shift);
    Bytes input(shift, 0x21);
    input.insert(input.end(), codes.begin(), codes.end());
    for (const std::size_t at : run_offsets) runs_split += (shift + at) % kBlock == kBlock - 1;
    const std::string path = dir / ("codes" + std::to_string(shift));
    test::write_file(path, {reinterpret_cast<const char*>(input.data()), input.size()});

    io::ByteSource memory(input);
    io::ByteSource file(io::open_for_reading(path), io::CloseFd::kYes);
    LineBuffer from_memory, from_file;
    std::size_t rows = 0;
    for (bool more = true; more; ++rows) {
      more = read_scan_line(h, from_memory, memory).ok();
      ASSERT_EQ(read_scan_line(h, from_file, file).ok(), more) << "row " << rows;
      if (more) {
        ASSERT_EQ(from_file, from_memory) << "row " << rows;
      }
    }
    EXPECT_GT(rows, 2 * kBlock / 150) << "the lines cover several blocks";
  }
  EXPECT_GT(runs_split, 0u) << "no run had its value byte in the next block";
}

// Decoded into the caller's memory, the lines are those of the decoder's own buffer, and no byte
// is stored past the span: the lines of a long and a short header, runs crossing their ends and
// the windows of the fast path reaching them, each into a span followed by guard bytes.
TEST(ReadScanLine, IntoTheCallersMemoryTheSameLinesAndNothingPastThem) {
  for (const std::uint16_t bytes_per_line : {std::uint16_t{3}, std::uint16_t{64},
                                             std::uint16_t{200}, std::uint16_t{1276}}) {
    SCOPED_TRACE(bytes_per_line);
    const PcxHeader h = header_with(1, bytes_per_line);
    std::mt19937 rng(bytes_per_line);
    Bytes codes;
    while (codes.size() < 40u * bytes_per_line + 200) {
      if (rng() % 3 == 0) {
        codes.push_back(static_cast<std::uint8_t>(0xC0 | rng() % 64));
        codes.push_back(static_cast<std::uint8_t>(rng()));
      } else {
        codes.push_back(static_cast<std::uint8_t>(rng() % 0xC0));
      }
    }
    io::ByteSource own(codes), callers(codes);
    LineBuffer line;
    Bytes memory(bytes_per_line + 64u, 0xA5);
    const std::span<std::uint8_t> span(memory.data(), bytes_per_line);
    for (int row = 0;; ++row) {
      const bool more = read_scan_line(h, line, own).ok();
      ASSERT_EQ(read_scan_line(h, span, callers).ok(), more) << "row " << row;
      if (!more) break;
      ASSERT_TRUE(std::equal(line.begin(), line.end(), span.begin())) << "row " << row;
      ASSERT_TRUE(std::all_of(memory.begin() + bytes_per_line, memory.end(),
                              [](std::uint8_t b) { return b == 0xA5; }))
          << "row " << row << " stored past its line";
    }
  }
  io::ByteSource none(Bytes{0xC1, 0x00});
  std::uint8_t byte = 0;
  EXPECT_EQ(read_scan_line(header_with(1, 0), std::span<std::uint8_t>(&byte, 0), none).code,
            io::StatusCode::kZeroLengthLine);
}

}  // namespace
}  // namespace monops::pcx
