#include "images.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "monops/io/byte_source.hpp"
#include "monops/pcx/image.hpp"
#include "pcx/scan_line.hpp"

namespace monops::codec_test {

void PrintTo(const Image& image, std::ostream* os) {
  *os << image.name << " (" << image.width << " x " << image.height << ")";
}

namespace {

using Pixel = std::function<bool(std::uint32_t x, std::uint32_t y)>;  // true: white

Image draw(std::string name, std::uint32_t width, std::uint32_t height, const Pixel& white) {
  Image image{std::move(name), width, height, {}};
  image.rows.assign(image.row_bytes() * height, 0);
  std::minstd_rand junk(width * 31 + height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.rows.data() + y * image.row_bytes();
    for (std::uint32_t x = 0; x < width; ++x) {
      if (white(x, y)) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    }
    if (width % 8 != 0) {
      const auto pad = static_cast<std::uint8_t>(0xFF >> (width % 8));
      row[width / 8] = static_cast<std::uint8_t>(row[width / 8] | (junk() & pad));
    }
  }
  return image;
}

// A row of alternating runs of the given lengths, white first, the same in every row.
Image runs(std::string name, const std::vector<std::uint32_t>& lengths, std::uint32_t height) {
  std::vector<bool> line;
  bool white = true;
  for (const std::uint32_t n : lengths) {
    line.insert(line.end(), n, white);
    white = !white;
  }
  return draw(std::move(name), static_cast<std::uint32_t>(line.size()), height,
              [line](std::uint32_t x, std::uint32_t) { return static_cast<bool>(line[x]); });
}

Image noise(std::string name, std::uint32_t width, std::uint32_t height, double black,
            std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution ink(black);
  std::vector<bool> pixels(std::size_t{width} * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = !ink(rng);
  return draw(std::move(name), width, height, [pixels, width](std::uint32_t x, std::uint32_t y) {
    return static_cast<bool>(pixels[std::size_t{y} * width + x]);
  });
}

std::vector<Image> make_drawn() {
  std::vector<Image> out;
  const auto all = [](bool white) {
    return [white](std::uint32_t, std::uint32_t) { return white; };
  };
  // Blank and solid rows, among them runs longer than any one make-up code covers.
  for (const std::uint32_t w :
       {1u, 7u, 8u, 9u, 63u, 64u, 65u, 1728u, 2560u, 2623u, 2624u, 2625u, 5185u, 10200u}) {
    out.push_back(draw("white_" + std::to_string(w), w, 3, all(true)));
    out.push_back(draw("black_" + std::to_string(w), w, 3, all(false)));
  }
  // White above black and black above white.
  out.push_back(draw("white_then_black", 100, 6, [](auto, std::uint32_t y) { return y < 3; }));
  out.push_back(draw("black_then_white", 100, 6, [](auto, std::uint32_t y) { return y >= 3; }));
  // Every width from 1 to 70, random pixels.
  for (std::uint32_t w = 1; w <= 70; ++w) {
    out.push_back(noise("noise_w" + std::to_string(w), w, 1 + w % 9, 0.5, w));
  }
  // The fax width, and single rows.
  out.push_back(noise("fax_sparse", 1728, 60, 0.03, 1));
  out.push_back(noise("fax_dense", 1728, 30, 0.5, 2));
  out.push_back(noise("one_row_1728", 1728, 1, 0.5, 3));
  out.push_back(noise("one_row_13", 13, 1, 0.5, 4));
  out.push_back(draw("one_pixel_black", 1, 1, all(false)));
  out.push_back(draw("one_pixel_white", 1, 1, all(true)));
  // Alternating pixels: columns, rows and a checkerboard, at widths odd and even.
  for (const std::uint32_t w : {1u, 2u, 15u, 64u, 1728u}) {
    const std::string n = std::to_string(w);
    out.push_back(draw("columns_" + n, w, 4, [](std::uint32_t x, auto) { return x % 2 == 0; }));
    out.push_back(
        draw("columns_black_first_" + n, w, 4, [](std::uint32_t x, auto) { return x % 2 == 1; }));
    out.push_back(draw("rows_" + n, w, 5, [](auto, std::uint32_t y) { return y % 2 == 0; }));
    out.push_back(draw("checker_" + n, w, 5,
                       [](std::uint32_t x, std::uint32_t y) { return (x + y) % 2 == 0; }));
  }
  // Runs on both sides of every boundary of the code tables, in both colours, in rows of their
  // own and beside other runs so that horizontal mode codes them.
  const std::vector<std::uint32_t> lengths = {
      0,    1,    2,    3,    4,    63,   64,   65,   127,  128,  129,  1727, 1728, 1729,
      1791, 1792, 1793, 2559, 2560, 2561, 2623, 2624, 2625, 5120, 5183, 5184, 5185, 7000};
  for (const std::uint32_t n : lengths) {
    if (n == 0) continue;
    out.push_back(runs("run_white_" + std::to_string(n), {n, 5, 9}, 2));
    out.push_back(runs("run_black_" + std::to_string(n), {7, n, 11}, 2));
  }
  out.push_back(runs("runs_mixed", {0, 3, 64, 1, 2560, 2, 70, 1800, 5, 2624}, 3));
  // Edges that move by 0 to 5 pixels a row: vertical mode at each offset, then horizontal.
  for (std::int32_t step = -5; step <= 5; ++step) {
    const std::string slant =
        step < 0 ? "left_" + std::to_string(-step) : "right_" + std::to_string(step);
    out.push_back(draw("slant_" + slant, 200, 30, [step](std::uint32_t x, std::uint32_t y) {
      const std::int64_t edge = 100 + std::int64_t{step} * y;
      const auto xi = static_cast<std::int64_t>(x);
      return xi < edge || xi >= edge + 7;
    }));
  }
  // Marks above white: pass mode.
  out.push_back(draw("pass", 120, 8, [](std::uint32_t x, std::uint32_t y) {
    return y % 2 == 1 || x % 10 > 2 || (x / 10) % 2 == 0;
  }));
  // A black first and last column.
  out.push_back(
      draw("edges", 77, 9, [](std::uint32_t x, std::uint32_t) { return x != 0 && x != 76; }));
  // Random noise of several densities.
  for (const double black : {0.01, 0.1, 0.5, 0.9, 0.99}) {
    out.push_back(noise("noise_" + std::to_string(static_cast<int>(black * 100)), 301, 41, black,
                        static_cast<std::uint32_t>(black * 1000)));
  }
  return out;
}

// Rows that evolve as the rows of a page do: each from the one above by moving its edges a few
// pixels, dropping or adding runs, now and then repeating it or starting afresh, with runs short,
// long and longer than any one make-up code covers. Seeded: the same images every run.
Image evolving(std::string name, std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const auto uniform = [&rng](std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
  };
  const auto run_length = [&]() -> std::uint32_t {
    switch (uniform(0, 9)) {
      case 0:
        return uniform(64, 7000);
      case 1:
      case 2:
        return uniform(10, 200);
      default:
        return uniform(1, 9);
    }
  };
  const auto fresh = [&]() {
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t sum = 0; sum < width;) {
      lengths.push_back(std::min(run_length(), width - sum));
      sum += lengths.back();
    }
    return lengths;
  };
  // Each row as its runs, white first (the first may be empty).
  std::vector<std::uint32_t> lengths = fresh();
  if (uniform(0, 1) == 0) lengths.insert(lengths.begin(), 0);
  std::vector<bool> pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t what = uniform(0, 19);
    if (what == 0) {
      lengths = fresh();
    } else if (what > 4) {  // else the row repeats the one above
      std::vector<std::uint32_t> next;
      for (const std::uint32_t n : lengths) {
        const std::uint32_t change = uniform(0, 29);
        if (change == 0) continue;                       // the run goes
        if (change == 1) next.push_back(uniform(1, 5));  // a new run beside it
        const auto moved =
            static_cast<std::int64_t>(n) + static_cast<std::int64_t>(uniform(0, 8)) - 4;
        next.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(moved, 1)));
      }
      lengths = std::move(next);
    }
    // The row's pixels: the runs cut or stretched to the width.
    bool white = true;
    std::uint32_t x = 0;
    for (const std::uint32_t n : lengths) {
      for (std::uint32_t i = 0; i < n && x < width; ++i, ++x) pixels.push_back(white);
      white = !white;
    }
    for (; x < width; ++x) pixels.push_back(white);
  }
  return draw(std::move(name), width, height, [pixels, width](std::uint32_t x, std::uint32_t y) {
    return static_cast<bool>(pixels[std::size_t{y} * width + x]);
  });
}

