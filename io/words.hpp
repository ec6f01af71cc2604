#pragma once

// Messages put together from their parts, for each layer's words for its failures.

#include <initializer_list>
#include <string>
#include <string_view>

namespace monops::io {

inline std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

}  // namespace monops::io
