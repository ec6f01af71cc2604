/*
 * Reads SOURCE_DATE_EPOCH as decimal seconds, giving none when it is unset, empty or holds a
 * non-digit, a sign included.
 */
#include "monops/driver/source_date.hpp"

#include <cstdint>
#include <cstdlib>

namespace monops::driver {

std::optional<std::int64_t> source_date_epoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::int64_t seconds = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    // Tested before multiplying, with room for a last digit of 9, so the sum cannot overflow.
    if (*c < '0' || *c > '9' || seconds > (INT64_MAX - 9) / 10) return std::nullopt;
    seconds = seconds * 10 + (*c - '0');
  }
  return seconds;
}

}  // namespace monops::driver
