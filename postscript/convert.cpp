#include "postscript/convert.hpp"

#include <string>

#include "pcx/pcx_reader.hpp"
#include "postscript/geometry.hpp"
#include "postscript/job.hpp"

namespace monops::postscript {

namespace {

constexpr std::string_view kMarker = "%%BoundingBox";

bool read_header(pcx::PcxHeader& header, io::ByteSource& input, std::string_view input_name,
                 io::Console& console) {
  if (pcx::read_header(header, input)) return true;
  console.error({"Unable to read header for file '", input_name, "'.\n"});
  return false;
}

// Reports a prolog copy that did not end as `wanted`; true when it did.
bool prolog_copied(CopyStatus status, CopyStatus wanted, const PrologCopier& prolog,
                   io::Console& console) {
  if (status == wanted) return true;
  switch (status) {
    case CopyStatus::kCannotOpen:
      report_missing_prolog(console, prolog.name());
      break;
    case CopyStatus::kReadError:
      console.error({"Error reading PostScript header file '", prolog.name(), "'.\n"});
      break;
    case CopyStatus::kEnd:
      console.error({"No %%BoundingBox line in PostScript header file '", prolog.name(), "'.\n"});
      break;
    case CopyStatus::kMarker:
      break;  // copy_rest does not stop at a marker
  }
  return false;
}

}  // namespace

void report_missing_prolog(io::Console& console, std::string_view name) {
  // Intended: no period, unlike the other messages; scripts match this exact text.
  console.error({"Unable to open PostScript header file '", name, "'\n"});
}

std::int16_t describe(io::ByteSource& input, std::string_view input_name, io::Console& console) {
  pcx::PcxHeader header;
  if (!read_header(header, input, input_name, console)) return 1;
  pcx::report_header(header, console.out);
  // Intended: a report is not a job, so even a complete one exits 1; callers test for 0 to
  // know that a job was written.
  return 1;
}

std::int16_t convert(io::ByteSource& input, std::string_view input_name, OptionRecord& options,
                     PrologCopier& prolog, io::TextWriter& out, io::Console& console) {
  const JobRequest request{
      [&](const ImageInfo& image) -> std::optional<Layout> {
        return layout_from_options(image, options);
      },
      options.invert != 0, true};
  return convert(input, input_name, request, prolog, out, console);
}

std::int16_t convert(io::ByteSource& input, std::string_view input_name, const JobRequest& request,
                     PrologCopier& prolog, io::TextWriter& out, io::Console& console) {
  pcx::PcxHeader header;
  if (!read_header(header, input, input_name, console)) return 1;
  if (header.planes != 1 || header.bits_per_pixel != 1) {
    console.error({"Only able to read monochrome .PCX files.\n"});
    return 1;
  }

  // Extents wrap at 16 bits: xmax below xmin - 1 gives a large width.
  const auto width = static_cast<std::uint16_t>(header.xmax.value() - header.xmin.value() + 1u);
  const auto height = static_cast<std::uint16_t>(header.ymax.value() - header.ymin.value() + 1u);
  // Every pixel is carried: the last byte of a row holds the last width % 8 pixels, and the
  // prolog draws exactly `width` columns, so its padding bits never show.
  const auto row_bytes = static_cast<std::uint16_t>((std::uint32_t{width} + 7) / 8);
  // Every row is taken from the decoded line, so it must fit there.
  if (height != 0 && row_bytes > pcx::line_length(header)) {
    console.error({"Image width ", std::to_string(width), " does not fit in ",
                   std::to_string(header.bytes_per_line.value()), " bytes per line.\n"});
    return 1;
  }
  // Bit 1 is white unless the palette says otherwise; -i turns whichever reading over.
  const bool complement = request.invert != pcx::palette_puts_white_first(header);

  const std::optional<Layout> layout =
      request.layout({width, height, header.hdpi.value(), header.vdpi.value()});
  if (!layout) return 1;

  if (!prolog_copied(prolog.copy_to_marker(out, kMarker), CopyStatus::kMarker, prolog, console)) {
    return 1;
  }
  format_bounding_box(layout->box, prolog.held_line());
  if (!prolog_copied(prolog.copy_rest(out), CopyStatus::kEnd, prolog, console)) return 1;

  write_definitions(out, width, height, header.bits_per_pixel, *layout);

  pcx::LineBuffer line;
  for (std::uint16_t row = 0; row < height; ++row) {
    if (!pcx::read_scan_line(header, line, input)) {
      console.error({"Unable to read row ", std::to_string(row + 1u), " of ",
                     std::to_string(height), " from '", input_name, "'.\n"});
      return 1;
    }
    const std::span<std::uint8_t> bytes(line.data(), row_bytes);
    if (complement) {
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    }
    out.put_hex_row(bytes);
  }
  write_trailer(out, request.end_of_job_byte);
  return 0;
}

}  // namespace monops::postscript
