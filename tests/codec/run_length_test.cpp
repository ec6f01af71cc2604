// The run-length encoder against a plain RunLengthDecode reader, and its bound on the size.

#include "codec/run_length.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "bytes.hpp"
#include "failing_sink.hpp"
#include "run_length_reference.hpp"

namespace monops::codec_test {
namespace {

using codec::max_run_length_size;
using codec::RunLengthEncoder;

// RunLengthDecode's reading of `data` (the reference decoder), as text; none when it is cut
// short, or anything follows the end-of-data byte.
std::optional<std::string> decode_run_length(const std::string& data) {
  std::string error;
  const auto bytes = test::decode_run_length(test::bytes_of(data), error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string encode(const std::string& bytes, std::size_t piece) {
  io::StringSink sink;
  RunLengthEncoder encoder(sink);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    EXPECT_TRUE(encoder.write({bytes.data() + at, std::min(piece, bytes.size() - at)}));
  }
  EXPECT_TRUE(encoder.finish());
  return sink.text;
}

TEST(RunLength, DecodesToItsInputWithinTheBound) {
  std::mt19937 rng(7);
  auto random = [&](std::size_t n, unsigned values) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() % values);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case kCases[] = {
      {"empty", ""},
      {"one byte", "A"},
      {"two equal", "AA"},
      {"three equal", "AAA"},
      {"a run of 128", std::string(128, 'x')},
      {"a run of 129", std::string(129, 'x')},
      {"a run of 300", std::string(300, '\xFF')},
      {"literals of 127, 128, 129",
       random(127, 256) + "\1" + random(128, 256) + "\2" + random(129, 256)},
      {"pairs between literals", "AABAABAAB" + std::string(2, 'C') + "D"},
      {"run after 126 literals",
       std::string(126, '\0').replace(0, 126, random(126, 256)) + std::string(5, 'r')},
      {"few values (short runs)", random(5000, 2)},
      {"rows of a page", std::string(1000, '\xFF') + random(300, 256) + std::string(700, '\0')},
      {"noise", random(10000, 256)},
  };
  for (const Case& c : kCases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const std::string coded = encode(c.bytes, piece);
      EXPECT_EQ(decode_run_length(coded), c.bytes);
      EXPECT_LE(coded.size(), max_run_length_size(c.bytes.size()));
    }
  }
  // Runs are coded as runs: a long run costs two bytes a 128.
  EXPECT_EQ(encode(std::string(1280, 'x'), 4096).size(), 21u);
}

// The coding byte by byte, as the rules say: equal bytes are pending until a different one
// comes; three or more of them are a run (written the moment it reaches 128), fewer join the
// literal block, which is written when it reaches 128 or a run follows it.
std::string reference_coding(const std::string& bytes) {
  std::string out, literal;
  int value = -1;
  std::size_t count = 0;
  const auto put_literal = [&] {
    if (literal.empty()) return;
    out += static_cast<char>(literal.size() - 1);
    out += literal;
    literal.clear();
  };
  const auto put_run = [&] {
    put_literal();
    out += static_cast<char>(257 - count);
    out += static_cast<char>(value);
    count = 0;
  };
  const auto put_pending = [&] {
    if (count >= 3) return put_run();
    for (; count != 0; --count) {
      literal += static_cast<char>(value);
      if (literal.size() == 128) put_literal();
    }
  };
  for (const char c : bytes) {
    const int byte = static_cast<std::uint8_t>(c);
    if (count != 0 && byte == value) {
      if (++count == 128) put_run();
      continue;
    }
    put_pending();
    value = byte;
    count = 1;
  }
  put_pending();
  put_literal();
  out += static_cast<char>(128);
  return out;
}

// The encoder takes stretches of equal bytes many at a time: its coding is still the one the
// rules give byte by byte, however the bytes arrive.
TEST(RunLength, CodesAsTheRulesSayByteByByte) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // Runs of every length around 1, 2, 3, 128 and beyond, between literals; one input in ten
    // long enough for the coding to fill the encoder's buffer several times, so that literal
    // blocks meet its end at every place.
    const std::size_t size = round % 10 == 0 ? 40000 : 3000;
    std::string bytes;
    while (bytes.size() < size) {
      const std::size_t lengths[] = {1, 2, 3, 4, 7, 8, 9, 127, 128, 129, 255, 256, 257, 1000};
      const std::size_t n = lengths[rng() % std::size(lengths)];
      bytes.append(n, static_cast<char>(rng() % 3 == 0 ? rng() % 256 : 0xFF));
      // And noise of few values, whose equal bytes come in short stretches.
      for (std::size_t i = rng() % 40; i != 0; --i) bytes += static_cast<char>(rng() % 3);
    }
    const std::string want = reference_coding(bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{64},
                                    std::size_t{1275}, bytes.size()}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " + std::to_string(piece));
      ASSERT_EQ(encode(bytes, piece), want);
    }
  }
}

TEST(RunLength, ReportsAFailedWrite) {
  test::FailingSink sink;
  RunLengthEncoder encoder(sink);
  EXPECT_TRUE(encoder.write({"abc", 3}));  // held, not yet written
  EXPECT_FALSE(encoder.finish());
}

}  // namespace
}  // namespace monops::codec_test
