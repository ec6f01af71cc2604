// The hex row encoder, against a plain memcpy of the same number of output bytes: hex output
// bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/hex_encoder.hpp"

namespace monops::io {
namespace {

constexpr std::size_t kRowBytes = 1275;  // a 1200 dpi letter page
constexpr std::size_t kRows = 2000;
constexpr std::size_t kOutputBytes = kRows * (2 * kRowBytes + 2);

// Takes the bytes and drops them, so that only the writer is measured.
class DiscardSink final : public Sink {
 public:
  bool write(std::span<const char> bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    total += bytes.size();
    return true;
  }
  std::size_t total = 0;
};

std::vector<std::vector<std::uint8_t>> random_rows() {
  std::mt19937 rng(11);
  std::vector<std::vector<std::uint8_t>> rows(kRows, std::vector<std::uint8_t>(kRowBytes));
  for (auto& row : rows) {
    for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(rng());
  }
  return rows;
}

// The rows as "%02X" pairs and CR LF, one character at a time.
std::string reference_text(const std::vector<std::vector<std::uint8_t>>& rows) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const auto& row : rows) {
    for (const std::uint8_t b : row) {
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

template <Writes kWrites>
void BM_HexRows(benchmark::State& state) {
  const auto rows = random_rows();
  {  // Check the output once before measuring it.
    StringSink sink;
    TextWriter out(sink);
    postscript::HexRowEncoder hex(out);
    for (const auto& row : rows) hex.row(row);
    out.flush();
    if (sink.text != reference_text(rows)) {
      bench::fail_check(state, "hex rows differ from the reference");
      return;
    }
  }
  DiscardSink sink;
  TextWriter out(sink, LineEnds::kCrLf, kWrites);
  postscript::HexRowEncoder hex(out);
  for (auto _ : state) {
    for (const auto& row : rows) hex.row(row);
    out.flush();
  }
  const auto total = state.iterations() * static_cast<std::int64_t>(kOutputBytes);
  if (sink.total != static_cast<std::size_t>(total)) bench::fail_check(state, "output size");
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_HexRows<Writes::kInline>)->Name("RowWriter/hex_rows");
// The same, the full buffers handed to a thread that writes them: the cost of the hand-over.
BENCHMARK(BM_HexRows<Writes::kBehind>)->Name("RowWriter/hex_rows_behind")->UseRealTime();

// The same number of bytes copied row by row into a buffer of the writer's size: the cost of
// moving the output through memory at all.
void BM_MemcpyRows(benchmark::State& state) {
  constexpr std::size_t kLine = 2 * kRowBytes + 2;
  const std::vector<char> source(kLine, 'A');
  std::vector<char> buffer(TextWriter::kBufferSize);
  for (auto _ : state) {
    std::size_t used = 0;
    for (std::size_t r = 0; r < kRows; ++r) {
      if (buffer.size() - used < kLine) used = 0;
      std::memcpy(buffer.data() + used, source.data(), kLine);
      used += kLine;
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kOutputBytes));
}
BENCHMARK(BM_MemcpyRows)->Name("RowWriter/memcpy_reference");

}  // namespace
}  // namespace monops::io
