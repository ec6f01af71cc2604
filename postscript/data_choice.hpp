#pragma once

// How a compressed job's image data are chosen (PageJob with JobSettings::compress): in one
// pass over the rows, which codes them as Group 4 and as run-length data at once, each into a
// spill of its own, and keeps the smaller, by their exact sizes; never data that make the job
// larger than hexadecimal data do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "codec/candidates.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/pcx/image.hpp"
#include "monops/postscript/job.hpp"
#include "postscript/filtered_encoder.hpp"

namespace monops::postscript {

// What the pass found, and what is left to write.
struct DataChoice {
  enum class Write : std::uint8_t {
    kRows,   // the rows, read where the input stands (again, for a file), coded as they come
    kCoded,  // the data coded in the pass: `candidates->spill(index)`, the compressed bytes,
             // to be written as ASCII85 text
    kCut,    // a row failed (`status`) on an input read as it comes: the data coded before it,
             // as far as they reached the spill, their text as far as it was made, then the
             // status
    kFail,   // `status` (the spill failed on an input read as it comes): nothing of the page
  };
  Write write = Write::kRows;
  std::optional<Compression> compression;  // none: hexadecimal
  std::unique_ptr<codec::Candidates> candidates;
  std::size_t index = 0;
  io::Status status;
};

// Chooses the image data of `image`, whose rows start where `input` stands, for a job whose
// lines end with `line_end`. The rows are read once, coded as Group 4 and (where even its
// largest size is below the hexadecimal data's) as run-length data; the smaller whose job is
// smaller than the plain one wins, Group 4 on a tie. Where neither does, a file is read
// again for hexadecimal data; input read as it comes has then run-length data (which is never
// larger), except for a page so small that the drawing code alone outweighs the rows as
// hexadecimal digits, which gets them with no pass at all. A row that fails in the pass gives
// a file hexadecimal data read again, so that the job fails as the plain job does, and input
// read as it comes the run-length data as far as they got (kCut). When the spill cannot be
// made or written: a file gets run-length data read again, input read as it comes gets them
// as they come when the spill fails before any row is read, and kFail after.
DataChoice choose_data(io::ByteSource& input, const pcx::Image& image, bool invert,
                       std::string_view line_end, const JobSettings& settings);

// The bytes of the image data in each form, drawing code included.
std::uint64_t hex_data_size(const pcx::Image& image, std::string_view line_end);
std::uint64_t max_run_length_data_size(const pcx::Image& image, std::string_view line_end);

}  // namespace monops::postscript
