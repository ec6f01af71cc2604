#include "postscript/data_choice.hpp"

#include <algorithm>

#include "codec/run_length.hpp"
#include "pcx/rows.hpp"

namespace monops::postscript {

namespace {

std::uint64_t code_size(Compression compression, const pcx::Image& image,
                        std::string_view line_end) {
  return drawing_code(compression, image.width, image.height, line_end).size();
}

// The most characters of ASCII85 text, "~>" and its line end included, that `bytes` bytes
// make: five characters a group of four, and at each line of at most kLineLength characters
// (at least one fewer of them data, a line may start with a space) a line end.
std::uint64_t max_ascii85_size(std::uint64_t bytes, std::string_view line_end) {
  const std::uint64_t chars = (bytes + 3) / 4 * 5;
  const std::uint64_t lines = chars / (codec::Ascii85Encoder::kLineLength - 1) + 2;
  return chars + lines * (1 + line_end.size()) + 2 + line_end.size();
}

// Writes bytes to a sink and counts the ASCII85 text they will make.
class Ascii85CountingSink final : public io::Sink {
 public:
  Ascii85CountingSink(io::Sink& out, codec::Ascii85Counter& counter) : out_(out), counter_(counter) {}
  bool write(std::span<const char> bytes) override {
    static_cast<void>(counter_.write(bytes));
    return out_.write(bytes);
  }

 private:
  io::Sink& out_;
  codec::Ascii85Counter& counter_;
};

// One way of coding the rows: the compressed bytes into a spill, their size counted as the
// ASCII85 text the job will carry, which is made only for the data chosen.
class CompressedCoder final : public codec::RowCoder {
 public:
  CompressedCoder(io::Sink& spill, Compression compression, std::uint16_t width,
                  std::string_view line_end)
      : counter_(line_end), sink_(spill, counter_),
        coder_(codec::make_row_coder(coding_of(compression), sink_, width)) {}
  void row(std::span<const std::uint8_t> bytes) override { coder_->row(bytes); }
  bool finish() override {
    finished_ = true;
    return coder_->finish();
  }
  std::uint64_t size() const override {
    return finished_ ? counter_.finished_size() : counter_.size();
  }

