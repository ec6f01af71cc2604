#include "pdf/page_data.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "codec/ccitt_g4.hpp"
#include "codec/flate.hpp"
#include "codec/run_length.hpp"
#include "pcx/rows.hpp"
#include "pdf/row_ring.hpp"

namespace monops::pdf {

namespace {

// The spills measure every form whole: no bound but the file system's.
constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};

bool spill_failed(const io::Spill& spill) { return spill.state() == io::Spill::State::kFailed; }

// Pages of at least this many bytes of raw bits are decoded beside their coding.
constexpr std::uint64_t kOverlapBytes = std::uint64_t{1} << 20;

std::span<const char> as_chars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Hands every byte to two sinks.
class TeeSink final : public io::Sink {
 public:
  TeeSink(io::Sink& a, io::Sink& b) : a_(a), b_(b) {}
  bool write(std::span<const char> bytes) override {
    const bool a = a_.write(bytes);
    const bool b = b_.write(bytes);
    return a && b;
  }

 private:
  io::Sink& a_;
  io::Sink& b_;
};

// Counts what passes on to `out`.
class ByteCountingSink final : public io::Sink {
 public:
  explicit ByteCountingSink(io::Sink& out) : out_(out) {}
  bool write(std::span<const char> bytes) override {
    count += bytes.size();
    return out_.write(bytes);
  }
  std::uint64_t count = 0;

 private:
  io::Sink& out_;
};

// Hands `take` white rows until `handed` reaches the image's height.
template <typename Take>
void white_rows(const pcx::Image& image, std::uint32_t handed, Take take) {
  if (handed >= image.height) return;
  const std::vector<std::uint8_t> white(image.row_bytes, 0xFF);  // a set bit is white
  for (; handed < image.height; ++handed) take(std::span<const std::uint8_t>(white), false);
}

// The rows of `image` with the rest of the page white after a row that fails: `take` gets
// every one of its rows, and whether it was read (or is white in place of a row that failed).
template <typename Take>
io::Status read_whole_page(io::ByteSource& input, const pcx::Image& image, bool invert, Take take) {
  std::uint32_t handed = 0;
  const io::Status status = pcx::read_rows(input, image, invert, [&](auto row) {
    ++handed;
    take(row, true);
    return true;
  });
  white_rows(image, handed, take);
  return status;
}

// The first pass over the rows: on a large page decoded on a thread of its own while `take`
// codes them (where no thread can be had, in this one).
template <typename Take>
io::Status first_pass(io::ByteSource& input, const pcx::Image& image, bool invert,
                      std::uint64_t raw, Take& take) {
  if (raw >= kOverlapBytes) {
    try {
      RowRing ring(image.row_bytes);
      return ring.run([&](auto put) { return read_whole_page(input, image, invert, put); }, take);
    } catch (const std::system_error&) {
      // No thread: nothing was read yet.
    }
  }
  return read_whole_page(input, image, invert, take);
}

}  // namespace

PageData::PageData(std::size_t memory) : memory_(memory) {}

