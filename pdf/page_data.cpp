#include "pdf/page_data.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "codec/row_coder.hpp"
#include "pcx/rows.hpp"

namespace monops::pdf {

namespace {

// The codings measured, in the order that settles a tie: Group 4 first, then the raw bits.
struct Form {
  codec::Coding coding;
  Filter filter;
};
constexpr Form kForms[] = {
    {codec::Coding::kGroup4, Filter::kGroup4},
    {codec::Coding::kRaw, Filter::kNone},
    {codec::Coding::kRunLength, Filter::kRunLength},
    {codec::Coding::kFlate, Filter::kFlate},
};

}  // namespace

PageData::PageData(std::size_t memory, bool threads) : memory_(memory), threads_(threads) {}

io::Status PageData::read(io::ByteSource& input, const pcx::Image& image, bool invert) {
  candidates_.reset();
  filter_ = Filter::kNone;
  const std::uint64_t raw = std::uint64_t{image.height} * image.row_bytes;
  size_ = raw;
  if (raw == 0) {
    // Nothing to draw; the rows are still read, and fail as they would for any page.
    return pcx::read_rows(input, image, invert, [](auto) { return true; });
  }

  // Every form is kept whatever its size (no bound): one is given up only when another
  // (the raw bits, whose size is known, or run-length data, whose largest size is) is sure to
  // be smaller, or its spill fails. The raw bits' size is known from the start: they are given
  // up as soon as the run-length data are sure to end smaller, a few rows into a page that
  // compresses at all, before their spill has to keep much.
  auto candidates = std::make_unique<codec::Candidates>(
      image.row_bytes, image.height, codec::Candidates::Settings{memory_, {}, threads_});
  const std::uint64_t row_bytes = image.row_bytes;
  const std::uint16_t width = image.width;
  const codec::FlateSplit flate = codec::FlateEncoder::split_for(raw, threads_);
  for (const Form& form : kForms) {
    codec::Candidates::MostToCome most;
    std::uint64_t least = 0;
    if (form.coding == codec::Coding::kRaw) {
      most = [row_bytes](std::uint64_t rows) { return rows * row_bytes; };
      least = raw;
    } else if (form.coding == codec::Coding::kRunLength) {
      most = [row_bytes](std::uint64_t rows) {
        return codec::max_run_length_to_come(rows * row_bytes);
      };
    }
    candidates->add(
        [coding = form.coding, width, flate](io::Sink& sink) {
          return codec::make_row_coder(coding, sink, width, flate);
        },
        ~std::uint64_t{0}, std::move(most), least);
  }

  // A row that fails ends the reading; the page is still coded whole, white below it.
  std::uint32_t handed = 0;
  const io::Status status = pcx::read_rows(input, image, invert, [&](std::span<const std::uint8_t> row) {
    candidates->row(row);
    ++handed;
    return true;
  });
  if (handed < image.height) {
    const std::vector<std::uint8_t> white(image.row_bytes, 0xFF);  // a set bit is white
    for (; handed < image.height; ++handed) candidates->row(white);
  }
  candidates->finish();

  // The smallest, as the page would have it with every temporary file it wanted: where that
  // one's spill failed, the data the page needs cannot be had, and a smaller second best would
  // make other bytes than the run that had them.
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < candidates->size(); ++i) {
    if (candidates->given_up(i)) continue;
    if (!best || candidates->data_size(i) < candidates->data_size(*best)) best = i;
  }
  if (!best || !candidates->spill(*best).keeping()) return {io::StatusCode::kTempFileFailed};
  for (std::size_t i = 0; i < candidates->size(); ++i) {
    if (i != *best) candidates->release(i);
  }
  chosen_ = *best;
  filter_ = kForms[chosen_].filter;
  size_ = candidates->data_size(chosen_);
  candidates_ = std::move(candidates);
  return status;
}

bool PageData::write(io::Sink& out) {
  codec::ByteCountingSink counted(out);
  bool ok = true;
  if (candidates_) ok = candidates_->spill(chosen_).copy_to(counted);
  if (counted.count < size_) {
    ok = false;
    static constexpr std::array<char, 4096> kZeros{};
    while (counted.count < size_) {
      const std::uint64_t left = size_ - counted.count;
      static_cast<void>(counted.write(std::span<const char>(kZeros).first(
          static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeros.size())))));
    }
  }
  return ok && counted.count == size_;
}

}  // namespace monops::pdf
