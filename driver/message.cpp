#include "monops/driver/message.hpp"

#include <cassert>
#include <optional>
#include <utility>

#include "io/status_text.hpp"
#include "pcx/status_text.hpp"
#include "pdf/status_text.hpp"
#include "postscript/prolog_status.hpp"

namespace monops::driver {

std::string message_text(const io::Status& status, const io::MessageNames& names) {
  assert(!status.ok() && "no message for a success");
  std::optional<std::string> text = io::status_text(status, names);
  if (!text && status.code == io::StatusCode::kPageRefused) {
    text = "Unable to print '" + std::string(names.input) + "'.";
  }
  if (!text) text = pcx::status_text(status, names);
  if (!text) text = postscript::prolog_status_text(status, names);
  if (!text) text = pdf::status_text(status, names);
  assert(text && "every failure has its words");
  // A page's own failure: the usual words, naming the page (where the page starts names it
  // already).
  if (pcx::names_its_page(status)) return std::move(*text);
  return io::page_named(std::move(text).value_or(""), status);
}

}  // namespace monops::driver