std::vector<Image> make_random() {
  std::vector<Image> out;
  std::mt19937 rng(2026);
  std::vector<std::uint32_t> widths = {1,    2,    3,    7,    8,    9,    31,   32,    33,
                                       63,   64,   65,   127,  128,  129,  191,  192,   193,
                                       1728, 2560, 2623, 2624, 4095, 4096, 4097, 10200, 20000};
  for (int i = 0; i < 40; ++i) {
    widths.push_back(std::uniform_int_distribution<std::uint32_t>(1, 12000)(rng));
  }
  std::uint32_t seed = 1;
  for (const std::uint32_t w : widths) {
    const std::string n = std::to_string(w);
    const std::uint32_t height = w > 5000 ? 24 : 60;
    out.push_back(evolving("evolving_" + n + "_" + std::to_string(seed), w, height, seed));
    ++seed;
    for (const double black : {0.02, 0.5, 0.97}) {
      out.push_back(noise("noise_" + n + "_" + std::to_string(static_cast<int>(black * 100)), w,
                          w > 5000 ? 3 : 8, black, seed++));
    }
  }
  return out;
}

std::vector<Image> make_corpus() {
  std::vector<Image> out;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(MONOPS_TEST_DATA)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pcx")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    io::ByteSource source(bytes);
    pcx::Image opened;
    if (!pcx::open_image(source, opened).ok()) continue;
    const pcx::PcxHeader& header = opened.header;
    const std::uint16_t width = opened.width;
    const std::uint16_t height = opened.height;
    const std::size_t row_bytes = opened.row_bytes;
    if (width == 0 || height == 0 || row_bytes > pcx::line_length(header)) continue;
    Image image{path.filename().string(), width, height, {}};
    pcx::LineBuffer line;
    bool complete = true;
    for (std::uint32_t y = 0; y < height && complete; ++y) {
      complete = pcx::read_scan_line(header, line, source).ok();
      if (complete)
        image.rows.insert(image.rows.end(), line.begin(),
                          line.begin() + static_cast<std::ptrdiff_t>(row_bytes));
    }
    if (complete) out.push_back(std::move(image));
  }
  return out;
}

}  // namespace

const std::vector<Image>& drawn_images() {
  static const std::vector<Image> images = make_drawn();
  return images;
}

const std::vector<Image>& random_images() {
  static const std::vector<Image> images = make_random();
  return images;
}

const std::vector<Image>& corpus_images() {
  static const std::vector<Image> images = make_corpus();
  return images;
}

std::string compare_rows(const Image& image, std::span<const std::uint8_t> decoded,
                         bool ones_white) {
  if (decoded.size() != image.rows.size()) {
    return "decoded " + std::to_string(decoded.size()) + " bytes, want " +
           std::to_string(image.rows.size());
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const bool bit = (decoded[y * image.row_bytes() + x / 8] >> (7 - x % 8)) & 1;
      if (bit != (image.white(x, y) == ones_white)) {
        return "first difference at column " + std::to_string(x) + " of row " + std::to_string(y);
      }
    }
  }
  return {};
}

}  // namespace monops::codec_test
