/*
 * Turns failed conversions into Python exceptions that carry the message and details as
 * attributes. add_errors() runs once at import and fills the class pointers that the raising
 * functions use, so it must come before them. raise_status() picks class, code, page and row from
 * a status, the other two raise with a ready message, and all three end in raise(), which throws
 * error_already_set for pybind11 to hand to the interpreter. Everything here touches Python
 * objects, so the caller must hold the interpreter's lock.
 */
#include "python/errors.hpp"

#include <optional>

#include "monops/driver/message.hpp"

namespace monops::python {

namespace {

// The classes live as long as the interpreter: held, never let go.
PyObject* error_class = nullptr;
PyObject* file_error_class = nullptr;
PyObject* input_error_class = nullptr;
PyObject* option_error_class = nullptr;

// A short name for each way to fail, for callers that tell them apart.
const char* code_name(io::StatusCode code) {
  // These strings reach Python as error.code, so callers may compare against them and renaming one
  // breaks such code. The switch has no default, which lets the compiler warn when an enumerator
  // is added without a name.
  switch (code) {
    case io::StatusCode::kOk:
      return "ok";
    case io::StatusCode::kInputCannotOpen:
      return "cannot_open";
    case io::StatusCode::kWriteFailed:
      return "write_failed";
    case io::StatusCode::kShortHeader:
      return "short_header";
    case io::StatusCode::kNotMonochrome:
      return "not_monochrome";
    case io::StatusCode::kWidthBeyondLine:
      return "width_beyond_line";
    case io::StatusCode::kZeroLengthLine:
      return "zero_length_line";
    case io::StatusCode::kShortRow:
      return "short_row";
    case io::StatusCode::kPrologCannotOpen:
      return "prolog_cannot_open";
    case io::StatusCode::kPrologReadError:
      return "prolog_read_error";
    case io::StatusCode::kPrologNoMarker:
      return "prolog_no_marker";
    case io::StatusCode::kDcxShortTable:
      return "dcx_short_table";
    case io::StatusCode::kDcxNoPages:
      return "dcx_no_pages";
    case io::StatusCode::kDcxPageInTable:
      return "dcx_page_in_table";
    case io::StatusCode::kDcxPagePastEnd:
      return "dcx_page_past_end";
    case io::StatusCode::kDcxOutOfOrder:
      return "dcx_out_of_order";
    case io::StatusCode::kDcxPageOverlap:
      return "dcx_page_overlap";
    case io::StatusCode::kTempFileFailed:
      return "temp_file_failed";
    case io::StatusCode::kDocumentTooLarge:
      return "document_too_large";
    case io::StatusCode::kPageRefused:
      return "page_refused";
  }
  return "unknown";
}

// Chooses between FileError and InputError in raise_status(). A code not listed here falls to
// InputError, so a new status about opening, reading or writing files must be added.
bool is_file_failure(io::StatusCode code) {
  switch (code) {
    case io::StatusCode::kInputCannotOpen:
    case io::StatusCode::kWriteFailed:
    case io::StatusCode::kPrologCannotOpen:
    case io::StatusCode::kPrologReadError:
    case io::StatusCode::kTempFileFailed:
      return true;
    default:
      return false;
  }
}

// Both branches are wrapped in py::object because the conditional operator needs one common type
// for int_ and none.
py::object optional_number(bool known, unsigned value) {
  return known ? py::object(py::int_(value)) : py::object(py::none());
}

[[noreturn]] void raise(PyObject* cls, const std::string& message, const std::string& code,
                        const std::string& source, py::object page, py::object pages,
                        py::object row, py::object height, py::object document) {
  // The class is called with the message alone: OSError, a base of FileError, would take two
  // arguments as errno and strerror and word str(error) differently.
  py::object error = py::reinterpret_borrow<py::object>(cls)(message);
  error.attr("message") = message;
  error.attr("code") = code;
  error.attr("source") = source;
  error.attr("page") = std::move(page);
  error.attr("pages") = std::move(pages);
  error.attr("row") = std::move(row);
  error.attr("height") = std::move(height);
  error.attr("document") = std::move(document);
  // The error must be set before the throw, because error_already_set takes its exception from the
  // interpreter's current error.
  PyErr_SetObject(cls, error.ptr());
  throw py::error_already_set();
}

PyObject* new_class(py::module_& module, const char* name, const char* doc, py::object bases) {
  const std::string qualified = std::string("monops.") + name;
  PyObject* cls = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
  if (cls == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(cls));  // the module's reference; ours is kept
  return cls;
}

}  // namespace

void add_errors(py::module_& module) {
  // Error comes first since the three classes below name it as a base; a null pointer would go
  // into their tuples otherwise.
  error_class = new_class(
      module, "Error",
      "A conversion failed. str(error) is the message monops prints for it; the attributes say\n"
      "more where known:\n\n"
      "  message  the same message\n"
      "  code     a short name of the failure: 'cannot_open', 'short_header', 'not_monochrome',\n"
      "           'short_row', 'dcx_no_pages', ...\n"
      "  source   the source's name, as the message gives it\n"
      "  page     the page of a DCX file (from 1), of `pages`; None for a PCX file\n"
      "  row      the row that failed (from 1), of `height`; None where no row did\n"
      "  document what pdf() had written of its document before the failure, when it returns\n"
      "           bytes (a valid document of the pages before it); None otherwise",
      py::reinterpret_borrow<py::object>(PyExc_Exception));
  // With two bases, a failure is caught by except monops.Error as well as by except OSError.
  file_error_class = new_class(module, "FileError",
                               "A file could not be opened, read or written (also an OSError).",
                               py::make_tuple(py::handle(error_class), py::handle(PyExc_OSError)));
  input_error_class = new_class(
      module, "InputError",
      "The source is no image monops converts: not a PCX or DCX file, cut short, colour, or a\n"
      "DCX page table that does not hold (also a ValueError).",
      py::make_tuple(py::handle(error_class), py::handle(PyExc_ValueError)));
  option_error_class = new_class(
      module, "OptionError",
      "A keyword's value is refused: a page size, margin or fit that the program would refuse,\n"
      "with its message, or a number out of range (also a ValueError).",
      py::make_tuple(py::handle(error_class), py::handle(PyExc_ValueError)));
}

void raise_status(const io::Status& status, const io::MessageNames& names, py::object document) {
  // Only these two codes say which row failed; for others the row and height become None.
  const bool row =
      status.code == io::StatusCode::kShortRow || status.code == io::StatusCode::kZeroLengthLine;
  // A page count of 0 marks a failure outside a DCX page. Page 3 of 4 gives page=3 and pages=4, a
  // PCX file None for both.
  const bool page = status.pages != 0;
  raise(is_file_failure(status.code) ? file_error_class : input_error_class,
        driver::message_text(status, names), code_name(status.code), std::string(names.input),
        optional_number(page, status.page), optional_number(page, status.pages),
        optional_number(row, status.row), optional_number(row, status.height), std::move(document));
}

void raise_file_error(const std::string& message, const std::string& code,
                      const std::string& source) {
  raise(file_error_class, message, code, source, py::none(), py::none(), py::none(), py::none(),
        py::none());
}

// The source is left empty because the fault lies in a keyword, not in an input.
void raise_option_error(const std::string& message) {
  raise(option_error_class, message, "bad_option", "", py::none(), py::none(), py::none(),
        py::none(), py::none());
}

}  // namespace monops::python
