#pragma once

// The words for the failures this layer finds: a PCX header or its rows, a DCX file's page
// table and where its pages start.

#include <optional>
#include <string>

#include "monops/io/status.hpp"

namespace monops::pcx {

// The words for `status`, without a line end or the page it befell; none when its code is not
// this layer's.
std::optional<std::string> status_text(const io::Status& status, const io::MessageNames& names);

// Whether `status` says where a page of a DCX file starts, naming the page itself.
bool names_its_page(const io::Status& status);

}  // namespace monops::pcx
