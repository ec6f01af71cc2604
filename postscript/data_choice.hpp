#pragma once

// How a compressed job's image data are chosen (write_job with JobSettings::compress).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "monops/io/byte_source.hpp"
#include "monops/pcx/image.hpp"
#include "postscript/filtered_encoder.hpp"

namespace monops::postscript {

// The image data a compressed job carries, and for Group 4 coded beforehand, its text.
struct DataChoice {
  std::optional<Compression> compression;  // none: hexadecimal
  BlockText text;                          // Group 4 text coded whole in the choice's pass
  bool coded = false;                      // `text` holds all of it
};

// Chooses the image data of `image`, whose rows start where `input` stands, for a job whose
// lines end with `line_end`; never data that makes the job larger than hexadecimal data does.
// On a file that can be read twice the rows are coded as Group 4 once, before anything is
// written, to learn its exact size, and the text is kept when it is at most `max_kept_text`
// bytes (a Group 4 job of it then needs no second pass); the input is then back where it
// stood. Where Group 4 would be larger, and on an input that cannot be read twice,
// run-length data is chosen when even its largest possible size is smaller than the hexadecimal
// data. A row that fails in the pass gives hexadecimal data, so that the job fails as the
// plain job does.
DataChoice choose_data(io::ByteSource& input, const pcx::Image& image, bool invert,
                       std::string_view line_end, std::size_t max_kept_text);

// The bytes of the image data in each form, drawing code included.
std::uint64_t hex_data_size(const pcx::Image& image, std::string_view line_end);
std::uint64_t max_run_length_data_size(const pcx::Image& image, std::string_view line_end);

}  // namespace monops::postscript
