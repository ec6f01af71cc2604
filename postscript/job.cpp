#include "monops/postscript/job.hpp"

#include <cassert>

#include "monops/postscript/hex_encoder.hpp"
#include "pcx/scan_line.hpp"

namespace monops::postscript {

io::Status write_rows(io::ByteSource& input, const pcx::Image& image, bool invert, JobWriter& job) {
  const bool complement = invert != image.bit_one_black;
  pcx::LineBuffer line;
  for (std::uint16_t row = 0; row < image.height; ++row) {
    io::Status status = pcx::read_scan_line(image.header, line, input);
    if (!status.ok()) {
      status.row = static_cast<std::uint16_t>(row + 1u);  // row < height <= 65535
      status.height = image.height;
      return status;
    }
    assert(image.row_bytes <= line.size() && "open_image checked that a row fits its line");
    const std::span<std::uint8_t> bytes(line.data(), image.row_bytes);
    if (complement) {
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    }
    job.row(bytes);
  }
  return {};
}

io::Status PageJob::page(io::ByteSource& input, const pcx::Image& image,
                          const Placement& placement) {
  writer_.begin_page(image, placement);
  if (const io::Status status = write_rows(input, image, settings_.invert, writer_); !status.ok()) {
    return status;
  }
  writer_.end_page();
  return {};
}

io::Status write_job(io::ByteSource& input, const pcx::Image& image, const Placement& placement,
                     const JobSettings& settings, PrologCopier& prolog, io::TextWriter& out) {
  PageJob job(out, settings);
  if (const io::Status status = job.begin(prolog, {1, placement.box, settings.end_of_job_byte});
      !status.ok()) {
    return status;
  }
  if (const io::Status status = job.page(input, image, placement); !status.ok()) return status;
  job.end();
  return {};
}

}  // namespace monops::postscript
