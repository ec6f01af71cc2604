#pragma once

// Image data as hexadecimal digits, one line a row: what the prolog's readhexstring reads.

#include "monops/io/text_writer.hpp"
#include "monops/postscript/row_encoder.hpp"

namespace monops::postscript {

class HexRowEncoder final : public RowEncoder {
 public:
  explicit HexRowEncoder(io::TextWriter& out) : out_(out) {}

  // The prolog's imagedata, which reads the rows after an empty line.
  void begin(std::uint16_t, std::uint16_t) override { out_.put("imagedata\n\n"); }
  // Each byte of `bytes` as two upper-case hexadecimal digits, then the writer's line end.
  void row(std::span<const std::uint8_t> bytes) override;
  void finish() override {}

 private:
  io::TextWriter& out_;
};

}  // namespace monops::postscript
