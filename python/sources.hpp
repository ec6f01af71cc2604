#pragma once

// What Python code hands the module as a source or an output, made the inputs and sinks the
// conversions take: a path (str or os.PathLike), bytes-like data (read in place, never copied),
// or a binary file object (read or written through its own methods, the interpreter's lock taken
// for each call only). Made, and let go, with the lock held.

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "monops/io/text_writer.hpp"
#include "python/input.hpp"

namespace monops::python {

namespace py = pybind11;

// The exception a file object's method raised while the lock was let go, kept to be raised
// again once the conversion has returned.
class PythonFailure {
 public:
  void keep(py::error_already_set&& error) {
    if (!error_) error_ = std::make_unique<py::error_already_set>(std::move(error));
  }
  // Raises the kept exception, if any.
  void raise_if_kept() {
    if (!error_) return;
    std::unique_ptr<py::error_already_set> error = std::move(error_);
    throw std::move(*error);
  }

 private:
  std::unique_ptr<py::error_already_set> error_;
};

// One source: raises TypeError for anything else.
class Source {
 public:
  explicit Source(py::handle object);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  const Input& input() const { return input_; }
  bool is_path() const { return input_.path.has_value(); }
  // Raises what a file object's read raised during the conversion, if anything did.
  void raise_if_failed() { failure_->raise_if_kept(); }

 private:
  Input input_;
  std::optional<py::buffer_info> buffer_;  // bytes-like data, held while it is read
  py::object file_;                        // a file object
  std::shared_ptr<PythonFailure> failure_ = std::make_shared<PythonFailure>();
};

// A path, or none for anything that is no str or os.PathLike.
std::optional<std::string> path_of(py::handle object);

// A binary file object's write(), as a sink.
class FileSink final : public io::Sink {
 public:
  explicit FileSink(py::handle file) : file_(py::reinterpret_borrow<py::object>(file)) {}
  bool write(std::span<const char> bytes) override;
  void raise_if_failed() { failure_.raise_if_kept(); }

 private:
  py::object file_;
  PythonFailure failure_;
};

}  // namespace monops::python
