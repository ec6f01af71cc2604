// The scan-line decoder on whole images in memory: decoded bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "monops/pcx/header.hpp"
#include "monops/pcx/image.hpp"
#include "pcx/scan_line.hpp"

namespace monops::pcx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 1200 dpi letter page is 10200 pixels wide: 1275 bytes, padded to an even 1276.
constexpr std::uint16_t kBytesPerLine = 1276;
constexpr std::size_t kRows = 2000;

// Run-length encodes one line the way image writers do: repeats become runs of up to 63,
// single bytes of 0xC0 and above become runs of one, the rest stay literal.
void encode_line(const Bytes& line, Bytes& out) {
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
    if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
    out.push_back(line[i]);
    i += n;
  }
}

// Lines like a scanned page of text: white runs broken by a few short dark marks.
Bytes runs_heavy_line(std::mt19937& rng) {
  Bytes line(kBytesPerLine, 0xFF);
  for (std::size_t i = rng() % 40; i + 4 < line.size(); i += 20 + rng() % 60) {
    for (std::size_t k = 0, w = 1 + rng() % 4; k < w; ++k) {
      line[i + k] = static_cast<std::uint8_t>(rng());
    }
  }
  return line;
}

// Lines of noise below 0xC0 with no repeats: every byte a literal.
Bytes literal_heavy_line(std::mt19937& rng) {
  Bytes line(kBytesPerLine);
  std::uint8_t prev = 0;
  for (std::uint8_t& b : line) {
    do b = static_cast<std::uint8_t>(rng() % 0xC0);
    while (b == prev);
    prev = b;
  }
  return line;
}

PcxHeader header_for(std::uint16_t bytes_per_line) {
  PcxHeader h{};
  h.encoding = 1;  // run-length data (0 would be rows stored raw)
  h.planes = 1;
  h.bytes_per_line.bytes = {static_cast<std::uint8_t>(bytes_per_line & 0xFF),
                            static_cast<std::uint8_t>(bytes_per_line >> 8)};
  return h;
}

template <Bytes (*make_line)(std::mt19937&)>
void BM_DecodeImage(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<Bytes> lines;
  Bytes encoded;
  for (std::size_t r = 0; r < kRows; ++r) {
    lines.push_back(make_line(rng));
    encode_line(lines.back(), encoded);
  }
  const PcxHeader header = header_for(kBytesPerLine);

  {  // Check the decoding once before measuring it.
    io::ByteSource in(encoded);
    LineBuffer line;
    for (const Bytes& want : lines) {
      if (!read_scan_line(header, line, in).ok() || line != want) {
        bench::fail_check(state, "decoded lines differ from the encoded ones");
        return;
      }
    }
  }

  for (auto _ : state) {
    io::ByteSource in(encoded);
    LineBuffer line;
    for (std::size_t r = 0; r < kRows; ++r) {
      benchmark::DoNotOptimize(read_scan_line(header, line, in));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kRows * kBytesPerLine));
  state.counters["encoded_per_decoded"] =
      static_cast<double>(encoded.size()) / static_cast<double>(kRows * kBytesPerLine);
}

BENCHMARK(BM_DecodeImage<runs_heavy_line>)->Name("Decode/runs_heavy");
BENCHMARK(BM_DecodeImage<literal_heavy_line>)->Name("Decode/literal_heavy");

// Every row of a page bench/compare.sh renders, from the file's bytes in memory: the decoder's
// share of any front end's reading of that page (the Python module's pages() among them).
void BM_DecodePage(benchmark::State& state, const char* name) {
  const std::string path = std::string(MONOPS_BENCH_INPUTS) + "/" + name + ".pcx";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    state.SkipWithError((path + " is missing: bench/compare.sh renders it").c_str());
    return;
  }
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Image image;
  for (auto _ : state) {
    io::ByteSource source(bytes);
    if (!open_image(source, image).ok()) {
      state.SkipWithError((path + " is not a 1-bit PCX file").c_str());
      return;
    }
    LineBuffer line;
    for (std::uint16_t r = 0; r < image.height; ++r) {
      if (!read_scan_line(image.header, line, source).ok()) {
        state.SkipWithError((path + ": a row does not decode").c_str());
        return;
      }
      benchmark::DoNotOptimize(line.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(image.height) * image.row_bytes);
}
BENCHMARK_CAPTURE(BM_DecodePage, page1200, "page1200")
    ->Name("Decode/page1200")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace monops::pcx
