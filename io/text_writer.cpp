/*
 * Gathers text in a buffer and passes it to a sink, either in the calling thread or through a
 * WriteBehind thread. The put functions and room() with commit() fill the same buffer, and a full
 * one goes through hand_on(). A failure sticks: later bytes are dropped, and flush() and close()
 * report it.
 */
#include "monops/io/text_writer.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "io/write_behind.hpp"

namespace monops::io {

FdSink::~FdSink() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

namespace {

// A descriptor opened without blocking (a pipe whose reader set O_NONBLOCK, which the writer
// shares) is full for now: wait until it takes bytes again, or reports why it cannot.
bool wait_writable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  for (;;) {
    // An error or hang-up ends the poll too; the write tried next then reports it.
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool FdSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd_)) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool FdSink::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Forgotten before closing, so that the destructor cannot close a number that may since belong
  // to another file.
  fd_ = -1;
  return ::close(fd) == 0;
}

TextWriter::TextWriter(Sink& sink, LineEnds ends, Writes writes)
    : sink_(sink), line_end_(ends == LineEnds::kCrLf ? "\r\n" : "\n"),
      buffer_(new char[kBufferSize]), writes_(writes) {}

TextWriter::~TextWriter() = default;

// Prepares the sink once, just before its first bytes. Output that stays empty never gets here, so
// the sink can leave an existing file as it was.
bool TextWriter::prepared() {
  if (!prepared_) {
    prepared_ = true;
    if (!failed_ && !sink_.prepare()) failed_ = true;
  }
  return !failed_;
}

void TextWriter::hand_on() {
  prepared();
  // The thread starts only when a buffer has filled, so output that fits in one buffer is written
  // without it.
  if (writes_ == Writes::kBehind && !behind_ && !failed_) {
    try {
      behind_ = std::make_unique<WriteBehind>(sink_, kBufferSize);
    } catch (const std::system_error&) {
      writes_ = Writes::kInline;  // no thread to be had: write in this one
    }
  }
  if (behind_) {
    buffer_ = behind_->exchange(std::move(buffer_), used_);
    used_ = 0;
  } else {
    flush();
  }
}

void TextWriter::put_untranslated(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferSize) hand_on();
    const std::size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void TextWriter::put(std::string_view text) {
  if (line_end_.size() == 1) {
    put_untranslated(text);
    return;
  }
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      put_untranslated(text);
      return;
    }
    // "a\nb" goes out as "a", "\r\n", "b"; a carriage return already in the text is kept, and gets
    // a second one after it.
    put_untranslated(text.substr(0, lf));
    put_untranslated(line_end_);
    text.remove_prefix(lf + 1);
  }
}

void TextWriter::put_dec(std::int32_t value) {
  char digits[16];
  // Room for any value (10 digits and a sign), so the conversion cannot fail.
  static_assert(sizeof digits >= std::numeric_limits<std::int32_t>::digits10 + 2);
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put_untranslated({digits, result.ptr});
}

std::span<char> TextWriter::room() {
  // Handing on a full buffer first means the span is never empty. It holds only until the next
  // call that may hand on, which can swap the buffer.
  if (used_ == kBufferSize) hand_on();
  return {buffer_.get() + used_, kBufferSize - used_};
}

void TextWriter::commit(std::size_t n) {
  assert(n <= kBufferSize - used_ && "more bytes committed than the room held");
  used_ += n;
}

bool TextWriter::flush() {
  if (used_ != 0) prepared();
  if (behind_) {
    if (used_ != 0) buffer_ = behind_->exchange(std::move(buffer_), used_);
    used_ = 0;
    settle();
    return !failed_;
  }
  if (used_ != 0 && !failed_ && !sink_.write({buffer_.get(), used_})) failed_ = true;
  // Emptied even after a failure, so that callers can go on filling the buffer.
  used_ = 0;
  return !failed_;
}

void TextWriter::settle() {
  // A write that failed on the other thread becomes known here, after the queue has run dry.
  if (behind_ && !behind_->drain()) failed_ = true;
}

bool TextWriter::close() {
  flush();
  behind_.reset();  // its thread has nothing left to write: end it before the sink closes
  if (!sink_.close()) failed_ = true;
  return !failed_;
}

}  // namespace monops::io
