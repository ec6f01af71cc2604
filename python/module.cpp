// monops: the Python module. Thin bindings: each function takes what Python code holds (paths,
// bytes-like data, binary file objects), lets go of the interpreter's lock, calls the one
// conversion of python/convert.hpp, and hands back bytes, pages or an exception.

#include <fcntl.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "io/files.hpp"
#include "io/output_file.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pdf/document.hpp"
#include "monops/pdf/page_fit.hpp"
#include "monops/pdf/page_text.hpp"
#include "python/convert.hpp"
#include "python/describe.hpp"
#include "python/docstrings.hpp"
#include "python/errors.hpp"
#include "python/sources.hpp"

namespace monops::python {

namespace {

namespace py = pybind11;
using namespace pybind11::literals;

// The prolog's name, as messages give it (the built-in prolog cannot fail, but the names go
// with every message).
constexpr std::string_view kPrologName = "monops.ps";

// An option's value, 16-bit as the program's: out of range is an OptionError here, not a wrap.
std::int16_t option16(long long value, const char* name) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    raise_option_error(std::string(name) + " must be from -32768 to 32767, not " +
                       std::to_string(value));
  }
  return static_cast<std::int16_t>(value);
}

// Bytes collected in a string, handed to Python as bytes once whole.
struct Collected {
  io::StringSink sink;
  io::TextWriter writer{sink, io::LineEnds::kCrLf};
};

py::dict header_dict(const HeaderFields& f) {
  py::dict d;
  d["pcx"] = f.pcx;
  d["manufacturer"] = f.manufacturer;
  if (!f.pcx) return d;
  d["version"] = f.version;
  d["version_text"] = f.version_text;
  d["encoding"] = f.encoding;
  d["compression"] = f.compression;
  d["bits_per_pixel"] = f.bits_per_pixel;
  d["xmin"] = f.xmin;
  d["ymin"] = f.ymin;
  d["xmax"] = f.xmax;
  d["ymax"] = f.ymax;
  d["hdpi"] = f.hdpi;
  d["vdpi"] = f.vdpi;
  d["planes"] = f.planes;
  d["bytes_per_line"] = f.bytes_per_line;
  d["total_bytes"] = f.total_bytes;
  return d;
}

py::dict describe_source(const py::object& object) {
  Source source(object);
  Description description;
  io::Status status;
  {
    py::gil_scoped_release unlocked;
    status = describe(source.input(), description);
  }
  source.raise_if_failed();
  if (!status.ok()) raise_status(status, {source.input().name, kPrologName, {}});
  if (!description.dcx) {
    py::dict d = header_dict(description.headers.at(0));
    d["dcx"] = false;
    return d;
  }
  py::list pages;
  for (std::size_t i = 0; i < description.headers.size(); ++i) {
    py::dict page = header_dict(description.headers[i]);
    page["offset"] = description.offsets[i];
    pages.append(page);
  }
  py::dict d;
  d["dcx"] = true;
  d["table_bytes"] = description.table_bytes;
  d["pages"] = pages;
  return d;
}

py::bytes postscript(const py::object& object, long long x, long long y, long long scale,
                     long long width, long long height, long long resolution, bool auto_scale,
                     bool invert, bool compress) {
  JobOptions options;
  options.x = option16(x, "x");
  options.y = option16(y, "y");
  options.scale = option16(scale, "scale");
  options.width = option16(width, "width");
  options.height = option16(height, "height");
  options.resolution = option16(resolution, "resolution");
  options.auto_scale = auto_scale;
  options.invert = invert;
  options.compress = compress;
  Source source(object);
  Collected out;
  io::Status status;
  {
    py::gil_scoped_release unlocked;
    status = write_job(source.input(), options, out.writer);
    static_cast<void>(out.writer.flush());  // a string takes every byte
  }
  source.raise_if_failed();
  if (!status.ok()) raise_status(status, {source.input().name, kPrologName, {}});
  return py::bytes(out.sink.text);
}

