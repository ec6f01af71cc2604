#pragma once

// monops.Error and its kinds: FileError (also an OSError) where a file could not be opened,
// read or written, InputError (also a ValueError) where the input is no image monops converts,
// OptionError (also a ValueError) where a keyword's value is refused.
// Each carries the program's own message and, where known, the page and the row.

#include <pybind11/pybind11.h>

#include <string>

#include "monops/io/status.hpp"

namespace monops::python {

namespace py = pybind11;

// Adds the exception classes to the module.
void add_errors(py::module_& module);

// Raises the exception for `status` (not kOk), its message worded with `names`; `document` is
// what pdf() wrote before the failure, or None.
[[noreturn]] void raise_status(const io::Status& status, const io::MessageNames& names,
                               py::object document = py::none());

// Raises a FileError of `message`, a failure the program reports in words of its own (an output
// that cannot be opened, an output that is an input).
[[noreturn]] void raise_file_error(const std::string& message, const std::string& code,
                                   const std::string& source);

// Raises an OptionError of `message`: a keyword's value refused, in the program's words where
// the program has the option.
[[noreturn]] void raise_option_error(const std::string& message);

}  // namespace monops::python
