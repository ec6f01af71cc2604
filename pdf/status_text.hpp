#pragma once

// The words for the failures of a PDF document itself.

#include <optional>
#include <string>

#include "monops/io/status.hpp"

namespace monops::pdf {

// The words for `status`, without a line end or its page; none when its code is not this
// layer's.
std::optional<std::string> status_text(const io::Status& status, const io::MessageNames& names);

}  // namespace monops::pdf
