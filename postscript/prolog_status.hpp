#pragma once

// The words for the prolog's failures.

#include <optional>
#include <string>

#include "monops/io/status.hpp"

namespace monops::postscript {

// The words for `status`, without a line end; none when its code is not the prolog's.
std::optional<std::string> prolog_status_text(const io::Status& status,
                                              const io::MessageNames& names);

}  // namespace monops::postscript
