#pragma once

// A plain reader of the PDF documents the program writes, for the tests and the fuzz targets
// (header-only: the fuzz build has no test library). It trusts nothing: the header and its
// binary comment, the cross-reference table found through startxref (each entry 20 bytes,
// each offset where its object's "N 0 obj" begins), every object read to its "endobj" with its
// stream measured by /Length (direct or an object of its own) and ended by "endstream", the
// trailer's /Size, and the page tree from /Root down, each page naming its parent.

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monops::test {

struct PdfObject {
  std::string value;                  // the object's text before "stream" or "endobj"
  std::optional<std::string> stream;  // its stream's bytes
  std::uint64_t offset = 0;
};

struct PdfDocument {
  std::string header;                          // "%PDF-1.4"
  std::map<std::uint32_t, PdfObject> objects;  // by number
  std::string trailer;                         // the trailer's dictionary
  std::vector<std::uint32_t> pages;            // the page objects, in the tree's order
  const PdfObject& page(std::size_t i) const { return objects.at(pages.at(i)); }
};

namespace pdf_reading {

inline bool is_white(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
inline bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// The end of the value that starts at `at` (after white space): a dictionary, an array, a
// string, a name, or a number with "G R" after it when it is a reference. npos when broken.
inline std::size_t value_end(std::string_view text, std::size_t at);

inline std::size_t skip_white(std::string_view text, std::size_t at) {
  while (at < text.size() && is_white(text[at])) ++at;
  return at;
}

inline std::size_t token_end(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_white(text[at]) && !is_delimiter(text[at])) ++at;
  return at;
}

// The end of the sequence of values from `at` to the closing `close` (">>" or "]").
inline std::size_t sequence_end(std::string_view text, std::size_t at, std::string_view close) {
  for (;;) {
    at = skip_white(text, at);
    if (at >= text.size()) return std::string_view::npos;
    if (text.substr(at, close.size()) == close) return at + close.size();
    at = value_end(text, at);
    if (at == std::string_view::npos) return at;
  }
}

inline std::size_t value_end(std::string_view text, std::size_t at) {
  constexpr std::size_t npos = std::string_view::npos;
  at = skip_white(text, at);
  if (at >= text.size()) return npos;
  const char c = text[at];
  if (text.substr(at, 2) == "<<") return sequence_end(text, at + 2, ">>");
  if (c == '[') return sequence_end(text, at + 1, "]");
  if (c == '<') {
    const std::size_t end = text.find('>', at);
    return end == npos ? npos : end + 1;
  }
  if (c == '(') {
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '(') {
        ++depth;
      } else if (text[i] == ')' && --depth == 0) {
        return i + 1;
      }
    }
    return npos;
  }
  if (c == '/') return token_end(text, at + 1);
  if (is_delimiter(c)) return npos;
  std::size_t end = token_end(text, at);
  // "N G R": a reference.
  const std::size_t g = skip_white(text, end);
  const std::size_t g_end = token_end(text, g);
  const std::size_t r = skip_white(text, g_end);
  if (g_end > g && r < text.size() && text[r] == 'R' && token_end(text, r) == r + 1) {
    end = r + 1;
  }
  return end;
}

inline std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace pdf_reading

// The value of `key` (without its slash) in the dictionary `dict` ("<< ... >>"), at its top
// level, as its text; none when it is not there or the dictionary is broken.
inline std::optional<std::string> dict_value(std::string_view dict, std::string_view key) {
  using namespace pdf_reading;
  std::size_t at = skip_white(dict, 0);
  if (dict.substr(at, 2) != "<<") return std::nullopt;
  at += 2;
  for (;;) {
    at = skip_white(dict, at);
    if (at >= dict.size() || dict.substr(at, 2) == ">>") return std::nullopt;
    if (dict[at] != '/') return std::nullopt;
    const std::size_t name_end = token_end(dict, at + 1);
    const std::string_view name = dict.substr(at + 1, name_end - at - 1);
    const std::size_t start = skip_white(dict, name_end);
    const std::size_t end = value_end(dict, start);
    if (end == std::string_view::npos) return std::nullopt;
    if (name == key) return std::string(dict.substr(start, end - start));
    at = end;
  }
}

