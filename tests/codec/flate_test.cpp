// The zlib encoder, coded whole or in pieces side by side: zlib's inflate reads its data back whole
// (the Adler-32 of the pieces put together checked), the same bytes whatever the threads and
// however the input comes, and each piece's window the bytes before it.

#include "codec/flate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>

#include "failing_sink.hpp"
#include "monops/io/text_writer.hpp"

namespace monops::filters_test {
namespace {

using codec::FlateEncoder;
using codec::FlateSplit;

std::string encode(const std::string& bytes, bool threads, std::size_t pieces_of,
                   FlateSplit split = FlateSplit::kPieces) {
  if (threads) split = FlateSplit::kPiecesOnThreads;
  io::StringSink sink;
  FlateEncoder encoder(sink, split);
  for (std::size_t at = 0; at < bytes.size(); at += pieces_of) {
    EXPECT_TRUE(encoder.write({bytes.data() + at, std::min(pieces_of, bytes.size() - at)}));
  }
  EXPECT_TRUE(encoder.finish());
  return sink.text;
}

// zlib's reading of `data`: none unless it is one whole stream, its check value right, and
// nothing follows it.
std::optional<std::string> inflated(const std::string& data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string out;
  char block[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(block);
    z.avail_out = sizeof block;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(block, sizeof block - z.avail_out);
  } while (result == Z_OK);
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole ? std::optional(out) : std::nullopt;
}

// Rows of "text" (a few strokes in white) and of noise, in turn.
std::string page_bytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\xFF');
  for (std::size_t at = 0; at < size; ++at) {
    const std::size_t band = at / 20000 % 3;
    if (band == 1 && rng() % 7 == 0) bytes[at] = static_cast<char>(rng() & 0xF0);
    if (band == 2) bytes[at] = static_cast<char>(rng());
  }
  return bytes;
}

// zlib's own stream of the encoder's settings: those of its pieces, or coded whole.
std::string zlib_stream(const std::string& bytes, bool whole = false) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, FlateEncoder::kLevel, Z_DEFLATED,
                         whole ? FlateEncoder::kWholeWindowBits : FlateEncoder::kWindowBits,
                         whole ? FlateEncoder::kWholeMemLevel : FlateEncoder::kMemLevel,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Flate, ReadsBackWholeTheSameBytesWithThreadsOrNot) {
  constexpr std::size_t kPiece = FlateEncoder::kPiece;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece,
        (2 * FlateEncoder::kThreads + 1) * kPiece + 777}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string bytes = page_bytes(size, static_cast<unsigned>(size));
    const std::string want = encode(bytes, false, bytes.size() + 1);
    EXPECT_EQ(inflated(want), std::optional(bytes));
    // One piece: zlib's stream, byte for byte; so is the input coded whole, however it comes.
    if (size <= kPiece) {
      EXPECT_TRUE(want == zlib_stream(bytes));
    }
    EXPECT_TRUE(encode(bytes, false, 1275, FlateSplit::kWhole) == zlib_stream(bytes, true));
    for (const bool threads : {false, true}) {
      for (const std::size_t pieces_of : {std::size_t{1275}, std::size_t{kPiece + 3}}) {
        SCOPED_TRACE((threads ? "threads, " : "one thread, ") + std::to_string(pieces_of));
        EXPECT_TRUE(encode(bytes, threads, pieces_of) == want);
      }
    }
  }
}

TEST(Flate, EachPieceStartsWithTheBytesBeforeItInItsWindow) {
  // One row of noise, again and again, across many pieces: each piece codes its rows as
  // repeats of the row before, that of the piece before included, so the data are hardly larger
  // than one stream's of the whole (a piece that coded the row afresh would add 2,000 bytes).
  std::mt19937 rng(5);
  std::string row(2000, '\0');
  for (char& c : row) c = static_cast<char>(rng());
  std::string bytes;
  while (bytes.size() < 10 * FlateEncoder::kPiece) bytes += row;
  const std::string data = encode(bytes, true, bytes.size());
  EXPECT_EQ(inflated(data), std::optional(bytes));
  const std::size_t pieces = bytes.size() / FlateEncoder::kPiece + 1;
  EXPECT_LT(data.size(), zlib_stream(bytes).size() + pieces * 200) << "a piece coded the row afresh";
}

TEST(Flate, ReportsAFailedWrite) {
  const std::string bytes = page_bytes(5 * FlateEncoder::kPiece, 9);
  for (const FlateSplit split :
       {FlateSplit::kWhole, FlateSplit::kPieces, FlateSplit::kPiecesOnThreads}) {
    for (const std::size_t accepted : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      test::FailingSink sink(accepted);
      FlateEncoder encoder(sink, split);
      static_cast<void>(encoder.write(bytes));
      EXPECT_FALSE(encoder.finish()) << accepted;
    }
  }
}

}  // namespace
}  // namespace monops::filters_test
