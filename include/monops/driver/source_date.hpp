#pragma once

// The date a PDF document gives itself: SOURCE_DATE_EPOCH, the variable reproducible builds set,
// so that the same inputs make the same bytes. Every front end that writes documents reads it
// here, so that they all date them alike.

#include <cstdint>
#include <optional>

namespace monops::driver {

// SOURCE_DATE_EPOCH as seconds since 1970 (UTC), when it is set to decimal digits only and fits
// 64 bits; none otherwise (the document then carries no date).
std::optional<std::int64_t> source_date_epoch();

}  // namespace monops::driver
