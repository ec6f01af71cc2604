#include "codec/flate.hpp"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace monops::codec {

// One piece's coding: its input (its window, then the piece), zlib's state, and its output.
struct FlateEncoder::Coder {
  z_stream stream{};
  bool open = false;
  std::unique_ptr<unsigned char[]> input;  // kWindow + kPiece bytes, made when first needed
  std::size_t window = 0;                  // bytes of window in front of the piece
  std::size_t used = 0;                    // bytes of the piece
  bool last = false;
  // Set by code():
  std::vector<unsigned char> output;
  std::uint32_t adler = 1;
  bool ok = true;
  // Between the thread handing the piece on and the thread coding it (under Workers' mutex).
  bool queued = false;
  bool done = false;
  std::condition_variable changed;  // queued or done was set

  Coder() = default;
  Coder(const Coder&) = delete;
  Coder& operator=(const Coder&) = delete;
  ~Coder() {
    if (open) deflateEnd(&stream);
  }

  void ready() {
    if (!input) input.reset(new unsigned char[kWindow + kPiece]);
  }

  // Codes the piece as raw deflate data, its window preset, ended on a byte boundary unless it
  // is the last.
  void code() {
    output.clear();
    ok = false;
    if (!open) {
      open = deflateInit2(&stream, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel,
                          Z_DEFAULT_STRATEGY) == Z_OK;
      if (!open) return;
    } else if (deflateReset(&stream) != Z_OK) {
      return;
    }
    if (window != 0 &&
        deflateSetDictionary(&stream, input.get(), static_cast<uInt>(window)) != Z_OK) {
      return;
    }
    unsigned char* const piece = input.get() + window;
    adler = static_cast<std::uint32_t>(adler32(1, piece, static_cast<uInt>(used)));
    stream.next_in = piece;
    stream.avail_in = static_cast<uInt>(used);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    constexpr std::size_t kStep = 4096;
    int result = Z_OK;
    do {
      const std::size_t have = output.size();
      output.resize(have + kStep);
      stream.next_out = output.data() + have;
      stream.avail_out = kStep;
      result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) return;
      output.resize(have + kStep - stream.avail_out);
    } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
    ok = true;
  }
};

// The threads that code pieces, one a coder; a piece is handed to coder n % kThreads.
struct FlateEncoder::Workers {
  explicit Workers(std::span<Coder> all) : coders(all) {}
  std::span<Coder> coders;
  std::mutex mutex;
  bool stop = false;
  std::vector<std::jthread> threads;

  ~Workers() {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    for (Coder& coder : coders) coder.changed.notify_all();
    threads.clear();  // joined
  }

  void run(Coder& coder) {
    std::unique_lock lock(mutex);
    for (;;) {
      coder.changed.wait(lock, [&] { return stop || coder.queued; });
      if (stop) return;
      lock.unlock();
      coder.code();
      lock.lock();
      coder.queued = false;
      coder.done = true;
      coder.changed.notify_all();
    }
  }
};

// zlib's own stream of the whole input.
struct FlateEncoder::Whole {
  z_stream stream{};
  unsigned char block[16384];
  bool open = false;

  Whole() {
    open = deflateInit2(&stream, kLevel, Z_DEFLATED, kWholeWindowBits, kWholeMemLevel,
                        Z_DEFAULT_STRATEGY) == Z_OK;
  }
  Whole(const Whole&) = delete;
  Whole& operator=(const Whole&) = delete;
  ~Whole() {
    if (open) deflateEnd(&stream);
  }
};

FlateEncoder::FlateEncoder(io::Sink& out, FlateSplit split)
    : out_(out), threads_(split == FlateSplit::kPiecesOnThreads) {
  if (split == FlateSplit::kWhole) {
    whole_ = std::make_unique<Whole>();
    failed_ = !whole_->open;
  } else {
    coders_.reset(new Coder[threads_ ? kThreads : 1]);
  }
}

bool FlateEncoder::write_whole(std::span<const char> bytes, bool end) {
  z_stream& z = whole_->stream;
  // zlib counts in uInt: hand the bytes on in pieces it can count.
  constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();
  do {
    const std::size_t piece = std::min(bytes.size(), kMaxPiece);
    // zlib never writes through next_in; its interface predates const.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(piece);
    bytes = bytes.subspan(piece);
    const int flush = end && bytes.empty() ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      z.next_out = whole_->block;
      z.avail_out = sizeof whole_->block;
      result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) return false;
      const std::size_t made = sizeof whole_->block - z.avail_out;
      if (made != 0 && !out_.write({reinterpret_cast<const char*>(whole_->block), made})) {
        return false;
      }
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  } while (!bytes.empty());
  return true;
}

