#include "postscript/convert.hpp"

#include <string>

#include "io/files.hpp"
#include "pcx/pcx_reader.hpp"
#include "postscript/geometry.hpp"
#include "postscript/job.hpp"

namespace monops::postscript {

namespace {

constexpr std::string_view kMarker = "%%BoundingBox";

}  // namespace

std::string complete_input_name(std::string_view name) {
  std::string completed(name);
  if (completed.find('.') == std::string::npos) completed += ".pcx";
  return completed;
}

std::int16_t convert(std::string_view input_name, cli::OptionRecord& options,
                     std::string_view program_name, io::TextWriter& out, io::Console& console) {
  const std::string completed = complete_input_name(input_name);
  const int fd = io::open_for_reading(completed);
  if (fd < 0) {
    console.error({"Unable to open '", completed, "'\n"});
    return 1;
  }
  io::ByteSource input(fd);
  HeaderCopier copier;
  return convert_stream(input, completed, options, program_name, copier, out, console);
}

std::int16_t convert_stream(io::ByteSource& input, std::string_view completed_name,
                            cli::OptionRecord& options, std::string_view program_name,
                            HeaderCopier& copier, io::TextWriter& out, io::Console& console) {
  pcx::PcxHeader header;
  if (!pcx::read_header(header, input)) {
    console.error({"Unable to read header for file '", completed_name, "'.\n"});
    return 1;
  }
  if (options.dump != 0) {
    pcx::report_header(header, console.out);
    return 1;
  }
  if (header.planes != 1) {
    console.error({"Only able to read monochrome .PCX files.\n"});
    return 1;
  }

  // Extents wrap at 16 bits: xmax below xmin - 1 gives a large width.
  const auto width = static_cast<std::uint16_t>(header.xmax.value() - header.xmin.value() + 1u);
  const auto height = static_cast<std::uint16_t>(header.ymax.value() - header.ymin.value() + 1u);
  // Pixels beyond the last whole byte of a row are not written.
  const std::uint16_t row_bytes = width / 8;
  // Every row is taken from the decoded line, so it must fit there.
  if (height != 0 && row_bytes > pcx::line_length(header)) {
    console.error({"Image width ", std::to_string(width), " does not fit in ",
                   std::to_string(header.bytes_per_line.value()), " bytes per line.\n"});
    return 1;
  }

  if (options.auto_scale != 0) {
    options.scx = auto_scaled(options.scx, options.res, header.hdpi.value());
    options.scy = auto_scaled(options.scy, options.res, header.vdpi.value());
  }

  HeldLine* held = copy_header_file(copier, program_name, out, console, kMarker);
  if (!held) {
    if (!copier.open_failed()) {
      console.error({"No %%BoundingBox line in PostScript header file '",
                     header_file_name(program_name), "'.\n"});
    }
    return 1;
  }
  format_bounding_box(bounding_box(width, height, options), *held);
  copy_header_file(copier, program_name, out, console, std::nullopt);

  write_definitions(out, width, height, header.bits_per_pixel, options);

  pcx::LineBuffer line;
  for (std::uint16_t row = 0; row < height; ++row) {
    if (!pcx::read_scan_line(header, line, input)) {
      console.error({"Unable to read row ", std::to_string(row + 1u), " of ",
                     std::to_string(height), " from '", completed_name, "'.\n"});
      return 1;
    }
    const std::span<std::uint8_t> bytes(line.data(), row_bytes);
    if (options.invert != 0) {
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    }
    out.put_hex_row(bytes);
  }
  write_trailer(out);
  return 0;
}

}  // namespace monops::postscript
