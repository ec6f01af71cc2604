#pragma once

#include <span>
#include <string>

#include "monops/io/text_writer.hpp"

namespace monops::io {

// A named output file that a failed run leaves as it found it. The file is opened for writing,
// or created, at once, so that a name that cannot be written is reported before any input is
// read; but a regular file that existed is emptied only when the first byte is written to it,
// and one that the run created itself is removed again when nothing was written to it. Anything
// else (a FIFO, a terminal, /dev/null) is written as it stands, as a plain descriptor would be.
class OutputFile final : public Sink {
 public:
  // Opens `path` for writing (creating it when missing, never truncating); open() says whether
  // that worked. A FIFO's open waits for its reader, as any writer's does.
  explicit OutputFile(std::string path);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open() const { return fd_ >= 0; }
  // Before the first byte, empties a regular file that held something.
  bool prepare() override;
  bool write(std::span<const char> bytes) override;
  // Closes the file; one this run created and never wrote to is removed.
  bool close() override;

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;  // the open made the file
  bool regular_ = false;  // a regular file: emptied before the first byte
  bool written_ = false;  // prepared for its first byte
};

}  // namespace monops::io