// A number of points (int or float) from `least` to 14400, the largest page's side: `what`
// is refused otherwise.
pdf::MicroPoints points_of(const py::handle& value, int least, const std::string& what) {
  if (!py::isinstance<py::int_>(value) && !py::isinstance<py::float_>(value)) {
    throw py::type_error(what + " is a number of points, not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  const double points = value.cast<double>();
  if (!(points >= least && points <= 14400)) {
    raise_option_error(what + " is from " + std::to_string(least) + " to 14400 points, not " +
                       std::to_string(points));
  }
  return pdf::micro_points(points);
}

// --page-size, --fit, --margin and --no-rotate as pdf() takes them: the page's size in the
// program's words ('a4', '210x297mm') or as (width, height) in points, the margin in words
// ('10mm') or in points, the fit by its name; refused as the program refuses them.
std::optional<pdf::FitLayout> page_layout(const py::object& size, const std::string& fit,
                                          const py::object& margin, bool rotate) {
  pdf::FitLayout layout;
  if (const std::optional<pdf::Fit> named = pdf::parse_fit(fit)) {
    layout.fit = *named;
  } else {
    raise_option_error(pdf::fit_refusal(fit));
  }
  pdf::MicroPoints room = 0;
  if (py::isinstance<py::str>(margin)) {
    const std::string text = margin.cast<std::string>();
    const std::optional<pdf::MicroPoints> length = pdf::parse_margin(text);
    if (!length) raise_option_error(pdf::margin_refusal(text));
    room = *length;
  } else if (py::isinstance<py::int_>(margin) || py::isinstance<py::float_>(margin)) {
    room = points_of(margin, 0, "margin");
  } else {
    throw py::type_error("margin is a str ('10mm') or a number of points, not " +
                         std::string(py::str(py::type::handle_of(margin).attr("__name__"))));
  }
  if (size.is_none()) {
    if (fit != "shrink" || room != 0 || !rotate) {
      raise_option_error("fit, margin and rotate need page_size.");
    }
    return std::nullopt;
  }
  if (py::isinstance<py::str>(size)) {
    const std::string text = size.cast<std::string>();
    const std::optional<pdf::PageSides> sides = pdf::parse_page_size(text);
    if (!sides) raise_option_error(pdf::page_size_refusal(text));
    std::tie(layout.page_width, layout.page_height) = *sides;
  } else {
    if (!py::isinstance<py::sequence>(size) || py::len(size) != 2) {
      throw py::type_error("page_size is a str ('a4', '210x297mm') or (width, height) in points");
    }
    const py::sequence sides = py::reinterpret_borrow<py::sequence>(size);
    layout.page_width = points_of(sides[0], 3, "a page's side");
    layout.page_height = points_of(sides[1], 3, "a page's side");
  }
  if (!pdf::margin_leaves_room(room, {layout.page_width, layout.page_height})) {
    raise_option_error(std::string(pdf::kNoRoomRefusal));
  }
  layout.margin = room;
  layout.rotate = rotate;
  return layout;
}

// pdf()'s sources: one source, or a list (any iterable) of them. str, bytes-like data and file
// objects are one source each, though some are iterable.
std::vector<std::unique_ptr<Source>> sources_of(py::handle object) {
  std::vector<std::unique_ptr<Source>> sources;
  const bool one = py::isinstance<py::str>(object) || py::hasattr(object, "__fspath__") ||
                   PyObject_CheckBuffer(object.ptr()) || py::hasattr(object, "read") ||
                   py::hasattr(object, "readinto") || !py::hasattr(object, "__iter__");
  if (one) {
    sources.push_back(std::make_unique<Source>(object));
    return sources;
  }
  for (const py::handle item : object) sources.push_back(std::make_unique<Source>(item));
  if (sources.empty()) throw py::value_error("pdf() needs at least one source");
  return sources;
}

py::object pdf(const py::object& sources_object, const py::object& output,
               std::optional<std::string> title, std::optional<std::string> author,
               std::optional<std::string> subject, std::optional<std::string> keywords,
               const py::object& page_size, const std::string& fit, const py::object& margin,
               bool rotate, bool pdfa, bool invert) {
  // Text arrives as UTF-8 (a str's); PDF/A bounds its strings, as the program's options.
  const std::pair<const char*, const std::optional<std::string>&> texts[] = {
      {"title", title}, {"author", author}, {"subject", subject}, {"keywords", keywords}};
  for (const auto& [name, text] : texts) {
    if (pdfa && text && pdf::pdfa_text_bytes(*text) > pdf::kPdfaStringBytes) {
      raise_option_error(std::string("The text of ") + name + " is longer than PDF/A allows (" +
                         std::to_string(pdf::kPdfaStringBytes) + " bytes)");
    }
  }
  std::vector<std::unique_ptr<Source>> sources = sources_of(sources_object);
  std::vector<Input> inputs;
  for (const auto& source : sources) inputs.push_back(source->input());
  DocumentOptions options;
  options.title = std::move(title);
  options.author = author.value_or("");
  options.subject = subject.value_or("");
  options.keywords = keywords.value_or("");
  options.pdfa = pdfa;
  options.invert = invert;
  options.page = page_layout(page_size, fit, margin, rotate);

  // Where the document goes: bytes handed back, a file by its path, or a file object.
  const std::optional<std::string> output_path = output.is_none() ? std::nullopt : path_of(output);
  std::optional<io::OutputFile> file;
  std::optional<FileSink> file_sink;
  std::optional<io::StringSink> string_sink;
  io::Sink* sink = nullptr;
  if (output_path) {
    for (const Input& input : inputs) {
      if (input.path && io::same_file(*output_path, *input.path)) {
        raise_file_error("Output file " + *output_path + " is an input file", "output_is_input",
                         input.name);
      }
    }
    // Opened (or created) now, but emptied only by the first byte written: a conversion that
    // writes nothing leaves the file as it was, as the program does.
    file.emplace(*output_path);
    if (!file->open()) {
      raise_file_error("Unable to open output file " + *output_path, "output_cannot_open",
                       *output_path);
    }
    sink = &*file;
  } else if (!output.is_none()) {
    if (!py::hasattr(output, "write")) {
      throw py::type_error("output is a path (str or os.PathLike) or a binary file object");
    }
    sink = &file_sink.emplace(output);
  } else {
    sink = &string_sink.emplace();
  }

  DocumentResult result;
  bool closed = true;
  {
    py::gil_scoped_release unlocked;
    io::TextWriter writer(*sink, io::LineEnds::kCrLf,
                          output_path ? io::Writes::kBehind : io::Writes::kInline);
    result = write_document(inputs, options, writer);
    closed = writer.close();
  }
  for (const auto& source : sources) source->raise_if_failed();
  if (file_sink) file_sink->raise_if_failed();
  const Input& failed = inputs.at(result.input);
  if (!result.status.ok()) {
    py::object partial = string_sink && !string_sink->text.empty()
                             ? py::object(py::bytes(string_sink->text))
                             : py::object(py::none());
    raise_status(result.status, {failed.name, kPrologName, output_path.value_or("")},
                 std::move(partial));
  }
  if (!closed) {
    raise_status({io::StatusCode::kWriteFailed},
                 {failed.name, kPrologName, output_path.value_or("")});
  }
  if (string_sink) return py::bytes(string_sink->text);
  return py::none();
}

// A decoded page, its rows read through the buffer protocol.
struct PyPage {
  Page page;
  py::bytes pbm() const {
    // Raw PBM: 1 is black, where a page's set bit is white; the bits past the width are padding.
    const std::string head =
        "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    const std::size_t size = std::size_t{page.height} * page.row_bytes;
    std::string out(head.size() + size, '\0');
    std::copy(head.begin(), head.end(), out.begin());
    const std::uint8_t* rows = page.rows.get();
    for (std::size_t i = 0; i < size; ++i) {
      out[head.size() + i] = static_cast<char>(static_cast<std::uint8_t>(~rows[i]));
    }
    return py::bytes(out);
  }
};

// pages(): an iterator over a source's pages, each decoded when it is asked for.
class PyPages {
 public:
  explicit PyPages(py::handle object)
      : source_(std::make_unique<Source>(object)), reader_(source_->input()) {}

  std::unique_ptr<PyPage> next() {
    auto page = std::make_unique<PyPage>();
    io::Status status;
    bool more = false;
    {
      // One page at a time, also when threads share the iterator; the lock let go first, so
      // that a thread waiting here keeps no other from running.
      py::gil_scoped_release unlocked;
      const std::lock_guard<std::mutex> one_at_a_time(reading_);
      more = reader_.next(page->page, status);
    }
    source_->raise_if_failed();
    if (!status.ok()) raise_status(status, {source_->input().name, kPrologName, {}});
    if (!more) throw py::stop_iteration();
    return page;
  }

 private:
  std::unique_ptr<Source> source_;
  PageReader reader_;
  std::mutex reading_;
};

}  // namespace

}  // namespace monops::python

