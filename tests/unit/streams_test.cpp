#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bytes.hpp"
#include "failing_sink.hpp"
#include "io/console.hpp"
#include "io/text_reader.hpp"
#include "io/write_behind.hpp"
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

TEST(TextWriter, WritesDecimalNumbersAndHexadecimalRows) {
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

TEST(TextWriter, FailureIsStickyAndReported) {
  for (const Writes writes : {Writes::kInline, Writes::kBehind}) {
    SCOPED_TRACE(writes == Writes::kInline ? "inline" : "behind");
    test::FailingSink sink;
    TextWriter out(sink, LineEnds::kCrLf, writes);
    EXPECT_TRUE(out.flush()) << "nothing written yet, nothing failed";
    out.put("x");
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(out.close());
  }
}

// A write that fails after some full buffers went out, whether they are written in the
// filling thread or behind it: the buffers before it arrive whole and in order, nothing is
// written after it, and flush() and close() report it.
TEST(TextWriter, FailureDuringALongTextStopsTheWrites) {
  for (const Writes writes : {Writes::kInline, Writes::kBehind}) {
    for (const std::size_t accepted : {0u, 1u, 3u, 7u}) {
      SCOPED_TRACE(testing::Message() << (writes == Writes::kInline ? "inline" : "behind")
                                      << ", failing after " << accepted << " writes");
      test::FailingSink sink(accepted);
      TextWriter out(sink, LineEnds::kCrLf, writes);
      for (char c = 'a'; c < 'a' + 12; ++c) out.put(std::string(TextWriter::kBufferSize, c));
      EXPECT_FALSE(out.flush());
      EXPECT_FALSE(out.close());
      EXPECT_EQ(sink.calls, accepted + 1) << "no write after the one that failed";
      std::string want;
      for (std::size_t i = 0; i < accepted; ++i) {
        want += std::string(TextWriter::kBufferSize, static_cast<char>('a' + i));
      }
      EXPECT_EQ(sink.text, want);
    }
  }
}

// Written behind the filling thread, a text is byte for byte what it is written inline:
// rows of every byte value and lengths, line feeds to translate, untranslated bytes, numbers
// and flushes, across many buffers, with either line end.
TEST(TextWriter, WritingBehindGivesTheSameBytes) {
  const auto write = [](TextWriter& w) {
    std::mt19937 rng(5);
    postscript::HexRowEncoder hex(w);
    for (int i = 0; i < 3000; ++i) {
      std::vector<std::uint8_t> row(rng() % 1400);
      for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(rng());
      hex.row(row);
      if (i % 97 == 0) w.put("%%line\n\nof text\n");
      if (i % 89 == 0) w.put_untranslated("a\nb\r\n");
      if (i % 83 == 0) w.put_dec(-i);
      if (i % 1001 == 0) {
        EXPECT_TRUE(w.flush());
      }
    }
  };
  for (const LineEnds ends : {LineEnds::kCrLf, LineEnds::kLf}) {
    StringSink inline_sink, behind_sink;
    TextWriter inline_writer(inline_sink, ends, Writes::kInline);
    TextWriter behind_writer(behind_sink, ends, Writes::kBehind);
    write(inline_writer);
    write(behind_writer);
    EXPECT_TRUE(inline_writer.close());
    EXPECT_TRUE(behind_writer.close());
    ASSERT_GT(inline_sink.text.size(), 20 * TextWriter::kBufferSize);
    EXPECT_TRUE(inline_sink.text == behind_sink.text) << "the texts differ";
  }
}

// Holds every write until the gate opens; counts the writes begun.
class GateSink final : public Sink {
 public:
  bool write(std::span<const char> bytes) override {
    ++begun;
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
    text.append(bytes.data(), bytes.size());
    return true;
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::atomic<std::size_t> begun = 0;
  std::string text;  // read once the writer is closed

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// While the sink does not take its first buffer, the writer fills its other buffers and then
// waits: memory stays at WriteBehind::kBuffers buffers however much is written.
TEST(TextWriter, WritingBehindHoldsAFixedNumberOfBuffers) {
  GateSink sink;
  std::atomic<std::size_t> filled = 0;
  {
    TextWriter out(sink, LineEnds::kCrLf, Writes::kBehind);
    std::jthread filler([&] {
      for (char c = 'a'; c < 'a' + 16; ++c) {
        out.put(std::string(TextWriter::kBufferSize, c));
        ++filled;
      }
    });
    while (sink.begun == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.begun, 1u);
    EXPECT_LE(filled, WriteBehind::kBuffers) << "buffers filled while the first is being written";
    sink.open();
    filler.join();
    EXPECT_TRUE(out.close());
  }
  std::string want;
  for (char c = 'a'; c < 'a' + 16; ++c) want += std::string(TextWriter::kBufferSize, c);
  EXPECT_TRUE(sink.text == want) << "the buffers arrive whole and in order";
}

// Two streams that end in one place, as standard output and standard error may: each write
// is logged with its stream's mark. The output's writes are slow.
class SharedSink final : public Sink {
 public:
  SharedSink(std::vector<std::string>& log, std::mutex& mutex, char mark, int delay_ms)
      : log_(log), mutex_(mutex), mark_(mark), delay_ms_(delay_ms) {}
  bool write(std::span<const char> bytes) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
    const std::lock_guard lock(mutex_);
    std::string entry(1, mark_);
    entry += std::to_string(bytes.size());
    log_.push_back(entry);
    return true;
  }

 private:
  std::vector<std::string>& log_;
  std::mutex& mutex_;
  char mark_;
  int delay_ms_;
};

// A message follows every full buffer of output handed on before it, as when the output is
// written inline; the output's unfilled rest follows it.
TEST(Console, MessageFollowsTheOutputWrittenBeforeIt) {
  std::vector<std::string> log;
  std::mutex mutex;
  SharedSink out_sink(log, mutex, 'o', 20);
  SharedSink err_sink(log, mutex, 'e', 0);
  TextWriter out(out_sink, LineEnds::kCrLf, Writes::kBehind);
  TextWriter err(err_sink);
  Console console{out, err};
  out.put(std::string(3 * TextWriter::kBufferSize + 5, 'j'));
  console.error({"bad\n"});
  EXPECT_TRUE(out.close());
  std::string full = "o";
  full += std::to_string(TextWriter::kBufferSize);
  const std::vector<std::string> want{full, full, full, "e5", "o5"};
  EXPECT_EQ(log, want);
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
