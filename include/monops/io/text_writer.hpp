#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace monops::io {

// The bytes of coded image data that a writer keeps in memory (each form it measures, until it
// has chosen) before a temporary file takes the rest: the one default of every writer.
inline constexpr std::size_t kSpillMemory = 256 * 1024;

// Where a TextWriter's bytes finally go.
class Sink {
 public:
  virtual ~Sink() = default;
  // Writes all of `bytes`; false when they could not all be written.
  [[nodiscard]] virtual bool write(std::span<const char> bytes) = 0;
  // Releases the destination; false when that reports an error.
  [[nodiscard]] virtual bool close() { return true; }
  // Called once, before the first bytes go to write(), on the thread that fills the writer
  // (write() itself may run on a thread of its own): a destination readied only when something
  // is written to it. False when it cannot be.
  [[nodiscard]] virtual bool prepare() { return true; }
};

// A file descriptor. With `owned`, close() closes it.
class FdSink final : public Sink {
 public:
  FdSink(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSink() override;
  bool write(std::span<const char> bytes) override;
  bool close() override;

 private:
  int fd_;
  bool owned_;
};

// Collects everything in a string (tests, fuzzing, benchmarks).
class StringSink final : public Sink {
 public:
  bool write(std::span<const char> bytes) override {
    text.append(bytes.data(), bytes.size());
    return true;
  }
  std::string text;
};

// How a text stream ends its lines: as DOS does (CR LF, the program's own streams), or as Unix
// does (LF, for a print filter whose reader expects it).
enum class LineEnds { kCrLf, kLf };

// How a TextWriter hands a full buffer to its sink: in the thread that fills it, or to a
// thread of its own that writes it while the next one is filled (io/write_behind.hpp), which
// it starts at the first full buffer, so that a short text never starts one.
enum class Writes { kInline, kBehind };

class WriteBehind;

// A buffered text stream, the only way this program writes anything. Every line feed that
// put() is given goes out as CR LF (or stays a lone LF when the writer is made for
// LineEnds::kLf); no other byte is changed (a CR already present, 0x04 and bytes of 0x80 and
// above pass as they are). Encoders that write their own line ends use the untranslated path
// (put_untranslated, or room() and commit() to write in place). The buffer goes to the sink
// only when it is full, or on flush() and close(), so a file is written in whole buffers,
// aligned to its pages. A failed write is remembered and reported by flush() and close(); the
// writer then drops further output.
class TextWriter {
 public:
  static constexpr std::size_t kBufferSize = 128 * 1024;

  explicit TextWriter(Sink& sink, LineEnds ends = LineEnds::kCrLf,
                      Writes writes = Writes::kInline);
  // Buffers already handed on are written; the rest is dropped unless flushed.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void put(std::string_view text);
  // A signed decimal, as printf's %d or %ld gives it.
  void put_dec(std::int32_t value);

  // The bytes exactly as given, line feeds included.
  void put_untranslated(std::string_view bytes);
  // How this writer ends a line: "\r\n" or "\n".
  std::string_view line_end() const { return line_end_; }
  // The free part of the buffer, for writing in place; never empty (a full buffer goes to the
  // sink first). Write at most its size, then commit() what was written.
  std::span<char> room();
  void commit(std::size_t n);

  // Hands the buffered bytes to the sink and waits until they are written; false once any
  // write has failed.
  bool flush();
  // Waits until the full buffers already handed on are written, leaving the rest buffered, so
  // that what is written elsewhere next (a message) follows them.
  void settle();
  // Flushes and closes the sink; false once any write, or the close, has failed.
  [[nodiscard]] bool close();

 private:
  // The buffer is full: hands it to the sink and makes room.
  void hand_on();
  // Readies the sink before its first bytes; false once anything has failed.
  bool prepared();

  Sink& sink_;
  std::string_view line_end_;  // "\r\n" or "\n"
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool prepared_ = false;  // the sink's prepare() has been called
  Writes writes_;
  std::unique_ptr<WriteBehind> behind_;  // once started
};

}  // namespace monops::io
