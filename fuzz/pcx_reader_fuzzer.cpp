// The PCX reader over arbitrary bytes: the header, its report, and every scan line the header
// announces, each compared with the reference decoder, byte for byte and in the input it
// consumes.

#include <cstring>
#include <string>

#include "check.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/pcx/header.hpp"
#include "pcx/report.hpp"
#include "pcx/scan_line.hpp"

namespace {

using monops::fuzz::require;
namespace io = monops::io;
namespace pcx = monops::pcx;

// The bytes not yet consumed from a source over memory.
std::size_t remaining(const io::ByteSource& in) { return in.buffered().size(); }

void check_report(const pcx::PcxHeader& header, std::span<const std::uint8_t> bytes) {
  io::StringSink sink;
  io::TextWriter out(sink);
  pcx::report_header(header, out);
  require(out.flush(), "the report is written");
  const std::string& text = sink.text;
  require(monops::fuzz::line_feeds_follow_cr(text), "report lines end in CR LF");
  if (bytes[0] != 0x0A) {
    require(text == "Not a PCX file.\r\n", "a wrong manufacturer gives the one-line report");
    return;
  }
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  require(lines == 8, "the report has eight lines");
  require(text.starts_with("PCX Version "), "the report starts with the version");
  // One plane's bytes over all rows, from the unsigned fields, wrapping at 32 bits.
  const std::uint32_t rows = std::uint32_t{monops::fuzz::le16_at(bytes, 10)} -
                             monops::fuzz::le16_at(bytes, 6) + 1u;
  const std::uint32_t total = rows * monops::fuzz::le16_at(bytes, 66);
  const std::string last = "There are " + std::to_string(static_cast<std::int32_t>(total)) +
                           " total bytes in the image.\r\n";
  require(text.ends_with(last), "the report ends with the total");
}

// Reads the header from `in` and decodes every line it announces, checking each against the
// reference decoder. `whole` says that `in` holds all of `bytes` in one buffer, so that the
// input consumed can be checked after every line, not only at the end.
void check_source(std::span<const std::uint8_t> bytes, io::ByteSource& in, bool whole) {
  const std::size_t size = bytes.size();
  pcx::PcxHeader header;
  const bool have_header = pcx::read_header(in, header).ok();
  require(have_header == (size >= sizeof header), "the header arrives exactly when 128 bytes do");
  if (!have_header) return;
  require(std::memcmp(&header, bytes.data(), sizeof header) == 0,
          "the header holds the file's bytes");
  if (whole) require(remaining(in) == size - sizeof header, "the data start after the header");

  check_report(header, bytes);

  const std::size_t length = pcx::line_length(header);
  require(length == ((std::size_t{bytes[65]} * monops::fuzz::le16_at(bytes, 66)) & 0xFFFF),
          "the line length is planes x bytes per line, modulo 65536");
  const std::uint16_t height =
      static_cast<std::uint16_t>(header.ymax.value() - header.ymin.value() + 1u);

  monops::fuzz::ReferenceDecoder reference(bytes, sizeof header, length, bytes[2] == 0);
  std::vector<std::uint8_t> want(length, 0);
  pcx::LineBuffer line;
  bool complete = true;
  for (std::uint32_t row = 0; row < height; ++row) {
    const io::Status got = pcx::read_scan_line(header, line, in);
    const bool ok = reference.next(want);
    require(got.ok() == ok, "a line is decoded exactly when its data are complete");
    require(got.ok() || got.code == (length == 0 ? io::StatusCode::kZeroLengthLine
                                                 : io::StatusCode::kShortRow),
            "a line of no bytes is told from data that end");
    complete = ok;
    if (!ok) break;  // a failed line ends the run: what it consumed does not matter
    if (whole) {
      require(remaining(in) == size - reference.position(),
              "each line consumes exactly its own encoding");
    }
    require(line == want, "the line holds the decoded bytes");
  }
  if (!whole && complete) {
    std::size_t left = 0;
    while (in.next() >= 0) ++left;
    require(left == size - reference.position(), "the lines consume exactly their encodings");
  }
}

}  // namespace

// Each input is read three ways: from one buffer, a byte at a time, and in blocks of a size
// drawn from the input, so that every decoding step also meets the end of a buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  io::ByteSource whole(bytes);
  check_source(bytes, whole, true);
  io::ByteSource bytewise(bytes, 1);
  check_source(bytes, bytewise, false);
  io::ByteSource blocks(bytes, monops::fuzz::block_size(bytes));
  check_source(bytes, blocks, false);
  return 0;
}
