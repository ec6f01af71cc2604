/*
 * Joins whole PCX pages behind a table of little-endian offsets, each counted from the start of
 * the file, so the table's size must be known before the pages are placed.
 */
#include "dcx_builder.hpp"

namespace monops::test {

namespace {

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string dcx_table(const std::vector<std::uint32_t>& entries, std::size_t slots) {
  std::string out;
  put32(out, 987654321);
  for (std::size_t i = 0; i < slots; ++i) put32(out, i < entries.size() ? entries[i] : 0);
  return out;
}

std::string dcx_file(const std::vector<std::string>& pages, std::size_t slots, bool reversed) {
  // With 1024 slots the table takes 4 + 4096 bytes, so the first page written starts at 4100.
  const auto table_size = static_cast<std::uint32_t>(4 + 4 * slots);
  std::vector<std::uint32_t> offsets(pages.size());
  std::string body;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const std::size_t i = reversed ? pages.size() - 1 - k : k;
    offsets[i] = table_size + static_cast<std::uint32_t>(body.size());
    body += pages[i];
  }
  return dcx_table(offsets, slots) + body;
}

}  // namespace monops::test