PYBIND11_MODULE(monops, m) {
  using namespace monops::python;
  m.doc() = kModuleDoc;
  m.attr("__version__") = MONOPS_VERSION;
  add_errors(m);

  m.def("describe", &describe_source, "source"_a, kDescribeDoc);
  m.def("postscript", &postscript, "source"_a, py::kw_only(), "x"_a = 0, "y"_a = 0, "scale"_a = 100,
        "width"_a = 100, "height"_a = 100, "resolution"_a = 300, "auto_scale"_a = false,
        "invert"_a = false, "compress"_a = false, kPostScriptDoc);
  m.def("pdf", &pdf, "sources"_a, py::kw_only(), "output"_a = py::none(), "title"_a = py::none(),
        "author"_a = py::none(), "subject"_a = py::none(), "keywords"_a = py::none(),
        "page_size"_a = py::none(), "fit"_a = "shrink", "margin"_a = 0.0, "rotate"_a = true,
        "pdfa"_a = false, "invert"_a = false, kPdfDoc);

  py::class_<PyPages>(m, "Pages", kPagesClassDoc)
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &PyPages::next);
  m.def(
      "pages", [](const py::object& source) { return std::make_unique<PyPages>(source); },
      "source"_a, kPagesDoc);

  py::class_<PyPage>(m, "Page", py::buffer_protocol(), kPageDoc)
      .def_property_readonly(
          "number", [](const PyPage& p) { return p.page.number; }, "The page's number, from 1.")
      .def_property_readonly(
          "width", [](const PyPage& p) { return p.page.width; }, "Width in pixels.")
      .def_property_readonly(
          "height", [](const PyPage& p) { return p.page.height; }, "Height in pixels: the rows.")
      .def_property_readonly(
          "dpi", [](const PyPage& p) { return py::make_tuple(p.page.x_dpi, p.page.y_dpi); },
          "(x, y): the resolution pdf() gives the page: the file's own, else "
          "200 for a DCX page (a fax's), else 300.")
      .def_property_readonly(
          "row_bytes", [](const PyPage& p) { return p.page.row_bytes; },
          "Bytes a row: (width + 7) // 8.")
      .def("pbm", &PyPage::pbm, "The page as a raw PBM image (P4): 1 is black.")
      .def("__repr__",
           [](const PyPage& p) {
             return "<monops.Page " + std::to_string(p.page.number) + ": " +
                    std::to_string(p.page.width) + " x " + std::to_string(p.page.height) + " at " +
                    std::to_string(p.page.x_dpi) + " x " + std::to_string(p.page.y_dpi) + " dpi>";
           })
      .def_buffer([](PyPage& p) {
        return py::buffer_info(p.page.rows.get(), 1, py::format_descriptor<std::uint8_t>::format(),
                               2, {py::ssize_t{p.page.height}, py::ssize_t{p.page.row_bytes}},
                               {py::ssize_t{p.page.row_bytes}, py::ssize_t{1}}, true);
      });
}
