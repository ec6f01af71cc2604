#include "pdf/object_writer.hpp"

#include <cassert>
#include <cstdio>
#include <string>

namespace monops::pdf {

void ObjectWriter::begin_object(std::uint32_t number) {
  assert(number >= 1 && number <= offsets_.size() && "a reserved object");
  offsets_[number - 1] = offset_;
  put(std::to_string(number));
  put(" 0 obj\n");
}

void ObjectWriter::finish(std::uint32_t root, std::uint32_t info) {
  const std::uint64_t xref = offset_;
  std::string text = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n";
  // Each entry exactly 20 bytes, its line ended by a space and a line feed.
  text += "0000000000 65535 f \n";
  put(text);
  for (const std::uint64_t offset : offsets_) {
    assert(offset != 0 && "every object reserved was written");
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offset));
    put({entry, 20});
  }
  put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
      std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
      std::to_string(xref) + "\n%%EOF\n");
}

}  // namespace monops::pdf
