#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "io/text_reader.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/hex_encoder.hpp"

namespace monops::io {
namespace {

std::string written(const std::function<void(TextWriter&)>& write) {
  StringSink sink;
  TextWriter out(sink);
  write(out);
  EXPECT_TRUE(out.flush());
  return sink.text;
}

TEST(TextWriter, LineFeedsBecomeCrLfAndNothingElseChanges) {
  EXPECT_EQ(written([](TextWriter& w) { w.put("a\nb\r\n\n"); }), "a\r\nb\r\r\n\r\n");
  const std::string binary = std::string("\x04\x80\xff\x00\x1a", 5);
  EXPECT_EQ(written([&](TextWriter& w) { w.put(binary); }), binary);
}

TEST(TextWriter, UnixLineEndsLeaveEveryByte) {
  StringSink sink;
  TextWriter w(sink, LineEnds::kLf);
  w.put("a\nb\r\n");
  postscript::HexRowEncoder(w).row(std::vector<std::uint8_t>{0xC3, 0x0F});
  EXPECT_TRUE(w.flush());
  EXPECT_EQ(sink.text, "a\nb\r\nC30F\n");
}

TEST(TextWriter, NumbersAndHexRows) {
  EXPECT_EQ(written([](TextWriter& w) {
              w.put_dec(-32768);
              w.put(" ");
              w.put_dec(INT32_MIN);
            }),
            "-32768 -2147483648");
  const std::vector<std::uint8_t> row{0x00, 0x0A, 0x9F, 0xFF};
  EXPECT_EQ(written([&](TextWriter& w) { postscript::HexRowEncoder(w).row(row); }),
            "000A9FFF\r\n");
  EXPECT_EQ(written([](TextWriter& w) { postscript::HexRowEncoder(w).row({}); }), "\r\n");
}

TEST(TextWriter, LongerThanItsBuffer) {
  const std::vector<std::uint8_t> row(TextWriter::kBufferSize, 0xAB);
  const std::string text(3 * TextWriter::kBufferSize + 17, '\n');
  const std::string out = written([&](TextWriter& w) {
    postscript::HexRowEncoder(w).row(row);
    w.put(text);
  });
  ASSERT_EQ(out.size(), 2 * row.size() + 2 + 2 * text.size());
  EXPECT_EQ(out.substr(0, 4), "ABAB");
  EXPECT_EQ(out.substr(2 * row.size(), 4), "\r\n\r\n");
}

// Every byte value, converted in whole blocks and one by one, wherever the row meets the end
// of the buffer: with no room left, one byte left (a digit pair split between two writes), or
// more. The digits are checked against printf's %02X.
TEST(TextWriter, HexRowsOfEveryByteValueWhereverTheBufferFills) {
  std::vector<std::uint8_t> row(256 + 31);
  std::iota(row.begin(), row.begin() + 256, 0);
  std::iota(row.begin() + 256, row.end(), 0xE1);
  std::string want;
  for (const std::uint8_t b : row) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    want.append(pair, 2);
  }
  for (std::size_t room = 0; room <= 40; ++room) {
    const std::string lead(TextWriter::kBufferSize - room, 'x');
    for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 287u}) {
      SCOPED_TRACE(testing::Message() << "room " << room << ", row of " << n);
      const std::span<const std::uint8_t> part(row.data(), n);
      const std::string out = written([&](TextWriter& w) {
        postscript::HexRowEncoder hex(w);
        w.put(lead);
        hex.row(part);
        hex.row(part);
      });
      const std::string digits = want.substr(0, 2 * n) + "\r\n";
      ASSERT_EQ(out, lead + digits + digits);
    }
  }
}

// Encoders write their own line ends: the untranslated path leaves a line feed alone, and the
// room for writing in place is never empty, the full buffer going to the sink first.
TEST(TextWriter, UntranslatedBytesAndWritingInPlace) {
  EXPECT_EQ(written([](TextWriter& w) {
              w.put_untranslated("a\nb");
              w.put("\n");
              w.put_untranslated(w.line_end());
            }),
            "a\nb\r\n\r\n");
  StringSink sink;
  TextWriter w(sink);
  const std::string lead(TextWriter::kBufferSize - 3, 'x');
  w.put(lead);
  std::span<char> room = w.room();
  ASSERT_EQ(room.size(), 3u);
  room[0] = 'y';
  room[1] = '\n';
  room[2] = 'z';
  w.commit(3);
  EXPECT_EQ(sink.text, "") << "nothing goes to the sink before the buffer is full";
  room = w.room();
  EXPECT_EQ(room.size(), TextWriter::kBufferSize);
  EXPECT_EQ(sink.text, lead + "y\nz");
  room[0] = 'w';
  w.commit(1);
  EXPECT_TRUE(w.flush());
  EXPECT_EQ(sink.text, lead + "y\nzw");
}

class FailingSink final : public Sink {
 public:
  bool write(std::span<const char>) override { return false; }
};

