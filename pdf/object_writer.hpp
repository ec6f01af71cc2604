#pragma once

// The document's bytes as they go out, counted: each object's offset kept for the
// cross-reference table, which comes at the end with the trailer.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "monops/io/text_writer.hpp"
#include "pdf/md5.hpp"

namespace monops::pdf {

class ObjectWriter final : public io::Sink {
 public:
  explicit ObjectWriter(io::TextWriter& out) : out_(out) {}

  // The bytes written so far: where the next byte goes.
  std::uint64_t offset() const { return offset_; }

  // Bytes as they are, counted.
  void put(std::string_view bytes) {
    out_.put_untranslated(bytes);
    offset_ += bytes.size();
    if (digest_) digest_->add(bytes);
  }
  // The same for a stream's data.
  bool write(std::span<const char> bytes) override {
    put({bytes.data(), bytes.size()});
    return true;
  }

  // The next object's number, taken now and written later (numbers from 1, in order).
  std::uint32_t reserve() {
    offsets_.push_back(0);
    return static_cast<std::uint32_t>(offsets_.size());
  }
  // The number reserve() gives next.
  std::uint32_t next_number() const { return static_cast<std::uint32_t>(offsets_.size() + 1); }
  // "N 0 obj" for a reserved number, its offset kept; and "endobj".
  void begin_object(std::uint32_t number);
  void end_object() { put("endobj\n"); }
  // The bytes of object `number` whose body (between the two) is `body` bytes long.
  static std::uint64_t object_bytes(std::uint32_t number, std::uint64_t body);

  // From the first byte on (called before any): the trailer gets an /ID of the MD5 of every
  // byte before it, the same for the same bytes.
  void identify() { digest_.emplace(); }

  // The cross-reference table of every object reserved, and the trailer naming the catalogue
  // `root` and the information dictionary `info`.
  void finish(std::uint32_t root, std::uint32_t info);

 private:
  io::TextWriter& out_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> offsets_;  // of objects 1, 2, ...
  std::optional<Md5> digest_;           // of the bytes so far, with identify()
};

}  // namespace monops::pdf
