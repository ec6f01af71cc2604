#pragma once

// Image data that a Level 2 printer decodes itself: the rows compressed (CCITT Group 4, or
// run-length coding) and written as ASCII85 text, after the few lines of PostScript that draw
// them with the standard decode filters. They draw with the image matrix and the polarity of
// the hexadecimal data (a set bit is white), and nothing at a scale of 0, as the prolog's
// imagedata does; then they read the data to its end ("~>").

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "monops/io/text_writer.hpp"
#include "monops/postscript/row_encoder.hpp"
#include "codec/ascii85.hpp"
#include "codec/row_coder.hpp"

namespace monops::postscript {

enum class Compression : std::uint8_t { kGroup4, kRunLength };

// The codec's coding of a compression's bytes.
constexpr codec::Coding coding_of(Compression compression) {
  return compression == Compression::kGroup4 ? codec::Coding::kGroup4 : codec::Coding::kRunLength;
}

// The PostScript that draws an image of `width` x `height` (both above 0) from the data that
// follows it, each line ended by `line_end`; its last token is the one whose run reads the
// data, so the data follows right behind it.
std::string drawing_code(Compression compression, std::uint16_t width, std::uint16_t height,
                         std::string_view line_end);

// Writes bytes into a TextWriter as they are (no line end translated).
class WriterSink final : public io::Sink {
 public:
  explicit WriterSink(io::TextWriter& out) : out_(out) {}
  bool write(std::span<const char> bytes) override {
    out_.put_untranslated({bytes.data(), bytes.size()});
    return true;  // a failed write shows when the writer is closed
  }

 private:
  io::TextWriter& out_;
};

// The rows of one image coded into `sink` as ASCII85 text of their compressed form, lines
// ended by `line_end`, "~>" last. The text only: no drawing code.
class CompressedData {
 public:
  CompressedData(io::Sink& sink, Compression compression, std::uint16_t width,
                 std::string_view line_end);
  CompressedData(const CompressedData&) = delete;
  CompressedData& operator=(const CompressedData&) = delete;

  void row(std::span<const std::uint8_t> bytes);
  // False when a write to the sink failed.
  [[nodiscard]] bool finish();

 private:
  codec::Ascii85Encoder text_;
  std::unique_ptr<codec::RowCoder> coder_;
};

// The drawing code and the data, written as the rows come.
class CompressedRowEncoder final : public RowEncoder {
 public:
  CompressedRowEncoder(io::TextWriter& out, Compression compression)
      : out_(out), sink_(out), compression_(compression) {}

  void begin(std::uint16_t width, std::uint16_t height) override;
  void row(std::span<const std::uint8_t> bytes) override { data_->row(bytes); }
  void finish() override;

 private:
  io::TextWriter& out_;
  WriterSink sink_;
  Compression compression_;
  std::optional<CompressedData> data_;
};

// The drawing code alone: the data, coded beforehand, are written after it by whoever holds
// them. It takes no rows.
class CodedDataWriter final : public RowEncoder {
 public:
  CodedDataWriter(io::TextWriter& out, Compression compression)
      : out_(out), compression_(compression) {}

  void begin(std::uint16_t width, std::uint16_t height) override;
  void row(std::span<const std::uint8_t> bytes) override;
  void finish() override {}

 private:
  io::TextWriter& out_;
  Compression compression_;
};

}  // namespace monops::postscript
