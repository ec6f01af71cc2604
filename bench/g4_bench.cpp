// The Group 4 encoder on the pages bench/compare.sh renders (bench/inputs/page300.pcx and
// page1200.pcx, made by its first run), and on every other PCX file put in bench/inputs/: raw
// image bytes per second and colour changes per second (the pixels whose colour differs from
// the one before, which is what the encoder's work grows with), the pages' rows held in
// memory. Each page's data are first decoded by libtiff and compared with the rows. For scale,
// libtiff's own encoder of the same rows, through a TIFF file written to memory.

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/pcx/image.hpp"
#include "pcx/scan_line.hpp"
#include "codec/ascii85.hpp"
#include "codec/ccitt_g4.hpp"
#include "tests/support/libtiff_g4.hpp"

namespace monops::codec {
namespace {

struct Page {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rows;  // as the hex path takes them: 1 = white
  std::uint64_t changes = 0;       // pixels whose colour differs from the one before (white)
  std::size_t row_bytes() const { return (std::size_t{width} + 7) / 8; }
};

std::uint64_t count_changes(const Page& p) {
  std::uint64_t n = 0;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.rows.data() + y * p.row_bytes();
    bool before = true;
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const bool white = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
      n += white != before;
      before = white;
    }
  }
  return n;
}

// The page's rows, or none with the reason.
std::optional<Page> load(const std::string& name, std::string& error) {
  const std::string path = std::string(MONOPS_BENCH_INPUTS) + "/" + name + ".pcx";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + " is missing: bench/compare.sh renders it";
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  io::ByteSource source(bytes);
  pcx::Image image;
  if (!pcx::open_image(source, image).ok()) {
    error = path + " is not a 1-bit PCX file";
    return std::nullopt;
  }
  Page page;
  page.width = image.width;
  page.height = image.height;
  const bool complement = image.bit_one_black;
  pcx::LineBuffer line;
  for (std::uint32_t y = 0; y < page.height; ++y) {
    if (!pcx::read_scan_line(image.header, line, source).ok()) {
      error = path + ": a row does not decode";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < page.row_bytes(); ++i) {
      page.rows.push_back(complement ? static_cast<std::uint8_t>(~line[i]) : line[i]);
    }
  }
  page.changes = count_changes(page);
  return page;
}

const Page* page(const std::string& name, benchmark::State& state) {
  static std::map<std::string, std::optional<Page>> pages;
  static std::map<std::string, std::string> errors;
  if (!pages.contains(name)) pages[name] = load(name, errors[name]);
  if (!pages[name]) state.SkipWithError(errors[name].c_str());
  return pages[name] ? &*pages[name] : nullptr;
}

class DiscardSink final : public io::Sink {
 public:
  bool write(std::span<const char> bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    total += bytes.size();
    return true;
  }
  std::size_t total = 0;
};

void encode(const Page& p, io::Sink& out) {
  G4Encoder g4(out, p.width);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    g4.row(std::span(p.rows).subspan(y * p.row_bytes(), p.row_bytes()));
  }
  if (!g4.finish()) std::abort();
}

// The encoded page decodes, by libtiff, to its rows (libtiff gives 1 for black).
bool check(const Page& p) {
  io::StringSink sink;
  encode(p, sink);
  std::string error;
  const auto decoded = test::decode_g4_libtiff(
      {reinterpret_cast<const std::uint8_t*>(sink.text.data()), sink.text.size()}, p.width,
      p.height, error);
  if (!decoded) return false;
  const std::uint8_t last =
      static_cast<std::uint8_t>(0xFF00 >> (p.width % 8 == 0 ? 8 : p.width % 8));
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const std::uint8_t mask = (i + 1) % p.row_bytes() == 0 ? last : 0xFF;
    if (((*decoded)[i] ^ static_cast<std::uint8_t>(~p.rows[i])) & mask) return false;
  }
  return true;
}

void BM_G4(benchmark::State& state, const char* name, bool ascii85) {
  const Page* p = page(name, state);
  if (p == nullptr) return;
  if (!check(*p)) {
    bench::fail_check(state, "libtiff decodes other rows");
    return;
  }
  DiscardSink sink;
  for (auto _ : state) {
    if (ascii85) {
      Ascii85Encoder text(sink);
      encode(*p, text);
      if (!text.finish()) std::abort();
    } else {
      encode(*p, sink);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p->rows.size()));
  state.counters["output_bytes"] =
      static_cast<double>(sink.total) / static_cast<double>(state.iterations());
  state.counters["changes_per_second"] =
      benchmark::Counter(static_cast<double>(p->changes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_G4, page300, "page300", false)
    ->Name("G4/page300")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4, page1200, "page1200", false)
    ->Name("G4/page1200")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4, page1200_ascii85, "page1200", true)
    ->Name("G4_ASCII85/page1200")
    ->Unit(benchmark::kMillisecond);

// The other pages of bench/inputs/, by name, in name order.
const bool others_registered = [] {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(MONOPS_BENCH_INPUTS, ec)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".pcx" && stem != "page300" && stem != "page1200") {
      names.push_back(stem);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    benchmark::RegisterBenchmark(("G4/" + name).c_str(), [name](benchmark::State& state) {
      BM_G4(state, name.c_str(), false);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// libtiff's Group 4 encoder on the same rows: a TIFF file of one strip written to memory
// through TIFFWriteScanline, with its rows inverted (libtiff codes 0 as white).
struct TiffMemory {
  std::vector<std::uint8_t> bytes;
  std::uint64_t pos = 0;
};
tmsize_t tiff_write(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<TiffMemory*>(h);
  const auto n = static_cast<std::size_t>(size);
  if (f->bytes.size() < f->pos + n) f->bytes.resize(f->pos + n);
  std::memcpy(f->bytes.data() + f->pos, buf, n);
  f->pos += n;
  return size;
}
tmsize_t tiff_read(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<TiffMemory*>(h);
  f->pos = (whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->bytes.size() : 0) + off;
  return f->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

void BM_LibtiffG4(benchmark::State& state, const char* name) {
  const Page* p = page(name, state);
  if (p == nullptr) return;
  std::vector<std::uint8_t> row(p->row_bytes());
  std::size_t total = 0;
  for (auto _ : state) {
    TiffMemory file;
    TIFF* tif = TIFFClientOpen("bench", "w", &file, tiff_read, tiff_write, tiff_seek, tiff_close,
                               tiff_size, tiff_map, tiff_unmap);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p->width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p->height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p->height);
    for (std::uint32_t y = 0; y < p->height; ++y) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = static_cast<std::uint8_t>(~p->rows[y * row.size() + i]);
      }
      if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) std::abort();
    }
    TIFFClose(tif);
    total = file.bytes.size();
    benchmark::DoNotOptimize(file.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p->rows.size()));
  state.counters["tiff_bytes"] = static_cast<double>(total);
}
BENCHMARK_CAPTURE(BM_LibtiffG4, page1200, "page1200")
    ->Name("LibtiffG4/page1200")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace monops::codec
