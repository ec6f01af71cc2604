#include "postscript/filtered_encoder.hpp"

#include <cassert>

namespace monops::postscript {

std::string drawing_code(Compression compression, std::uint16_t width, std::uint16_t height,
                         std::string_view line_end) {
  assert(width > 0 && height > 0 && "an image with pixels");
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  const std::string decode =
      compression == Compression::kGroup4
          ? "<< /K -1 /Columns " + w + " /Rows " + h + " /BlackIs1 false >> /CCITTFaxDecode"
          : std::string("/RunLengthDecode");
  // The data file stays on the stack under the image's operands, so that it can be read to
  // its end whether or not the image was drawn (a scale of 0 draws nothing).
  const std::string lines[] = {
      "{ currentfile /ASCII85Decode filter dup",
      "  scx scg mul 0 ne scy scg mul 0 ne and {",
      "    " + w + " " + h + " 1 [1 0 0 -1 0 " + h + "] 5 -1 roll",
      "    " + decode + " filter image",
      "  } { pop } ifelse",
      "  flushfile",
      "} exec",
  };
  std::string code;
  for (const std::string& line : lines) {
    code += line;
    code += line_end;
  }
  return code;
}

CompressedData::CompressedData(io::Sink& sink, Compression compression, std::uint16_t width,
                               std::string_view line_end)
    : text_(sink, line_end), coder_(codec::make_row_coder(coding_of(compression), text_, width)) {}

void CompressedData::row(std::span<const std::uint8_t> bytes) { coder_->row(bytes); }

bool CompressedData::finish() {
  const bool coded = coder_->finish();
  return text_.finish() && coded;
}

void CompressedRowEncoder::begin(std::uint16_t width, std::uint16_t height) {
  out_.put_untranslated(drawing_code(compression_, width, height, out_.line_end()));
  data_.emplace(sink_, compression_, width, out_.line_end());
}

void CompressedRowEncoder::finish() {
  // A failed write shows when the writer is closed.
  static_cast<void>(data_->finish());
  data_.reset();
}

void CodedDataWriter::begin(std::uint16_t width, std::uint16_t height) {
  out_.put_untranslated(drawing_code(compression_, width, height, out_.line_end()));
}

void CodedDataWriter::row(std::span<const std::uint8_t>) {
  assert(false && "the data was coded beforehand");
}

}  // namespace monops::postscript
