#include "codec/flate.hpp"

#include <zlib.h>

#include <limits>

namespace monops::codec {

struct FlateEncoder::State {
  z_stream stream{};
  unsigned char block[16384];
  bool open = false;
};

FlateEncoder::FlateEncoder(io::Sink& out, int level)
    : out_(out), state_(std::make_unique<State>()) {
  state_->open = deflateInit(&state_->stream, level) == Z_OK;
  failed_ = !state_->open;
}

FlateEncoder::~FlateEncoder() {
  if (state_->open) deflateEnd(&state_->stream);
}

bool FlateEncoder::run(std::span<const char> bytes, bool end) {
  z_stream& z = state_->stream;
  // zlib counts in uInt: hand the bytes on in pieces it can count.
  constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();
  do {
    const std::size_t piece = bytes.size() < kMaxPiece ? bytes.size() : kMaxPiece;
    // zlib never writes through next_in; its interface predates const.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(piece);
    bytes = bytes.subspan(piece);
    const int flush = end && bytes.empty() ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      z.next_out = state_->block;
      z.avail_out = sizeof state_->block;
      result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) return false;
      const std::size_t made = sizeof state_->block - z.avail_out;
      if (made != 0 && !out_.write({reinterpret_cast<const char*>(state_->block), made})) {
        return false;
      }
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  } while (!bytes.empty());
  return true;
}

bool FlateEncoder::write(std::span<const char> bytes) {
  if (!failed_ && !bytes.empty() && !run(bytes, false)) failed_ = true;
  return !failed_;
}

bool FlateEncoder::finish() {
  if (!failed_ && !run({}, true)) failed_ = true;
  return !failed_;
}

}  // namespace monops::codec