FlateEncoder::~FlateEncoder() { workers_.reset(); }

FlateEncoder::Coder& FlateEncoder::current() {
  return coders_[static_cast<std::size_t>(pieces_ % coder_count_)];
}

bool FlateEncoder::hand_on(bool last) {
  Coder& coder = current();
  coder.last = last;
  if (!last && !workers_ && threads_ && pieces_ == 0) {
    // More than one piece: threads to code them side by side, where they can be had.
    auto workers = std::make_unique<Workers>(std::span<Coder>(coders_.get(), kThreads));
    try {
      for (std::size_t i = 0; i < kThreads; ++i) {
        workers->threads.emplace_back([w = workers.get(), c = &coders_[i]] { w->run(*c); });
      }
      workers_ = std::move(workers);
      coder_count_ = kThreads;
    } catch (const std::system_error&) {
      // The threads started stop (none has a piece yet); the caller's thread codes them all.
    }
  }
  if (workers_) {
    {
      const std::lock_guard lock(workers_->mutex);
      coder.queued = true;
      coder.done = false;
    }
    coder.changed.notify_all();
  } else {
    coder.code();
    coder.done = true;
  }
  ++pieces_;
  if (last) return true;

  // The next piece: its coder's last piece written first (the oldest not yet written, as the
  // pieces go round the coders in turn), then the end of this one as its window.
  Coder& next = current();
  if (pieces_ >= coder_count_ && !take(next)) return false;
  next.ready();
  std::memcpy(next.input.get(), coder.input.get() + coder.window + coder.used - kWindow, kWindow);
  next.window = kWindow;
  next.used = 0;
  return true;
}

bool FlateEncoder::take(Coder& coder) {
  if (workers_) {
    std::unique_lock lock(workers_->mutex);
    coder.changed.wait(lock, [&] { return coder.done; });
  }
  coder.done = false;
  ++taken_;
  if (!coder.ok) return false;
  if (!header_written_) {
    // zlib's header: deflate with this window, and the fastest level's flag.
    constexpr unsigned kMethod = ((kWindowBits - 8) << 4) | 8;
    constexpr unsigned kHeader = kMethod << 8;
    constexpr unsigned kChecked = kHeader + 31 - kHeader % 31;
    static_assert(kLevel < 2, "the header's level flag is the fastest's");
    const char header[2] = {static_cast<char>(kChecked >> 8), static_cast<char>(kChecked & 0xFF)};
    if (!out_.write(header)) return false;
    header_written_ = true;
  }
  adler_ = static_cast<std::uint32_t>(
      adler32_combine(adler_, coder.adler, static_cast<z_off_t>(coder.used)));
  return coder.output.empty() ||
         out_.write({reinterpret_cast<const char*>(coder.output.data()), coder.output.size()});
}

bool FlateEncoder::write(std::span<const char> bytes) {
  if (whole_) {
    if (!failed_ && !bytes.empty() && !write_whole(bytes, false)) failed_ = true;
    return !failed_;
  }
  while (!failed_ && !bytes.empty()) {
    Coder& coder = current();
    coder.ready();
    if (coder.used == kPiece) {
      if (!hand_on(false)) failed_ = true;
      continue;
    }
    const std::size_t n = std::min(bytes.size(), kPiece - coder.used);
    std::memcpy(coder.input.get() + coder.window + coder.used, bytes.data(), n);
    coder.used += n;
    bytes = bytes.subspan(n);
  }
  return !failed_;
}

bool FlateEncoder::finish() {
  if (failed_) return false;
  if (whole_) {
    if (!write_whole({}, true)) failed_ = true;
    return !failed_;
  }
  current().ready();
  if (!hand_on(true)) failed_ = true;
  while (!failed_ && taken_ < pieces_) {
    if (!take(coders_[static_cast<std::size_t>(taken_ % coder_count_)])) failed_ = true;
  }
  if (!failed_) {
    const char trailer[4] = {static_cast<char>(adler_ >> 24), static_cast<char>(adler_ >> 16 & 0xFF),
                             static_cast<char>(adler_ >> 8 & 0xFF), static_cast<char>(adler_ & 0xFF)};
    if (!out_.write(trailer)) failed_ = true;
  }
  workers_.reset();
  return !failed_;
}

}  // namespace monops::codec
