#pragma once

// Builds small DCX files in memory for tests: a page table, then whole PCX files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace monops::test {

// The magic number and a table of `slots` entries: `entries` in order, then 0s.
std::string dcx_table(const std::vector<std::uint32_t>& entries, std::size_t slots);

// A DCX file of `pages` (each a whole PCX file) behind a table of `slots` entries, `slots` at
// least the page count (equal: a full table, no 0). The pages lie in the file one after another
// in page order, or in reverse order with `reversed` (the offsets then descend).
std::string dcx_file(const std::vector<std::string>& pages, std::size_t slots = 1024,
                     bool reversed = false);

}  // namespace monops::test
