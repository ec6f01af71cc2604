/*
 * Collects the header fields of a PCX image, or of each page of a DCX file, without decoding any
 * rows. The input's page list says how many headers there are, and each is read and turned into
 * plain numbers and words in page order.
 */
#include "python/describe.hpp"

#include "monops/pcx/header.hpp"
#include "monops/pcx/pages.hpp"
#include "pcx/report.hpp"

namespace monops::python {

namespace {

// Values from 32768 up turn negative: 65535 becomes -1.
std::int16_t signed16(pcx::Le16 field) { return static_cast<std::int16_t>(field.value()); }

HeaderFields fields_of(const pcx::PcxHeader& header) {
  HeaderFields f;
  f.manufacturer = header.manufacturer;
  f.pcx = header.manufacturer == 0x0A;
  if (!f.pcx) return f;
  f.version = header.version;
  f.version_text = pcx::version_text(header.version);
  f.encoding = header.encoding;
  f.compression = pcx::compression_text(header.encoding);
  f.bits_per_pixel = header.bits_per_pixel;
  f.xmin = signed16(header.xmin);
  f.ymin = signed16(header.ymin);
  f.xmax = signed16(header.xmax);
  f.ymax = signed16(header.ymax);
  f.hdpi = signed16(header.hdpi);
  f.vdpi = signed16(header.vdpi);
  f.planes = header.planes;
  f.bytes_per_line = signed16(header.bytes_per_line);
  f.total_bytes = pcx::total_image_bytes(header);
  return f;
}

}  // namespace

io::Status describe(const Input& input, Description& description) {
  // Old results are dropped first; if a later page fails, the headers read before it stay in the
  // description.
  description = {};
  const std::unique_ptr<io::ByteSource> source = open_input(input);
  if (!source) return {io::StatusCode::kInputCannotOpen};
  io::ByteSource& in = *source;
  pcx::Pages pages;
  if (const io::Status status = pages.open(in); !status.ok()) return status;
  description.dcx = pages.dcx();
  if (pages.dcx()) {
    description.table_bytes = pages.table().end;
    description.offsets = pages.table().offsets;
  }
  for (std::size_t i = 0; i < pages.count(); ++i) {
    // Only DCX pages need a seek; a plain PCX header is read from where opening the pages left the
    // source.
    if (pages.dcx()) {
      if (const io::Status status = pcx::seek_dcx_page(in, pages.table(), i); !status.ok()) {
        return status;
      }
    }
    pcx::PcxHeader header;
    if (const io::Status status = pcx::read_header(in, header); !status.ok()) {
      return pages.of_page(i, status);
    }
    description.headers.push_back(fields_of(header));
  }
  return {};
}

}  // namespace monops::python
