#include "monops/postscript/job.hpp"

#include "monops/postscript/hex_encoder.hpp"
#include "pcx/rows.hpp"
#include "postscript/data_choice.hpp"

namespace monops::postscript {

io::Status write_rows(io::ByteSource& input, const pcx::Image& image, bool invert,
                      RowEncoder& rows) {
  return pcx::read_rows(input, image, invert, [&](std::span<const std::uint8_t> bytes) {
    rows.row(bytes);
    return true;
  });
}

io::Status PageJob::page(io::ByteSource& input, const pcx::Image& image,
                          const Placement& placement) {
  // Each page's data are chosen on their own; the encoder of the page before is let go.
  page_encoder_.reset();
  if (!settings_.compress) return write_page(input, image, placement, hex_);
  DataChoice choice = choose_data(input, image, settings_.invert, out_.line_end(), settings_);
  if (choice.write == DataChoice::Write::kFail) return choice.status;
  if (choice.write == DataChoice::Write::kRows) {
    if (!choice.compression) return write_page(input, image, placement, hex_);
    page_encoder_ = std::make_unique<CompressedRowEncoder>(out_, *choice.compression);
    return write_page(input, image, placement, *page_encoder_);
  }
  // Coded in the pass: the drawing code, then the data copied out of their spill.
  page_encoder_ = std::make_unique<CodedDataWriter>(out_, *choice.compression);
  writer_.set_encoder(*page_encoder_);
  writer_.begin_page(image, placement);
  io::Spill& data = choice.candidates->spill(choice.index);
  WriterSink sink(out_);
  codec::Ascii85Encoder text(sink, out_.line_end());
  if (!data.copy_to(text)) {
    io::Status status{io::StatusCode::kTempFileFailed};
    return status;
  }
  // A page cut short has the text its data's encoder would have handed on by then (the
  // rest, held in its buffer, with no end of data).
  if (choice.write == DataChoice::Write::kCut) return choice.status;
  static_cast<void>(text.finish());  // a failed write shows when the writer is closed
  writer_.end_page();
  return {};
}

io::Status PageJob::write_page(io::ByteSource& input, const pcx::Image& image,
                               const Placement& placement, RowEncoder& encoder) {
  writer_.set_encoder(encoder);
  writer_.begin_page(image, placement);
  if (const io::Status status = write_rows(input, image, settings_.invert, encoder);
      !status.ok()) {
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
