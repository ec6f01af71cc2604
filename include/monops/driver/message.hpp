#pragma once

// The words for any failure, whichever layer found it: what the front ends print.

#include <string>

#include "monops/io/status.hpp"

namespace monops::driver {

// The words for `status` (not kOk), without a line end: each front end frames them its own
// way. A status of a page of a DCX file names the page.
std::string message_text(const io::Status& status, const io::MessageNames& names);

}  // namespace monops::driver