TEST(TextWriter, FailureIsStickyAndReported) {
  FailingSink sink;
  TextWriter out(sink);
  EXPECT_TRUE(out.flush()) << "nothing written yet, nothing failed";
  out.put("x");
  EXPECT_FALSE(out.flush());
  EXPECT_FALSE(out.close());
}

std::string read_text(std::string_view raw) {
  ByteSource src(test::bytes_of(raw));
  TextReader reader(src);
  std::string text;
  for (int c; (c = reader.get()) >= 0;) text += static_cast<char>(c);
  return text;
}

TEST(TextReader, DropsCarriageReturnsAndTrailingCtrlZ) {
  struct Case {
    std::string_view raw, text;
  };
  const Case kCases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"\r\r\rx\r", "x"},
      {"end\n\x1a", "end\n"},
      {"end\n\x1a\x1a\x1a", "end\n"},
      {"a\x1a" "b", "a\x1a" "b"},
      {"a\x1a\x1a\n\x1a", "a\x1a\x1a\n"},
      {"a\x1a\r", "a\x1a"},  // the CR follows the Ctrl-Z, so the Ctrl-Z stays
      {"\x1a\x1a", ""},
      {"", ""},
      {std::string_view("n\0l", 3), std::string_view("n\0l", 3)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.raw)));
    EXPECT_EQ(read_text(c.raw), c.text);
  }
}

TEST(TextReader, PiecesOfAtMost99Characters) {
  const std::string line99(99, 'x');
  const std::string raw = "short\r\n" + line99 + "\n" + std::string(200, 'y') + "\nlast";
  ByteSource src(test::bytes_of(raw));
  TextReader reader(src);
  std::vector<std::string> pieces;
  char buffer[99];
  for (std::size_t n; (n = reader.read_piece(buffer)) != 0;) pieces.emplace_back(buffer, n);
  const std::vector<std::string> want{"short\n",          line99, "\n", std::string(99, 'y'),
                                      std::string(99, 'y'), "yy\n", "last"};
  EXPECT_EQ(pieces, want);
}

TEST(ByteSource, ReadsAcrossRefillsFromADescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string data = "abc";
  ASSERT_EQ(::write(fds[1], data.data(), data.size()), 3);
  ::close(fds[1]);
  ByteSource src(fds[0], CloseFd::kYes);
  EXPECT_EQ(src.next(), 'a');
  std::uint8_t rest[8];
  EXPECT_EQ(src.read(rest), 2u);
  EXPECT_EQ(src.next(), -1);
  EXPECT_FALSE(src.failed());
}

// The descriptor belongs to the caller unless the source is told to close it.
TEST(ByteSource, ClosesADescriptorOnlyWhenAsked) {
  for (const CloseFd close : {CloseFd::kNo, CloseFd::kYes}) {
    SCOPED_TRACE(close == CloseFd::kYes ? "close" : "keep");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    {
      ByteSource src(fds[0], close);
      EXPECT_EQ(src.next(), 'x');
    }
    const bool still_open = ::fcntl(fds[0], F_GETFD) != -1;
    EXPECT_EQ(still_open, close == CloseFd::kNo);
    if (still_open) ::close(fds[0]);
    ::close(fds[1]);
  }
}

// A read function hands bytes over in pieces of its own size; its end and its failure are
// told apart, the bytes before either are kept, and it is not called again after either.
TEST(ByteSource, ReadsThroughAReadFunction) {
  struct Case {
    const char* name;
    std::ptrdiff_t last;  // what the function says once its bytes are out: 0 or -1
    bool failed;
  };
  for (const Case c : {Case{"end", 0, false}, Case{"failure", -1, true}}) {
    SCOPED_TRACE(c.name);
    const std::string data = "abcdefg";
    std::size_t at = 0;
    int calls_after = 0;
    ByteSource src([&](std::span<std::uint8_t> buffer) -> std::ptrdiff_t {
      EXPECT_FALSE(buffer.empty());
      if (at == data.size()) {
        ++calls_after;
        return c.last;
      }
      const std::size_t n = std::min<std::size_t>({3, buffer.size(), data.size() - at});
      std::memcpy(buffer.data(), data.data() + at, n);
      at += n;
      return static_cast<std::ptrdiff_t>(n);
    });
    EXPECT_EQ(src.next(), 'a');
    std::uint8_t rest[16];
    ASSERT_EQ(src.read(rest), 6u);
    EXPECT_EQ(std::string(rest, rest + 6), "bcdefg");
    EXPECT_EQ(src.next(), -1);
    EXPECT_EQ(src.next(), -1);
    EXPECT_EQ(src.failed(), c.failed);
    EXPECT_EQ(calls_after, 1);
  }
}

// A function that claims more bytes than it was given room for has failed: nothing of it is
// read past the buffer.
TEST(ByteSource, AReadFunctionClaimingMoreThanItsRoomHasFailed) {
  ByteSource src([](std::span<std::uint8_t> buffer) {
    return static_cast<std::ptrdiff_t>(buffer.size()) + 1;
  });
  EXPECT_EQ(src.next(), -1);
  EXPECT_TRUE(src.failed());
}

}  // namespace
}  // namespace monops::io