// The object number of a reference "N 0 R".
inline std::optional<std::uint32_t> reference_to(std::string_view ref) {
  const std::size_t space = ref.find(' ');
  if (space == std::string_view::npos || ref.substr(space) != " 0 R") return std::nullopt;
  const auto n = pdf_reading::whole_number(ref.substr(0, space));
  if (!n || *n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// The references of an array "[ N 0 R ... ]".
inline std::optional<std::vector<std::uint32_t>> references_in(std::string_view array) {
  using namespace pdf_reading;
  if (array.empty() || array.front() != '[' || array.back() != ']') return std::nullopt;
  std::vector<std::uint32_t> refs;
  std::size_t at = 1;
  for (;;) {
    at = skip_white(array, at);
    if (at + 1 == array.size()) return refs;
    const std::size_t end = value_end(array, at);
    if (end == std::string_view::npos) return std::nullopt;
    const auto ref = reference_to(array.substr(at, end - at));
    if (!ref) return std::nullopt;
    refs.push_back(*ref);
    at = end;
  }
}

// Reads `bytes` as a whole document; none, and the first fault in `error`, when it is not one.
inline std::optional<PdfDocument> read_pdf(std::string_view bytes, std::string& error) {
  using namespace pdf_reading;
  PdfDocument doc;
  const auto fail = [&](std::string what) -> std::optional<PdfDocument> {
    error = std::move(what);
    return std::nullopt;
  };
  const std::size_t first_lf = bytes.find('\n');
  if (!bytes.starts_with("%PDF-1.") || first_lf == std::string_view::npos) {
    return fail("no %PDF-1.x header line");
  }
  doc.header = std::string(bytes.substr(0, first_lf));
  const std::string_view comment = bytes.substr(first_lf + 1, 6);
  if (comment.size() < 6 || comment[0] != '%' || comment[5] != '\n') {
    return fail("no binary comment line after the header");
  }
  for (std::size_t i = 1; i < 5; ++i) {
    if (static_cast<unsigned char>(comment[i]) < 128) return fail("a binary comment byte below 128");
  }

  // startxref, its offset, %%EOF at the very end.
  if (!bytes.ends_with("\n%%EOF\n")) return fail("the document does not end with %%EOF");
  const std::size_t startxref = bytes.rfind("startxref\n");
  if (startxref == std::string_view::npos) return fail("no startxref");
  const std::size_t number_at = startxref + 10;
  const auto xref = whole_number(bytes.substr(number_at, bytes.size() - 7 - number_at));
  if (!xref || *xref >= bytes.size()) return fail("startxref names no offset in the file");
  std::size_t at = static_cast<std::size_t>(*xref);
  if (bytes.substr(at, 7) != "xref\n0 ") return fail("no xref table at startxref's offset");
  at += 7;
  const std::size_t count_end = bytes.find('\n', at);
  if (count_end == std::string_view::npos) return fail("a broken xref subsection line");
  const auto count = whole_number(bytes.substr(at, count_end - at));
  if (!count || *count == 0) return fail("a broken xref entry count");
  at = count_end + 1;
  if (bytes.size() - at < *count * 20) return fail("the xref table runs past the end");
  if (bytes.substr(at, 20) != "0000000000 65535 f \n") return fail("a broken xref entry 0");
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t i = 1; i < *count; ++i) {
    const std::string_view entry = bytes.substr(at + 20 * i, 20);
    const auto offset = whole_number(entry.substr(0, 10));
    if (!offset || entry.substr(10) != " 00000 n \n") {
      return fail("a broken xref entry " + std::to_string(i) + ": " + std::string(entry));
    }
    offsets.push_back(*offset);
  }
  at += 20 * *count;
  if (bytes.substr(at, 8) != "trailer\n") return fail("no trailer after the xref table");
  const std::size_t trailer_end = value_end(bytes, at + 8);
  if (trailer_end == std::string_view::npos) return fail("a broken trailer dictionary");
  doc.trailer = std::string(bytes.substr(at + 8, trailer_end - at - 8));
  if (bytes.substr(trailer_end, 11) != "\nstartxref\n" || trailer_end + 1 != startxref) {
    return fail("startxref does not follow the trailer");
  }
  if (dict_value(doc.trailer, "Size") != std::to_string(*count)) {
    return fail("the trailer's /Size is not the xref's count");
  }

  // Each object where its entry says, its value, its stream.
  std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> stream_at;  // start, end of dict
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const auto number = static_cast<std::uint32_t>(i + 1);
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (offsets[i] >= bytes.size() ||
        bytes.substr(static_cast<std::size_t>(offsets[i]), head.size()) != head) {
      return fail("xref entry " + std::to_string(number) + " points at no \"" +
                  std::to_string(number) + " 0 obj\" (offset " + std::to_string(offsets[i]) + ")");
    }
    const std::size_t start = static_cast<std::size_t>(offsets[i]) + head.size();
    const std::size_t end = value_end(bytes, start);
    if (end == std::string_view::npos) return fail("object " + std::to_string(number) + " is broken");
    PdfObject object;
    object.offset = offsets[i];
    object.value = std::string(bytes.substr(start, end - start));
    doc.objects[number] = object;
    stream_at[number] = {start, end};
  }
  for (auto& [number, object] : doc.objects) {
    const std::size_t end = stream_at[number].second;
    const std::string what = "object " + std::to_string(number);
    if (bytes.substr(end, 8) == "\nendobj\n") continue;
    if (bytes.substr(end, 8) != "\nstream\n") return fail(what + " has no endobj");
    auto length_text = dict_value(object.value, "Length");
    if (!length_text) return fail(what + ": a stream without /Length");
    if (const auto ref = reference_to(*length_text)) {
      if (doc.objects.count(*ref) == 0) return fail(what + ": /Length names no object");
      length_text = doc.objects[*ref].value;
    }
    const auto length = whole_number(*length_text);
    const std::size_t data = end + 8;
    if (!length || *length > bytes.size() - data) return fail(what + ": a /Length past the end");
    const std::size_t data_end = data + static_cast<std::size_t>(*length);
    if (bytes.substr(data_end, 18) != "\nendstream\nendobj\n") {
      return fail(what + ": no endstream right after /Length bytes");
    }
    object.stream = std::string(bytes.substr(data, static_cast<std::size_t>(*length)));
  }

  // The page tree.
  const auto object_of = [&](const std::optional<std::string>& ref) -> const PdfObject* {
    if (!ref) return nullptr;
    const auto n = reference_to(*ref);
    if (!n || doc.objects.count(*n) == 0) return nullptr;
    return &doc.objects.at(*n);
  };
  const PdfObject* catalog = object_of(dict_value(doc.trailer, "Root"));
  if (catalog == nullptr || dict_value(catalog->value, "Type") != "/Catalog") {
    return fail("/Root names no catalogue");
  }
  if (object_of(dict_value(doc.trailer, "Info")) == nullptr) return fail("/Info names no object");
  const auto tree_ref = dict_value(catalog->value, "Pages");
  const PdfObject* tree = object_of(tree_ref);
  if (tree == nullptr || dict_value(tree->value, "Type") != "/Pages") {
    return fail("the catalogue's /Pages names no page tree");
  }
  const auto kids_text = dict_value(tree->value, "Kids");
  const auto kids = kids_text ? references_in(*kids_text) : std::nullopt;
  if (!kids) return fail("a broken /Kids array");
  if (dict_value(tree->value, "Count") != std::to_string(kids->size())) {
    return fail("/Count is not the number of /Kids");
  }
  for (const std::uint32_t kid : *kids) {
    if (doc.objects.count(kid) == 0) return fail("a kid names no object");
    const PdfObject& page = doc.objects.at(kid);
    if (dict_value(page.value, "Type") != "/Page") return fail("a kid is not a /Page");
    if (dict_value(page.value, "Parent") != tree_ref) return fail("a page's /Parent is not its tree");
    if (!dict_value(page.value, "MediaBox")) return fail("a page without /MediaBox");
    if (!object_of(dict_value(page.value, "Contents"))) return fail("a page's /Contents is missing");
    doc.pages.push_back(kid);
  }
  return doc;
}

}  // namespace monops::test
