// The ASCII85 encoder against a plain decoder, and the layout of its text in a job.

#include "codec/ascii85.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ascii85_reference.hpp"
#include "failing_sink.hpp"

namespace monops::codec_test {
namespace {

using codec::Ascii85Encoder;

// Encodes `bytes`, handed over `piece` bytes at a time (0: all at once).
std::string encode(const std::string& bytes, std::string_view line_end = "\n",
                   std::size_t piece = 0) {
  io::StringSink sink;
  Ascii85Encoder encoder(sink, line_end);
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    EXPECT_TRUE(encoder.write({bytes.data() + at, std::min(piece, bytes.size() - at)}));
  }
  EXPECT_TRUE(encoder.finish());
  return sink.text;
}

std::string random_bytes(std::size_t n, std::uint32_t seed, int zero_percent = 0) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) {
    c = static_cast<int>(rng() % 100) < zero_percent ? '\0' : static_cast<char>(rng());
  }
  return out;
}

// Bytes whose every group encodes to "%%%%%": lines would begin with '%' wherever they break.
std::string percent_groups(std::size_t groups) {
  // '%' is digit 4: 4 * (85^4 + 85^3 + 85^2 + 85 + 1).
  constexpr std::uint32_t v = 4u * (52200625u + 614125u + 7225u + 85u + 1u);
  std::string out;
  for (std::size_t i = 0; i < groups; ++i) {
    for (int k = 3; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  return out;
}

TEST(Ascii85Encoder, KnownTextsGiveTheirKnownEncodings) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"", "~>\n"},
      {"Man ", "9jqo^~>\n"},
      {"M", "9`~>\n"},
      {"Ma", "9jn~>\n"},
      {"Man", "9jqo~>\n"},
      {std::string(4, '\0'), "z~>\n"},
      {std::string(8, '\0'), "zz~>\n"},
      // A last group of zeros is not a whole group: no 'z'.
      {std::string(3, '\0'), "!!!!~>\n"},
      {std::string(5, '\0'), "z!!~>\n"},
      {"\xFF\xFF\xFF\xFF", "s8W-!~>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(encode(c.bytes), c.want);
  }
}

TEST(Ascii85Encoder, DecodesBackWhateverTheData) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"random", random_bytes(10000, 1)},
      {"mostly zeros", random_bytes(10000, 2, 90)},
      {"all zeros", std::string(1001, '\0')},
      {"percent groups", percent_groups(500)},
      {"percent groups after zeros", std::string(3, '\0') + percent_groups(300)},
  };
  for (std::uint32_t n = 1; n <= 40; ++n) {
    inputs.emplace_back("random of " + std::to_string(n), random_bytes(n, n));
  }
  for (const auto& [what, bytes] : inputs) {
    for (const std::string_view end : {"\n", "\r\n"}) {
      for (const std::size_t piece : {0u, 1u, 3u, 4097u}) {
        SCOPED_TRACE(testing::Message() << what << ", pieces of " << piece << ", "
                                        << (end.size() == 1 ? "LF" : "CR LF"));
        const std::string text = encode(bytes, end, piece);
        EXPECT_EQ(test::check_ascii85_lines(text, end, Ascii85Encoder::kLineLength), "");
        std::string error;
        std::string_view rest;
        const auto decoded = test::decode_ascii85(text, error, &rest);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
        EXPECT_EQ(rest, end);  // "~>" and the line end close the text
      }
    }
  }
}

// Lines are filled to the longest length, so the text takes as few lines as it can (only the
// line before "~>" may end one short, to keep the mark whole); a line that would begin with
// '%' begins with a space instead.
TEST(Ascii85Encoder, FillsLinesToTheLongestLength) {
  for (const std::string& bytes : {random_bytes(6000, 7), percent_groups(100)}) {
    const std::string text = encode(bytes);
    std::vector<std::size_t> lengths;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lengths.push_back(end - at);
      at = end + 1;
    }
    ASSERT_GE(lengths.size(), 3u);
    for (std::size_t i = 0; i + 2 < lengths.size(); ++i) {
      EXPECT_EQ(lengths[i], Ascii85Encoder::kLineLength) << "line " << i + 1;
    }
  }
  const std::string percents = encode(percent_groups(100));
  EXPECT_NE(percents.find("\n %"), std::string::npos);
}

TEST(Ascii85Encoder, ReportsAFailedWriteAndStopsWriting) {
  test::FailingSink sink;
  Ascii85Encoder encoder(sink);
  const std::string bytes = random_bytes(20000, 3);
  bool ok = true;
  for (std::size_t at = 0; at < bytes.size(); at += 1000)
    ok = encoder.write({bytes.data() + at, 1000}) && ok;
  EXPECT_FALSE(ok);
  EXPECT_FALSE(encoder.finish());
  EXPECT_EQ(sink.calls, 1u);
}

// The counter says the encoder's length without making the text: after every piece (the
// groups complete so far, and the whole text were the data to end there), whatever the data
// (zeros, lines that would start with '%'), the line end and the pieces.
TEST(Ascii85Counter, CountsWhatTheEncoderWrites) {
  const std::string kData[] = {
      "",
      "a",
      random_bytes(1, 1),
      random_bytes(3000, 2),
      random_bytes(3001, 3, 50),
      random_bytes(2999, 4, 95),
      percent_groups(200),
      percent_groups(50) + "\x17" + percent_groups(50),
      std::string(4000, '\0'),
  };
  for (const std::string& data : kData) {
    for (const std::string_view line_end : {std::string_view("\n"), std::string_view("\r\n")}) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(std::to_string(data.size()) + " bytes, pieces of " + std::to_string(piece));
        codec::Ascii85Counter counter(line_end);
        for (std::size_t at = 0; at < data.size(); at += piece) {
          const std::size_t n = std::min(piece, data.size() - at);
          ASSERT_TRUE(counter.write({data.data() + at, n}));
          const std::string text = encode(data.substr(0, at + n), line_end);
          ASSERT_EQ(counter.finished_size(), text.size());
          ASSERT_LE(counter.size(), text.size());
        }
        EXPECT_EQ(counter.finished_size(), encode(data, line_end).size());
      }
    }
  }
}

}  // namespace
}  // namespace monops::codec_test
