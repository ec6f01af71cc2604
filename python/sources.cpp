/*
 * Sorts a Python object into a path, a view of its memory or a read callback, and carries bytes
 * between file objects and the conversion's plain C++ buffers. The callback and the sink take the
 * interpreter's lock themselves, so they can be called without it. A Python exception does not
 * pass through the conversion: it is kept, the call reports -1 or false, and the caller must
 * afterwards call raise_if_failed() to see it.
 */
#include "python/sources.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace monops::python {

namespace {

// The file's name, without its folders: a document's title.
std::string file_name(const std::string& path) {
  // A path that ends in a separator has an empty filename: "scans/" gives "scans/" back, not "".
  std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

// Reads up to buffer.size() bytes from a file object: readinto() where it has one, else read().
std::ptrdiff_t read_file(PyObject* file, std::span<std::uint8_t> buffer, PythonFailure& failure) {
  py::gil_scoped_acquire lock;
  try {
    const py::handle f(file);
    if (py::hasattr(f, "readinto")) {
      const py::memoryview view =
          py::memoryview::from_memory(buffer.data(), static_cast<py::ssize_t>(buffer.size()));
      const py::object n = f.attr("readinto")(view);
      // Released at once, so that a file object that kept the view cannot reach the buffer after
      // this call.
      view.attr("release")();
      if (n.is_none()) throw py::value_error("the file object has no data ready (non-blocking)");
      const auto count = n.cast<std::ptrdiff_t>();
      // The count comes from Python code and the caller will trust it as a length, so it must lie
      // within the buffer.
      if (count < 0 || static_cast<std::size_t>(count) > buffer.size()) {
        throw py::value_error("the file object's readinto() gave a wrong count");
      }
      return count;
    }
    const py::object data = f.attr("read")(buffer.size());
    if (!py::isinstance<py::bytes>(data) && !py::isinstance<py::bytearray>(data)) {
      throw py::type_error("the file object's read() gave no bytes: open it in binary mode");
    }
    const std::string bytes = data.cast<std::string>();
    const std::size_t count = std::min(bytes.size(), buffer.size());
    std::memcpy(buffer.data(), bytes.data(), count);
    return static_cast<std::ptrdiff_t>(count);
  } catch (py::error_already_set& error) {
    failure.keep(std::move(error));
  } catch (const py::builtin_exception& error) {
    // Turned into a pending Python error and fetched again, so that both kinds of exception are
    // kept in one form.
    error.set_error();
    failure.keep(py::error_already_set());
  }
  return -1;
}

}  // namespace

std::optional<std::string> path_of(py::handle object) {
  if (!py::isinstance<py::str>(object) && !py::hasattr(object, "__fspath__")) return std::nullopt;
  const py::module_ os = py::module_::import("os");
  // fspath() may give bytes as well as str; fsdecode() makes either a str.
  return os.attr("fsdecode")(os.attr("fspath")(object)).cast<std::string>();
}

Source::Source(py::handle object) {
  // The order of the tests matters: an mmap object has both a buffer and read(), and is taken as a
  // buffer.
  if (std::optional<std::string> path = path_of(object)) {
    input_.name = *path;
    input_.title = file_name(*path);
    input_.path = std::move(path);
    return;
  }
  if (PyObject_CheckBuffer(object.ptr())) {
    buffer_ = py::reinterpret_borrow<py::buffer>(object).request();
    // Any contiguous buffer is read as its bytes.
    const py::buffer_info& info = *buffer_;
    if (!PyBuffer_IsContiguous(info.view(), 'C')) {
      throw py::value_error("bytes-like data must be contiguous");
    }
    input_.name = "<bytes>";
    // size counts items, not bytes: three items of 4 bytes make 12.
    input_.bytes = {static_cast<const std::uint8_t*>(info.ptr),
                    static_cast<std::size_t>(info.size * info.itemsize)};
    return;
  }
  if (py::hasattr(object, "readinto") || py::hasattr(object, "read")) {
    file_ = py::reinterpret_borrow<py::object>(object);
    input_.name = "<file>";
    if (py::hasattr(object, "name")) {
      const py::object name = object.attr("name");
      if (py::isinstance<py::str>(name)) {
        input_.name = name.cast<std::string>();
        input_.title = file_name(input_.name);
      }
    }
    // A bare pointer, since copying a py::object in the callback would change its reference count,
    // which needs the lock. file_ holds the reference, so the callback must not outlive this
    // Source.
    PyObject* file = file_.ptr();
    input_.read = [file, failure = failure_](std::span<std::uint8_t> buffer) {
      return read_file(file, buffer, *failure);
    };
    return;
  }
  throw py::type_error(
      "a source is a path (str or os.PathLike), bytes-like data or a binary "
      "file object, not " +
      std::string(py::str(py::type::handle_of(object).attr("__name__"))));
}

Source::~Source() = default;

bool FileSink::write(std::span<const char> bytes) {
  py::gil_scoped_acquire lock;
  try {
    // A file object may write fewer bytes than it was given (a raw file): the rest again.
    while (!bytes.empty()) {
      const py::memoryview view =
          py::memoryview::from_memory(bytes.data(), static_cast<py::ssize_t>(bytes.size()));
      const py::object n = file_.attr("write")(view);
      view.attr("release")();
      // None counts as everything taken. Given 10 bytes, a write() that returns 4 leaves 6 for the
      // next round.
      const std::size_t written =
          n.is_none() ? bytes.size() : std::min(bytes.size(), n.cast<std::size_t>());
      // Without this, a file object that keeps returning 0 would loop forever.
      if (written == 0) throw py::value_error("the file object's write() took no bytes");
      bytes = bytes.subspan(written);
    }
    return true;
  } catch (py::error_already_set& error) {
    failure_.keep(std::move(error));
  } catch (const py::builtin_exception& error) {
    error.set_error();
    failure_.keep(py::error_already_set());
  }
  return false;
}

}  // namespace monops::python
