#include "pdf/object_writer.hpp"

#include <cassert>
#include <cstdio>
#include <string>
#include <string_view>

namespace monops::pdf {

void ObjectWriter::begin_object(std::uint32_t number) {
  assert(number >= 1 && number <= offsets_.size() && "a reserved object");
  offsets_[number - 1] = offset_;
  put(std::to_string(number));
  put(" 0 obj\n");
}

std::uint64_t ObjectWriter::object_bytes(std::uint32_t number, std::uint64_t body) {
  return std::to_string(number).size() + std::string_view(" 0 obj\n").size() + body +
         std::string_view("endobj\n").size();
}

void ObjectWriter::finish(std::uint32_t root, std::uint32_t info) {
  const std::uint64_t xref = offset_;
  std::string text = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n";
  // Each entry exactly 20 bytes, its line ended by a space and a line feed.
  text += "0000000000 65535 f \n";
  put(text);
  for (const std::uint64_t offset : offsets_) {
    assert(offset != 0 && "every object reserved was written");
    // Ten digits: a cross-reference table of this form holds offsets below 10^10 bytes, which
    // the document writer keeps every object to.
    assert(offset <= 9'999'999'999 && "an offset of ten digits");
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offset));
    put({entry, 20});
  }
  // The file's identifier: both halves the same, the file never having been changed since.
  std::string id;
  if (digest_) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string half = "<";
    for (const std::uint8_t byte : digest_->digest()) {
      half += kHex[byte >> 4];
      half += kHex[byte & 0xFu];
    }
    half += ">";
    digest_.reset();  // the trailer is not part of it
    id = " /ID [" + half + " " + half + "]";
  }
  put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
      std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R" + id +
      " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
}

}  // namespace monops::pdf
