#include "monops/postscript/job.hpp"

#include <algorithm>
#include <cassert>

#include "monops/postscript/hex_encoder.hpp"
#include "pcx/rows.hpp"
#include "postscript/data_choice.hpp"

namespace monops::postscript {

namespace {

using pcx::read_rows;

// Counts the text it is given and keeps it while it stays within `keep` bytes.
class KeepingSink final : public io::Sink {
 public:
  explicit KeepingSink(std::size_t keep) : keep_(keep) {}
  bool write(std::span<const char> bytes) override {
    count += bytes.size();
    if (count <= keep_) {
      text.append(bytes);
    } else {
      text.clear();  // released: it can no longer be written whole
    }
    return true;
  }
  bool kept() const { return count <= keep_; }

  BlockText text;
  std::uint64_t count = 0;

 private:
  std::size_t keep_;
};

std::uint64_t code_size(Compression compression, const pcx::Image& image,
                        std::string_view line_end) {
  return drawing_code(compression, image.width, image.height, line_end).size();
}

}  // namespace

std::uint64_t hex_data_size(const pcx::Image& image, std::string_view line_end) {
  // "imagedata", an empty line, then one line a row.
  return 9 + 2 * line_end.size() +
         std::uint64_t{image.height} * (2u * std::uint64_t{image.row_bytes} + line_end.size());
}

std::uint64_t max_run_length_data_size(const pcx::Image& image, std::string_view line_end) {
  const std::uint64_t coded =
      codec::max_run_length_size(std::uint64_t{image.height} * image.row_bytes);
  const std::uint64_t chars = (coded + 3) / 4 * 5;
  // Lines of at most kLineLength characters, at least one fewer of them data (a line may start
  // with a space); then "~>" and a line end, perhaps on a line of their own.
  const std::uint64_t lines = chars / (codec::Ascii85Encoder::kLineLength - 1) + 2;
  return code_size(Compression::kRunLength, image, line_end) + chars +
         lines * (1 + line_end.size()) + 2 + line_end.size();
}

DataChoice choose_data(io::ByteSource& input, const pcx::Image& image, bool invert,
                       std::string_view line_end, std::size_t max_kept_text) {
  DataChoice choice;
  if (image.width == 0 || image.height == 0) return choice;  // no data to draw: hexadecimal
  const std::uint64_t hex = hex_data_size(image, line_end);
  const bool run_length = max_run_length_data_size(image, line_end) < hex;
  const std::optional<std::uint64_t> start =
      input.seekable() ? std::optional<std::uint64_t>(input.offset()) : std::nullopt;
  if (!start) {
    if (run_length) choice.compression = Compression::kRunLength;
    return choice;
  }

  // Group 4 wins while its text, drawing code included, stays below the hexadecimal data.
  const std::uint64_t code = code_size(Compression::kGroup4, image, line_end);
  const std::uint64_t limit = hex > code ? hex - code : 0;
  KeepingSink kept(static_cast<std::size_t>(std::min<std::uint64_t>(limit, max_kept_text)));
  io::Status status;
  {
    CompressedData data(kept, Compression::kGroup4, image.width, line_end);
    status = read_rows(input, image, invert, [&](std::span<const std::uint8_t> bytes) {
      data.row(bytes);
      return kept.count < limit;
    });
    static_cast<void>(data.finish());
  }
  const bool group4 = status.ok() && kept.count < limit;
  // Group 4 is written from the kept text, or coded again once the file has been read again;
  // a file that cannot be read again leaves only the kept text, or hexadecimal data.
  const bool reread = input.seek(*start);
  if (group4 && (kept.kept() || reread)) {
    choice.compression = Compression::kGroup4;
    if (kept.kept()) {
      choice.text = std::move(kept.text);
      choice.coded = true;
    }
  } else if (reread && status.ok() && run_length) {
    choice.compression = Compression::kRunLength;
  }
  return choice;
}

io::Status write_rows(io::ByteSource& input, const pcx::Image& image, bool invert,
                      RowEncoder& rows) {
  return read_rows(input, image, invert, [&](std::span<const std::uint8_t> bytes) {
    rows.row(bytes);
    return true;
  });
}

io::Status PageJob::page(io::ByteSource& input, const pcx::Image& image,
                          const Placement& placement) {
  // Each page's data are chosen on their own; the encoder of the page before is let go.
  RowEncoder* encoder = &hex_;
  bool coded = false;
  page_encoder_.reset();
  if (settings_.compress) {
    DataChoice choice =
        choose_data(input, image, settings_.invert, out_.line_end(), settings_.max_kept_text);
    if (choice.compression && choice.coded) {
      page_encoder_ =
          std::make_unique<EncodedDataWriter>(out_, *choice.compression, std::move(choice.text));
      coded = true;
    } else if (choice.compression) {
      page_encoder_ = std::make_unique<CompressedRowEncoder>(out_, *choice.compression);
    }
    if (page_encoder_) encoder = page_encoder_.get();
  }
  writer_.set_encoder(*encoder);
  writer_.begin_page(image, placement);
  if (!coded) {
    if (const io::Status status = write_rows(input, image, settings_.invert, *encoder);
        !status.ok()) {
      return status;
    }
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