io::Status PageData::read(io::ByteSource& input, const pcx::Image& image, bool invert) {
  input_ = &input;
  image_ = &image;
  invert_ = invert;
  coded_.reset();
  raw_.reset();
  filter_ = Filter::kNone;
  const std::uint64_t raw = std::uint64_t{image.height} * image.row_bytes;
  size_ = raw;
  start_ = input.seekable() ? std::optional<std::uint64_t>(input.offset()) : std::nullopt;
  if (!start_) raw_ = std::make_unique<io::Spill>(kUnbounded, memory_);
  if (raw == 0) {
    // Nothing to draw; the rows are still read, and fail as they would for any page.
    return pcx::read_rows(input, image, invert, [](auto) { return true; });
  }

  // Group 4, coded while it stays below the raw bits; the raw rows kept when the input
  // cannot be read again.
  auto group4 = std::make_unique<io::Spill>(kUnbounded, memory_);
  io::Status status;
  {
    codec::G4Encoder encoder(*group4, image.width);
    bool coding = true;
    const auto take = [&](std::span<const std::uint8_t> row, bool read) {
      if (coding) {
        encoder.row(row);
        coding = group4->size() <= raw;
      }
      // The white below a row that failed is not kept: replay() adds it again.
      if (raw_ && read) raw_->write(as_chars(row));
    };
    status = first_pass(input, image, invert, raw, take);
    if (coding) static_cast<void>(encoder.finish());
    if (!coding || group4->size() > raw) group4->abandon();
  }
  if (raw_ && spill_failed(*raw_)) return {io::StatusCode::kTempFileFailed};
  if (spill_failed(*group4)) return {io::StatusCode::kTempFileFailed};
  if (group4->keeping() && group4->size() != 0) {
    filter_ = Filter::kGroup4;
    size_ = group4->size();
    coded_ = std::move(group4);
    return status;
  }
  group4.reset();

  // Run-length and zlib data of the same rows, the smaller kept unless the raw bits are
  // smaller still.
  auto run_length = std::make_unique<io::Spill>(kUnbounded, memory_);
  auto flate = std::make_unique<io::Spill>(kUnbounded, memory_);
  {
    codec::RunLengthEncoder run_length_encoder(*run_length);
    codec::FlateEncoder flate_encoder(*flate);
    TeeSink both(run_length_encoder, flate_encoder);
    const bool replayed = replay([&](std::span<const char> bytes) { both.write(bytes); });
    const bool finished = run_length_encoder.finish() && flate_encoder.finish();
    if (!replayed || !finished || spill_failed(*run_length) || spill_failed(*flate)) {
      return {io::StatusCode::kTempFileFailed};
    }
  }
  const std::uint64_t smaller = std::min(run_length->size(), flate->size());
  if (smaller < raw) {
    const bool rl = run_length->size() <= flate->size();
    filter_ = rl ? Filter::kRunLength : Filter::kFlate;
    size_ = smaller;
    coded_ = std::move(rl ? run_length : flate);
  }
  return status;
}

template <typename Take>
bool PageData::replay(Take take) {
  if (!start_) {
    // The raw rows kept in the first pass, then white for the rows that failed.
    class Forward final : public io::Sink {
     public:
      explicit Forward(Take& t) : take_(t) {}
      bool write(std::span<const char> bytes) override {
        take_(bytes);
        return true;
      }

     private:
      Take& take_;
    } forward(take);
    const bool copied = raw_->copy_to(forward);
    white_rows(*image_, static_cast<std::uint32_t>(raw_->size() / image_->row_bytes),
               [&](std::span<const std::uint8_t> row, bool) { take(as_chars(row)); });
    return copied;
  }
  // The input once more, from the page's first row. A file that changed in between still
  // gives every row (white where it now fails), so that the sizes stay as measured.
  const bool back = input_->seek(*start_);
  static_cast<void>(
      read_whole_page(*input_, *image_, invert_,
                      [&](std::span<const std::uint8_t> row, bool) { take(as_chars(row)); }));
  return back;
}

bool PageData::write(io::Sink& out) {
  ByteCountingSink counted(out);
  bool ok = true;
  if (coded_) {
    ok = coded_->copy_to(counted);
  } else if (size_ != 0) {
    ok = replay([&](std::span<const char> bytes) {
      // Never more than measured, whatever a changed input gives.
      const std::uint64_t room = size_ - counted.count;
      counted.write(
          bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()))));
    });
  }
  if (counted.count < size_) {
    ok = false;
    static constexpr std::array<char, 4096> kZeros{};
    while (counted.count < size_) {
      const std::uint64_t left = size_ - counted.count;
      counted.write(std::span<const char>(kZeros).first(
          static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeros.size()))));
    }
  }
  return ok && counted.count == size_;
}

}  // namespace monops::pdf
