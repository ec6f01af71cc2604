#pragma once

// The image a page of a PDF document draws, and the rows it holds, decoded by readers that
// share nothing with the writer: the raw bits, a plain run-length decoder, zlib's own
// inflate, libtiff's CCITT decoder (tests and fuzzing; header-only).

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libtiff_g4.hpp"
#include "pdf_reader.hpp"
#include "run_length_reference.hpp"

namespace monops::test {

// The image XObject page `page` of `doc` draws (/Resources /XObject /Im0), or none.
inline const PdfObject* page_image(const PdfDocument& doc, std::size_t page) {
  const auto resources = dict_value(doc.page(page).value, "Resources");
  if (!resources) return nullptr;
  const auto xobjects = dict_value(*resources, "XObject");
  if (!xobjects) return nullptr;
  const auto ref = dict_value(*xobjects, "Im0");
  if (!ref) return nullptr;
  const auto number = reference_to(*ref);
  if (!number || doc.objects.count(*number) == 0) return nullptr;
  return &doc.objects.at(*number);
}

// The rows of the image XObject `image`, (width + 7) / 8 bytes each, 1 = white (as a
// DeviceGray 1-bit image without /Decode draws them), decoded through its /Filter. None, and
// why in `error`, when they cannot be: no size or stream, data that do not decode to the end,
// Group 4 data without their parameters (/K -1, the image's /Columns and /Rows, /BlackIs1
// false), an unknown filter.
inline std::optional<std::vector<std::uint8_t>> image_rows(const PdfObject& image,
                                                           std::string& error) {
  const auto width = pdf_reading::whole_number(dict_value(image.value, "Width").value_or(""));
  const auto height = pdf_reading::whole_number(dict_value(image.value, "Height").value_or(""));
  if (!width || !height || *width > UINT32_MAX || *height > UINT32_MAX || !image.stream) {
    error = "not an image with a size and a stream";
    return std::nullopt;
  }
  const auto w = static_cast<std::uint32_t>(*width);
  const auto h = static_cast<std::uint32_t>(*height);
  const std::size_t size = (std::size_t{w} + 7) / 8 * h;
  const std::vector<std::uint8_t> bytes(image.stream->begin(), image.stream->end());
  const auto filter = dict_value(image.value, "Filter");
  if (!filter) return bytes;
  if (*filter == "/RunLengthDecode") return decode_run_length(bytes, error);
  if (*filter == "/FlateDecode") {
    // Room for a byte more than the rows, so that data that inflate to more show it.
    std::vector<std::uint8_t> out(size + 1);
    uLongf out_size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &out_size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
      error = "zlib cannot inflate the data";
      return std::nullopt;
    }
    out.resize(out_size);
    return out;
  }
  if (*filter == "/CCITTFaxDecode") {
    const std::string parameters = "<< /K -1 /Columns " + std::to_string(w) + " /Rows " +
                                   std::to_string(h) + " /BlackIs1 false >>";
    if (dict_value(image.value, "DecodeParms") != parameters) {
      error = "Group 4 data without " + parameters;
      return std::nullopt;
    }
    auto rows = decode_g4_libtiff(bytes, w, h, error);
    if (!rows) return std::nullopt;
    for (std::uint8_t& b : *rows) b = static_cast<std::uint8_t>(~b);  // libtiff's 1 is black
    return rows;
  }
  error = "unknown filter " + *filter;
  return std::nullopt;
}

}  // namespace monops::test
