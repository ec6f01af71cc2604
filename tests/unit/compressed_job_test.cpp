// The choice of a compressed job's image data: Group 4 where it is smaller, run-length data
// where Group 4 grows (a dither) or the input can be read only once, hexadecimal data where
// neither is smaller; never a job larger than the plain one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "ascii85_reference.hpp"
#include "bytes.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/image.hpp"
#include "monops/pcx/pages.hpp"
#include "dcx_builder.hpp"
#include "files.hpp"
#include "monops/postscript/job.hpp"
#include "monops/postscript/prolog.hpp"
#include "pcx_builder.hpp"
#include "postscript/data_choice.hpp"
#include "postscript/filtered_encoder.hpp"
#include "run_length_reference.hpp"

namespace monops::postscript {
namespace {

using Rows = std::vector<std::vector<std::uint8_t>>;

std::string pcx_of(std::uint16_t width, const Rows& rows) {
  test::PcxFields f;
  f.xmax = static_cast<std::uint16_t>(width - 1);
  f.ymax = static_cast<std::uint16_t>(rows.size() - 1);
  f.bytes_per_line = static_cast<std::uint16_t>(rows.empty() ? 0 : rows[0].size());
  return test::pcx_file(f, test::encode_rows(rows));
}

// A page of text, roughly: white with a few black bars.
Rows sparse(std::size_t row_bytes, std::size_t height) {
  Rows rows(height, std::vector<std::uint8_t>(row_bytes, 0xFF));
  for (std::size_t y = 10; y < height; y += 16) {
    for (std::size_t x = 2; x + 3 < row_bytes; x += 9) rows[y][x] = rows[y][x + 1] = 0x00;
  }
  return rows;
}

// One-pixel checks: every pixel changes colour, along the row and down the column.
Rows checks(std::size_t row_bytes, std::size_t height) {
  Rows rows(height, std::vector<std::uint8_t>(row_bytes));
  for (std::size_t y = 0; y < height; ++y) {
    for (std::uint8_t& b : rows[y]) b = y % 2 ? 0x55 : 0xAA;
  }
  return rows;
}

struct Written {
  io::Status status;
  std::string job;
};

Written write(io::ByteSource& input, const JobSettings& settings) {
  io::StringSink sink;
  io::TextWriter out(sink);
  pcx::Image image;
  Written w;
  w.status = pcx::open_image(input, image);
  if (w.status.ok()) {
    PrologCopier prolog(Prolog::builtin());
    const Placement placement{"300", "0", "0", "100", "100", "100", {0, 0, 1, 1}};
    w.status = write_job(input, image, placement, settings, prolog, out);
  }
  out.flush();
  w.job = sink.text;
  return w;
}

Written write(const std::string& pcx, bool compress,
              std::size_t spill_memory = JobSettings{}.spill_memory) {
  io::ByteSource input(test::bytes_of(pcx));  // memory held whole: it can be read twice
  JobSettings settings;
  settings.compress = compress;
  settings.spill_memory = spill_memory;
  return write(input, settings);
}

enum class Data { kHex, kGroup4, kRunLength };

Data data_of(const std::string& job) {
  if (job.find("/CCITTFaxDecode filter image") != std::string::npos) return Data::kGroup4;
  if (job.find("/RunLengthDecode filter image") != std::string::npos) return Data::kRunLength;
  return Data::kHex;
}

// A job asked for compressed data says LanguageLevel 2 whatever its data: as the plain job
// reads with that one line changed.
std::string as_level2(std::string job) {
  const std::size_t at = job.find("%%LanguageLevel: 1\r\n");
  if (at != std::string::npos) job.replace(at, 18, "%%LanguageLevel: 2");
  return job;
}

// The ASCII85 text between the drawing code and the end of the page.
std::string data_text(const std::string& job) {
  const std::size_t from = job.find("} exec\r\n") + 8;
  const std::size_t to = job.find("~>\r\n", from) + 4;
  return job.substr(from, to - from);
}

TEST(CompressedJob, ChoosesTheSmallestDataKnownBeforeWriting) {
  struct Case {
    const char* name;
    std::uint16_t width;
    Rows rows;
    Data want;
  };
  const Case kCases[] = {
      {"text page", 800, sparse(100, 300), Data::kGroup4},
      {"one-pixel checks", 800, checks(100, 300), Data::kRunLength},
      // The drawing code alone is larger than the rows as hexadecimal digits.
      {"one pixel", 1, {{0x00}}, Data::kHex},
      {"no columns", 0, Rows(3, std::vector<std::uint8_t>(1)), Data::kHex},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string pcx = pcx_of(c.width, c.rows);
    const Written plain = write(pcx, false);
    const Written compressed = write(pcx, true);
    ASSERT_TRUE(plain.status.ok());
    ASSERT_TRUE(compressed.status.ok());
    EXPECT_EQ(data_of(compressed.job), c.want);
    EXPECT_LE(compressed.job.size(), plain.job.size());
    EXPECT_NE(compressed.job.find("\r\n%%LanguageLevel: 2\r\n"), std::string::npos);
    if (c.want == Data::kHex) {
      EXPECT_EQ(compressed.job, as_level2(plain.job));
      continue;
    }
    EXPECT_LT(compressed.job.size(), plain.job.size());
    EXPECT_EQ(test::check_ascii85_lines(data_text(compressed.job), "\r\n", 75), "");
    EXPECT_TRUE(compressed.job.ends_with("~>\r\n\r\nshowit\r\n\x04"));
  }
}

// Run-length data decodes to the rows, complemented as the job draws them (bit 1 white).
TEST(CompressedJob, RunLengthDataHoldsTheRows) {
  const Rows rows = checks(100, 300);
  const Written w = write(pcx_of(800, rows), true);
  ASSERT_EQ(data_of(w.job), Data::kRunLength);
  std::string error;
  const auto coded = test::decode_ascii85(data_text(w.job), error);
  ASSERT_TRUE(coded) << error;
  std::string want;
  for (const auto& row : rows) {
    for (const std::uint8_t b : row) want += static_cast<char>(b);
  }
  const auto decoded = test::decode_run_length(*coded, error);
  ASSERT_TRUE(decoded) << error;
  const std::string have(decoded->begin(), decoded->end());
  EXPECT_EQ(have, want);
}

// Group 4 text kept in memory, or all of it in the spill's file: the same job.
TEST(CompressedJob, GroupFourKeptOrSpilledIsTheSameJob) {
  const std::string pcx = pcx_of(800, sparse(100, 300));
  const Written kept = write(pcx, true);
  const Written again = write(pcx, true, 0);
  ASSERT_EQ(data_of(kept.job), Data::kGroup4);
  EXPECT_EQ(again.job, kept.job);
}

// A row that fails while Group 4 is measured: the plain job, as far as it gets, and its status.
TEST(CompressedJob, AShortRowFailsAsThePlainJobDoes) {
  std::string pcx = pcx_of(800, sparse(100, 300));
  pcx.resize(pcx.size() - 40);
  const Written plain = write(pcx, false);
  const Written compressed = write(pcx, true);
  EXPECT_EQ(plain.status.code, io::StatusCode::kShortRow);
  EXPECT_EQ(compressed.status.code, plain.status.code);
  EXPECT_EQ(compressed.status.row, plain.status.row);
  EXPECT_EQ(compressed.job, as_level2(plain.job));
}

// A halftoned picture, roughly: white, with short spans of random bytes. Group 4 codes the
// noise poorly; run-length data carry it almost as it is and the white as runs.
Rows halftone(std::size_t row_bytes, std::size_t height) {
  Rows rows(height, std::vector<std::uint8_t>(row_bytes, 0xFF));
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (auto& row : rows) {
    for (std::size_t x = next() % 40; x < row_bytes; x += 10 + next() % 50) {
      for (std::size_t i = x, n = 1 + next() % 5; i < std::min(row_bytes, x + n); ++i) {
        row[i] = static_cast<std::uint8_t>(next());
      }
    }
  }
  return rows;
}

Written write_through_pipe(const std::string& pcx, const JobSettings& settings) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // Fed from a thread of its own, so that a file larger than the pipe holds gets through.
  std::thread feed([&] {
    for (std::size_t at = 0; at < pcx.size();) {
      const ssize_t n = ::write(fds[1], pcx.data() + at, pcx.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  io::ByteSource input(fds[0], io::CloseFd::kYes);
  const Written w = write(input, settings);
  feed.join();
  return w;
}

// A pipe cannot be read twice, yet it gets the file's choice, by the same exact sizes: the same
// job, spilled to a file or not.
TEST(CompressedJob, APipeGetsTheFilesChoice) {
  struct Case {
    const char* name;
    Rows rows;
    Data want;
  };
  const Case kCases[] = {
      {"text page", sparse(100, 300), Data::kGroup4},
      {"one-pixel checks", checks(100, 300), Data::kRunLength},
      {"halftone", halftone(500, 600), Data::kRunLength},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string pcx = pcx_of(static_cast<std::uint16_t>(8 * c.rows[0].size()), c.rows);
    const Written file = write(pcx, true);
    ASSERT_TRUE(file.status.ok());
    EXPECT_EQ(data_of(file.job), c.want);
    EXPECT_LT(file.job.size(), write(pcx, false).job.size());
    for (const std::size_t memory : {JobSettings{}.spill_memory, std::size_t{0}}) {
      JobSettings settings;
      settings.compress = true;
      settings.spill_memory = memory;
      const Written piped = write_through_pipe(pcx, settings);
      ASSERT_TRUE(piped.status.ok());
      EXPECT_EQ(piped.job, file.job) << "spill memory " << memory;
    }
  }
}

// The halftone's Group 4 data are smaller than the plain job's, but larger than its run-length
// data: both are measured, and the smaller wins, from a file as from a pipe.
TEST(CompressedJob, TheSmallerOfGroupFourAndRunLengthWins) {
  const Rows rows = halftone(500, 600);
  const std::string pcx = pcx_of(4000, rows);
  const Written chosen = write(pcx, true);
  ASSERT_EQ(data_of(chosen.job), Data::kRunLength);
  // Group 4 alone, as the rows give it: the coder the job uses, through the same text.
  io::StringSink g4;
  {
    CompressedData data(g4, Compression::kGroup4, 4000, "\r\n");
    for (const auto& row : rows) {
      std::vector<std::uint8_t> drawn(row);
      for (std::uint8_t& b : drawn) b = static_cast<std::uint8_t>(~b);  // bit 1 white
      data.row(drawn);
    }
    ASSERT_TRUE(data.finish());
  }
  EXPECT_LT(data_text(chosen.job).size(), g4.text.size());
  EXPECT_LT(drawing_code(Compression::kGroup4, 4000, 600, "\r\n").size() + g4.text.size(),
            hex_data_size(pcx::Image{4000, 600, 0, 0, 500}, "\r\n"));
}

// Every page of a PCX or DCX file, as the command line writes them: the job as far as it got,
// and how it ended.
Written write_pages(io::ByteSource& input, const JobSettings& settings) {
  io::StringSink sink;
  Written w;
  {
    io::TextWriter out(sink);
    pcx::Pages pages;
    pcx::Image image;
    w.status = pages.open(input);
    if (w.status.ok()) w.status = pages.open_page(input, 0, image);
    if (w.status.ok()) {
      PrologCopier prolog(Prolog::builtin());
      const Placement placement{"300", "0", "0", "100", "100", "100", {0, 0, 1, 1}};
      PageJob job(out, settings);
      w.status = job.begin(prolog, document_of(pages, placement.box, true));
      for (std::size_t i = 0; w.status.ok();) {
        w.status = job.page(input, image, placement);
        if (!w.status.ok()) {
          w.status = pages.of_page(i, w.status);
          break;
        }
        if (++i == pages.count()) {
          job.end();
          break;
        }
        w.status = pages.open_page(input, i, image);
      }
    }
    out.flush();
  }
  w.job = sink.text;
  return w;
}

JobSettings compressed(bool threads, std::size_t spill_memory = JobSettings{}.spill_memory) {
  JobSettings settings;
  settings.compress = true;
  settings.coder_threads = threads;
  settings.spill_memory = spill_memory;
  return settings;
}

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(test::data_dir() + "/corpus")) {
    if (entry.path().extension() == ".pcx") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The codings on threads of their own write the job the caller's thread alone writes: every
// corpus file, and a DCX file of three of them, from memory and from a pipe.
TEST(CompressedJob, ThreadsOrNotTheSameJob) {
  const std::vector<std::string> files = corpus_files();
  ASSERT_GE(files.size(), 3u);
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::string& file : files) inputs.emplace_back(file, test::read_file(file));
  inputs.emplace_back("three pages",
                      test::dcx_file({test::read_file(files[0]),
                                      test::read_file(files[files.size() / 2]),
                                      test::read_file(files.back())}));
  inputs.emplace_back("a text page", pcx_of(800, sparse(100, 300)));
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    io::ByteSource alone_input(test::bytes_of(bytes));
    const Written alone = write_pages(alone_input, compressed(false));
    for (const std::size_t memory : {JobSettings{}.spill_memory, std::size_t{0}}) {
      io::ByteSource input(test::bytes_of(bytes));
      const Written threads = write_pages(input, compressed(true, memory));
      EXPECT_EQ(threads.status.code, alone.status.code);
      EXPECT_TRUE(threads.job == alone.job) << "spill memory " << memory;
    }
    io::ByteSource piece_by_piece(test::bytes_of(bytes), 1000);  // read as it comes
    const Written piped_alone = write_pages(piece_by_piece, compressed(false));
    io::ByteSource piece_by_piece_again(test::bytes_of(bytes), 1000);
    const Written piped = write_pages(piece_by_piece_again, compressed(true, 0));
    EXPECT_EQ(piped.status.code, piped_alone.status.code);
    EXPECT_TRUE(piped.job == piped_alone.job);
  }
}

// A page cut short: the row that failed and the pages before it, as the plain job reports and
// keeps them, on threads or not, from a file or read as it comes. Read as it comes, the page
// has the run-length data of the rows before the failure, as far as they reached the spill.
TEST(CompressedJob, ACutPageFailsAtItsRowKeepingThePagesBefore) {
  const std::string first = pcx_of(800, sparse(100, 300));
  const std::string second = pcx_of(4000, halftone(500, 600));
  std::string cut = second;
  cut.resize(cut.size() - 2000);
  const std::string whole_file = test::dcx_file({first, second});
  const std::string cut_file = test::dcx_file({first, cut});
  io::ByteSource plain_input(test::bytes_of(cut_file));
  JobSettings plain_settings;
  const Written plain = write_pages(plain_input, plain_settings);
  ASSERT_EQ(plain.status.code, io::StatusCode::kShortRow);
  ASSERT_EQ(plain.status.page, 2);
  for (const bool threads : {false, true}) {
    for (const std::size_t block : {std::size_t{0}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(threads ? "threads" : "one thread") +
                   (block ? ", read as it comes" : ", from memory"));
      const auto source = [&](const std::string& bytes) {
        return block ? std::make_unique<io::ByteSource>(test::bytes_of(bytes), block)
                     : std::make_unique<io::ByteSource>(test::bytes_of(bytes));
      };
      const Written whole = write_pages(*source(whole_file), compressed(threads));
      const Written w = write_pages(*source(cut_file), compressed(threads));
      EXPECT_EQ(w.status.code, plain.status.code);
      EXPECT_EQ(w.status.row, plain.status.row);
      EXPECT_EQ(w.status.height, plain.status.height);
      EXPECT_EQ(w.status.page, plain.status.page);
      // The first page as the whole file's job has it, and the second one's placement.
      const auto data_start = [](const std::string& job) {
        return job.find("scaleit\r\n", job.find("%%Page: 2 2")) + 9;
      };
      const std::size_t at = data_start(whole.job);
      ASSERT_EQ(data_start(w.job), at);
      EXPECT_TRUE(w.job.compare(0, at, whole.job, 0, at) == 0);
      const std::string data = w.job.substr(at);
      if (block == 0) {
        // Hexadecimal data read again, as the plain job has them.
        EXPECT_TRUE(data == plain.job.substr(data_start(plain.job)));
      } else {
        // Run-length data, cut where the coders last handed them on: a part of the whole
        // page's data, drawing code first.
        const std::string whole_data = whole.job.substr(at);
        ASSERT_NE(whole_data.find("/RunLengthDecode filter image"), std::string::npos);
        EXPECT_GT(data.size(), whole_data.find("} exec\r\n") + 8);
        EXPECT_TRUE(whole_data.compare(0, data.size(), data) == 0);
      }
    }
  }
}

}  // namespace
}  // namespace monops::postscript
