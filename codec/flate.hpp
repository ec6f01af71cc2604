#pragma once

// zlib data (RFC 1950) as PDF's FlateDecode filter reads it, from the system's zlib.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "monops/io/text_writer.hpp"

namespace monops::codec {

// Takes bytes as a Sink and writes their compressed form to `out`. Holds zlib's state (some
// 256 KiB) and an output block, whatever the input's size.
class FlateEncoder final : public io::Sink {
 public:
  // zlib's level 1: on pages of text and halftone its data are a few hundredths larger than
  // the default level's (6), and made more than twice as fast.
  static constexpr int kLevel = 1;

  explicit FlateEncoder(io::Sink& out, int level = kLevel);
  ~FlateEncoder() override;
  FlateEncoder(const FlateEncoder&) = delete;
  FlateEncoder& operator=(const FlateEncoder&) = delete;

  // Compresses `bytes`; false once zlib or a write to `out` has failed (output then stops).
  bool write(std::span<const char> bytes) override;
  // Ends the stream and hands everything to `out`.
  [[nodiscard]] bool finish();

 private:
  struct State;
  bool run(std::span<const char> bytes, bool end);

  io::Sink& out_;
  std::unique_ptr<State> state_;
  bool failed_ = false;
};

}  // namespace monops::codec