 private:
  codec::Ascii85Counter counter_;
  Ascii85CountingSink sink_;
  std::unique_ptr<codec::RowCoder> coder_;
  bool finished_ = false;
};

}  // namespace

std::uint64_t hex_data_size(const pcx::Image& image, std::string_view line_end) {
  // "imagedata", an empty line, then one line a row.
  return 9 + 2 * line_end.size() +
         std::uint64_t{image.height} * (2u * std::uint64_t{image.row_bytes} + line_end.size());
}

std::uint64_t max_run_length_data_size(const pcx::Image& image, std::string_view line_end) {
  const std::uint64_t coded =
      codec::max_run_length_size(std::uint64_t{image.height} * image.row_bytes);
  return code_size(Compression::kRunLength, image, line_end) + max_ascii85_size(coded, line_end);
}

DataChoice choose_data(io::ByteSource& input, const pcx::Image& image, bool invert,
                       std::string_view line_end, const JobSettings& settings) {
  DataChoice choice;
  if (image.width == 0 || image.height == 0) return choice;  // no data to draw: hexadecimal
  const std::uint64_t hex = hex_data_size(image, line_end);
  const std::uint64_t max_run_length = max_run_length_data_size(image, line_end);
  const bool run_length = max_run_length < hex;
  const bool file = input.seekable();  // it can be read again, from `start`
  const std::uint64_t start = file ? input.offset() : 0;
  if (!file && !run_length) return choice;  // nothing could be smaller: hexadecimal

  // Each coding is kept while its job stays smaller than the plain one. Run-length data never
  // grow past their largest size, below the hexadecimal data; Group 4 data are given up as
  // soon as they are larger than the run-length data can still become.
  const std::uint64_t g4_code = code_size(Compression::kGroup4, image, line_end);
  const std::uint64_t rl_code = code_size(Compression::kRunLength, image, line_end);
  auto candidates = std::make_unique<codec::Candidates>(
      image.row_bytes, image.height,
      codec::Candidates::Settings{settings.spill_memory, settings.spill_directory,
                                  settings.coder_threads});
  const auto make = [&](Compression compression) {
    return [&image, line_end, compression](io::Sink& sink) -> std::unique_ptr<codec::RowCoder> {
      return std::make_unique<CompressedCoder>(sink, compression, image.width, line_end);
    };
  };
  candidates->add(make(Compression::kGroup4), hex > g4_code ? hex - g4_code - 1 : 0);
  std::size_t coders = 1;
  if (run_length) {
    const std::uint64_t row_bytes = image.row_bytes;
    const std::string_view end = line_end;
    // The bytes the run-length coder holds before it passes them on, and the counter's
    // partial group, count as bytes to come.
    constexpr std::uint64_t kHeld = codec::kRunLengthHeld;
    candidates->add(make(Compression::kRunLength), hex - rl_code - 1,
                    [row_bytes, end](std::uint64_t rows) {
                      return max_ascii85_size(
                                 codec::max_run_length_size(rows * row_bytes + kHeld), end) +
                             kHeld;
                    });
    coders = 2;
  }

  // Input read as it comes cannot be read again: where the spill cannot be made, the rows
  // are coded as they come, as run-length data (never larger than the plain job's).
  if (!file && max_run_length > settings.spill_memory) {
    for (std::size_t i = 0; i < coders; ++i) {
      if (!candidates->spill(i).open_file()) {
        choice.compression = Compression::kRunLength;
        return choice;
      }
    }
  }

  const io::Status status = pcx::read_rows(input, image, invert, [&](std::span<const std::uint8_t> row) {
    candidates->row(row);
    return true;
  });
  if (!status.ok()) {
    candidates->cancel();
    if (file) {
      // Read again, as the plain job, to fail as it does; a file that cannot go back fails
      // wherever it stands.
      static_cast<void>(input.seek(start));
      return choice;
    }
    if (!candidates->spill(1).keeping()) {
      choice.write = DataChoice::Write::kFail;
      choice.status = {io::StatusCode::kTempFileFailed};
      return choice;
    }
    choice.write = DataChoice::Write::kCut;
    choice.compression = Compression::kRunLength;
    choice.candidates = std::move(candidates);
    choice.index = 1;
    choice.status = status;
    return choice;
  }
  candidates->finish();

  // The smallest job kept; Group 4 on a tie.
  std::optional<std::size_t> best;
  std::uint64_t best_size = 0;
  const std::uint64_t codes[] = {g4_code, rl_code};
  for (std::size_t i = 0; i < coders; ++i) {
    if (!candidates->spill(i).keeping()) continue;
    const std::uint64_t size = codes[i] + candidates->data_size(i);
    if (!best || size < best_size) {
      best = i;
      best_size = size;
    }
  }
  if (best) {
    for (std::size_t i = 0; i < coders; ++i) {
      if (i != *best) candidates->release(i);
    }
    choice.write = DataChoice::Write::kCoded;
    choice.compression = *best == 0 ? Compression::kGroup4 : Compression::kRunLength;
    choice.candidates = std::move(candidates);
    choice.index = *best;
    return choice;
  }

  // Nothing kept: Group 4 grew past the plain job (and no run-length data could be smaller),
  // or the spills failed. A file is read again (one that cannot go back fails wherever it
  // stands, as the plain job would).
  if (file) {
    if (input.seek(start) && run_length) choice.compression = Compression::kRunLength;
    return choice;
  }
  choice.write = DataChoice::Write::kFail;
  choice.status = {io::StatusCode::kTempFileFailed};
  return choice;
}

}  // namespace monops::postscript
