#pragma once

// Bytes kept for later: the first part in memory, the rest in a temporary file that has no name
// (it is removed as soon as it is made, so nothing is left behind whatever happens), so that a
// page's data of any size can be measured before it is written, in memory that does not grow.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "monops/io/text_writer.hpp"

namespace monops::pdf {

class Spill final : public io::Sink {
 public:
  // Keeps up to `memory` bytes in memory, the rest in a file made in $TMPDIR (else /tmp) at
  // the first byte beyond them.
  explicit Spill(std::size_t memory);
  ~Spill() override;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  // Keeps `bytes`; false once the file could not be made or written (further bytes are then
  // only counted).
  bool write(std::span<const char> bytes) override;

  // The bytes given so far.
  std::uint64_t size() const { return size_; }
  bool failed() const { return failed_; }

  // Hands every byte kept to `out`, in order, in blocks; false when the file could not be read
  // back or `out` failed. The spill can be copied again.
  [[nodiscard]] bool copy_to(io::Sink& out);

  // Forgets every byte (the file is closed and its memory released).
  void clear();

 private:
  bool to_file(std::span<const char> bytes);

  std::size_t memory_limit_;
  std::vector<char> memory_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace monops::pdf
