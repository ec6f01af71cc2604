/*
 * Puts one interface over the Group 4, run-length and zlib encoders and over plain copying, so
 * that callers feed rows, call finish() and read size() alike for each coding. The encoders write
 * through a counting sink, while raw rows go straight to the caller's sink, which must outlive the
 * coder.
 */
#include "codec/row_coder.hpp"

#include <optional>

#include "codec/ccitt_g4.hpp"
#include "codec/flate.hpp"
#include "codec/run_length.hpp"

namespace monops::codec {

namespace {

std::span<const char> as_chars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class Group4Coder final : public RowCoder {
 public:
  Group4Coder(io::Sink& out, std::uint16_t width) : counted_(out), encoder_(counted_, width) {}
  void row(std::span<const std::uint8_t> bytes) override { encoder_.row(bytes); }
  bool finish() override { return encoder_.finish(); }
  std::uint64_t size() const override { return counted_.count; }

 private:
  ByteCountingSink counted_;
  G4Encoder encoder_;
};

// A coder of bytes (run-length, zlib) that takes the rows as they are.
template <typename Encoder>
class ByteCoder final : public RowCoder {
 public:
  template <typename... Settings>
  explicit ByteCoder(io::Sink& out, Settings... settings)
      : counted_(out), encoder_(counted_, settings...) {}
  void row(std::span<const std::uint8_t> bytes) override {
    static_cast<void>(encoder_.write(as_chars(bytes)));  // a failure shows at finish()
  }
  void rows(std::span<const std::uint8_t> bytes, std::size_t) override { row(bytes); }
  bool finish() override { return encoder_.finish(); }
  std::uint64_t size() const override { return counted_.count; }

 private:
  // Declared before encoder_, as members are built in this order and the encoder is handed this
  // sink.
  ByteCountingSink counted_;
  Encoder encoder_;
};

class RawCoder final : public RowCoder {
 public:
  explicit RawCoder(io::Sink& out) : out_(out) {}
  void row(std::span<const std::uint8_t> bytes) override {
    // The write stands before the && so that it is still tried after an earlier failure, while
    // written_ stays false once false.
    written_ = out_.write(as_chars(bytes)) && written_;
    size_ += bytes.size();
  }
  void rows(std::span<const std::uint8_t> bytes, std::size_t) override { row(bytes); }
  bool finish() override { return written_; }
  std::uint64_t size() const override { return size_; }

 private:
  io::Sink& out_;
  std::uint64_t size_ = 0;
  bool written_ = true;
};

}  // namespace

std::unique_ptr<RowCoder> make_row_coder(Coding coding, io::Sink& out, std::uint16_t width,
                                         FlateSplit flate) {
  switch (coding) {
    case Coding::kGroup4:
      return std::make_unique<Group4Coder>(out, width);
    case Coding::kRunLength:
      return std::make_unique<ByteCoder<RunLengthEncoder>>(out);
    case Coding::kFlate:
      return std::make_unique<ByteCoder<FlateEncoder>>(out, flate);
    case Coding::kRaw:
      return std::make_unique<RawCoder>(out);
  }
  // Reached only when `coding` holds a value outside the enumerators.
  return nullptr;
}

std::uint64_t max_run_length_to_come(std::uint64_t bytes) {
  // Held bytes count twice, as input yet to be coded and as output waiting to go: with 0 bytes to
  // come, (8456 + 66 + 2) + 8456 = 16980.
  return max_run_length_size(bytes + kRunLengthHeld) + kRunLengthHeld;
}

}  // namespace monops::codec
