#pragma once

// The words for the failures of the stream layer itself (opening the input, writing the
// output or a temporary file), and the frame that names the page a status befell. Each layer above words its own failures (pcx/status_text.hpp,
// postscript/prolog_status.hpp); driver::message_text (monops/driver/message.hpp) words any.

#include <optional>
#include <string>

#include "monops/io/status.hpp"

namespace monops::io {

// The words for `status`, without a line end or its page; none when its code is not this
// layer's.
std::optional<std::string> status_text(const Status& status, const MessageNames& names);

// `text` naming the page of a DCX file that `status` befell ("... (page 2 of 3)."), when it
// names one.
std::string page_named(std::string text, const Status& status);

}  // namespace monops::io
