// The whole conversion run in memory. The input is a PCX file (or a DCX file of PCX pages,
// read as a pipe delivers it), then a prolog, then a trailer of options, so that a real PCX
// or DCX file at its front stays one:
//
//   PCX bytes | prolog bytes | x y scx scy scg res (six 16-bit little-endian values)
//             | flags (bit 0 auto_scale, 1 invert, 2 report, 3 no prolog) | prolog length (16 bits)
//
// The prolog length is taken modulo what the input can hold. Inputs too short for a trailer
// run as PCX bytes alone with the default options and an empty prolog. The job, the messages
// and the status are compared with a model of the run built from the format's rules.

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>
#include <string>

#include "check.hpp"
#include "dcx_table.hpp"
#include "options_tail.hpp"
#include "cli/convert.hpp"
#include "cli/options.hpp"
#include "io/console.hpp"
#include "monops/driver/message.hpp"
#include "monops/io/byte_source.hpp"
#include "monops/io/status.hpp"
#include "monops/io/text_writer.hpp"
#include "monops/postscript/prolog.hpp"

namespace {

using monops::fuzz::le16_at;
using monops::fuzz::require;
namespace io = monops::io;
namespace ps = monops::postscript;
namespace cli = monops::cli;
namespace driver = monops::driver;
using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kTrailer = 15;
constexpr std::string_view kName = "fuzz.pcx";
constexpr std::string_view kMarker = "%%BoundingBox";

struct Input {
  Bytes pcx;
  Bytes prolog;
  cli::OptionRecord options;
  bool prolog_missing = false;
};

Input split(Bytes data) {
  Input in;
  if (data.size() < kTrailer) {
    in.pcx = data;
    return in;
  }
  const Bytes trailer = data.last(kTrailer);
  const Bytes body = data.first(data.size() - kTrailer);
  monops::fuzz::read_placement(trailer, in.options);
  const std::uint8_t flags = trailer[monops::fuzz::kPlacementBytes];
  in.options.auto_scale = flags & 1;
  in.options.invert = (flags >> 1) & 1;
  in.options.report = (flags >> 2) & 1;
  in.prolog_missing = (flags & 8) != 0;
  const std::size_t prolog_size = le16_at(trailer, 13) % (body.size() + 1);
  in.pcx = body.first(body.size() - prolog_size);
  in.prolog = body.last(prolog_size);
  return in;
}

// The low 16 bits of a value, read as signed.
std::int16_t wrap16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v)));
}

// The prolog's text as a DOS text file holds it: a Ctrl-Z run that ends the file is dropped,
// then every carriage return.
std::string prolog_text(Bytes prolog) {
  std::size_t end = prolog.size();
  while (end > 0 && prolog[end - 1] == 0x1A) --end;
  std::string text;
  for (std::size_t i = 0; i < end; ++i) {
    if (prolog[i] != '\r') text += static_cast<char>(prolog[i]);
  }
  return text;
}

// Where the first piece that begins with the marker starts, or npos. A piece is the rest of a
// line up to its line feed, or the next 99 characters when that is shorter.
std::size_t marker_piece(const std::string& text, std::size_t& piece_size) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    const std::size_t line_rest = (lf == std::string::npos ? text.size() : lf + 1) - at;
    piece_size = std::min<std::size_t>(line_rest, 99);
    if (text.compare(at, kMarker.size(), kMarker) == 0 && piece_size >= kMarker.size()) return at;
    at += piece_size;
  }
  return std::string::npos;
}

struct Expected {
  bool ok = false;  // a complete job, or a complete report
  std::string out;  // the job, before line ends become CR LF
  std::string err;
};

std::string define(std::string_view name, std::int64_t value, std::string_view rest) {
  std::string text = "/";
  text += name;
  text += ' ';
  text += std::to_string(value);
  text += rest;
  return text;
}

// One page as the job draws it, from the PCX bytes of `pcx`: the header's checks, the box and
// the definitions and rows, or the message of the check or row that fails (without its line
// end; the file is named fuzz.pcx).
struct PageModel {
  bool opened = false;  // the header passed its checks
  bool ok = false;      // and every row was read
  std::string err;
  std::int64_t box[4] = {0, 0, 0, 0};
  std::string body;       // definitions, rows and showit (as far as the rows go)
};

std::string box_text(const std::int64_t (&box)[4]) {
  return std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) +
         " " + std::to_string(box[3]);
}

PageModel model_page(Bytes pcx, cli::OptionRecord options) {
  PageModel page;
  if (pcx.size() < 128) {
    page.err = "Unable to read header for file 'fuzz.pcx'.";
    return page;
  }
  if (pcx[65] != 1 || pcx[3] != 1) {
    page.err = "Only able to read monochrome .PCX files.";
    return page;
  }
  const std::uint16_t width = static_cast<std::uint16_t>(le16_at(pcx, 8) - le16_at(pcx, 4) + 1);
  const std::uint16_t height = static_cast<std::uint16_t>(le16_at(pcx, 10) - le16_at(pcx, 6) + 1);
  const std::uint16_t bytes_per_line = le16_at(pcx, 66);
  const std::size_t row_bytes = (width + 7u) / 8;
  if (height != 0 && row_bytes > bytes_per_line) {
    page.err = "Image width " + std::to_string(width) + " does not fit in " +
               std::to_string(bytes_per_line) + " bytes per line.";
    return page;
  }
  page.opened = true;
  if (options.auto_scale != 0) {
    const std::uint16_t hdpi = le16_at(pcx, 12), vdpi = le16_at(pcx, 14);
    if (hdpi != 0) options.scx = wrap16(std::int64_t{options.scx} * options.res / hdpi);
    if (vdpi != 0) options.scy = wrap16(std::int64_t{options.scy} * options.res / vdpi);
  }
  // The image's sides in points, extent x 72 x scale x scg / (res x 10000), as exact
  // fractions (below 2^53 over 2^29: exact in 64 bits), rounded outward from the origin.
  const auto side = [&](std::int16_t origin, std::uint16_t extent, std::int16_t scale) {
    const std::int64_t n = std::int64_t{extent} * 72 * scale * options.scg;
    const std::int64_t d = std::int64_t{options.res == 0 ? 72 : options.res} * 10000;
    // Far edge as a fraction n / d of a point past the origin, either way.
    std::int64_t low = 0, high = 0;
    const bool negative = (n < 0) != (d < 0);
    const std::int64_t an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
    const std::int64_t whole = an / ad;
    const bool exact = an % ad == 0;
    if (negative) low = -(whole + (exact ? 0 : 1));
    else high = whole + (exact ? 0 : 1);
    return std::pair<std::int64_t, std::int64_t>{origin + low, origin + high};
  };
  std::tie(page.box[0], page.box[2]) = side(options.x, width, options.scx);
  std::tie(page.box[1], page.box[3]) = side(options.y, height, options.scy);
  std::string& out = page.body;
  out += define("bmap_wid", static_cast<std::int16_t>(width), " def\n");
  out += define("bmap_hgt", static_cast<std::int16_t>(height), " def\n");
  out += define("bpp", pcx[3], " def\n");
  out += define("res", options.res, " def\n\n");
  out += define("x", options.x, " def\n");
  out += define("y", options.y, " def\n\n");
  out += define("scy", options.scy, " 100 div def\n");
  out += define("scx", options.scx, " 100 div def\n");
  out += define("scg", options.scg, " 100 div def\n\n");
  out += "scaleit\nimagedata\n\n";

  monops::fuzz::ReferenceDecoder decoder(pcx, 128, bytes_per_line, pcx[2] == 0);
  // A palette of version 2, 4 or 5 whose entry 0 is the lighter makes bit 1 black.
  const bool white_first = (pcx[1] == 2 || pcx[1] == 4 || pcx[1] == 5) &&
                           pcx[16] + pcx[17] + pcx[18] > pcx[19] + pcx[20] + pcx[21];
  const bool complement = (options.invert != 0) != white_first;
  std::vector<std::uint8_t> line(bytes_per_line, 0);
  for (std::uint32_t row = 0; row < height; ++row) {
    if (!decoder.next(line)) {
      page.err = "Unable to read row " + std::to_string(row + 1) + " of " +
                 std::to_string(height) + " from 'fuzz.pcx'.";
      return page;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const unsigned b = complement ? 0xFFu ^ line[i] : line[i];
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    out += '\n';
  }
  out += "\nshowit\n";
  page.ok = true;
  return page;
}

// The prolog's pieces rewritten as a job of `pages` pages has them: its box at the end, its
// page count, no page comment of its own. False when it has no box line.
bool document_prolog(const std::string& text, std::size_t pages, std::string& out) {
  const std::string rewrites[3][2] = {{"%%BoundingBox", "%%BoundingBox: (atend)\n"},
                                      {"%%Pages:", "%%Pages: " + std::to_string(pages) + "\n"},
                                      {"%%Page:", ""}};
  bool used[3] = {false, false, false};
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    const std::size_t size =
        std::min<std::size_t>((lf == std::string::npos ? text.size() : lf + 1) - at, 99);
    const std::string piece = text.substr(at, size);
    std::string written = piece;
    for (int i = 0; i < 3; ++i) {
      if (!used[i] && piece.starts_with(rewrites[i][0])) {
        used[i] = true;
        written = rewrites[i][1];
        break;
      }
    }
    out += written;
    at += size;
  }
  return used[0];
}

// A DCX file read as it comes (the source hands its bytes out in blocks, as a pipe does): the
// table's checks, then page after page, each as model_page draws it, in one job of pages.
Expected model_dcx(const Input& in, const cli::OptionRecord& options) {
  Expected e;
  const Bytes data = in.pcx;
  const monops::fuzz::DcxTable table = monops::fuzz::model_dcx_table(data);
  if (table.stream == io::StatusCode::kDcxShortTable) {
    e.err = "The page table of DCX file 'fuzz.pcx' ends before its last entry.\n";
    return e;
  }
  if (table.stream == io::StatusCode::kDcxNoPages) {
    e.err = "The page table of DCX file 'fuzz.pcx' lists no page.\n";
    return e;
  }
  const std::vector<std::uint32_t>& offsets = table.offsets;
  const std::string n = std::to_string(offsets.size());
  const auto page_of = [&](std::size_t i) {
    return "Page " + std::to_string(i + 1) + " of " + n + " of 'fuzz.pcx' starts at byte " +
           std::to_string(offsets[i]);
  };
  constexpr std::string_view kReadAsItComes =
      ": input read as it comes (a pipe) cannot go back, so its pages must follow each other in "
      "the file; a file can be read in any order.\n";
  if (table.stream == io::StatusCode::kDcxPageInTable) {
    e.err = page_of(table.stream_page - 1u) + ", inside the page table (" +
            std::to_string(table.end) + " bytes).\n";
    return e;
  }
  if (table.stream == io::StatusCode::kDcxOutOfOrder) {
    const std::size_t i = table.stream_page - 1u;
    e.err = page_of(i) + ", not after the page before it at byte " +
            std::to_string(offsets[i - 1]) + std::string(kReadAsItComes);
    return e;
  }
  const auto named = [&](std::string message, std::size_t i) {
    if (message.ends_with('.')) message.pop_back();
    return message + " (page " + std::to_string(i + 1) + " of " + n + ").\n";
  };
  // A page's bytes run from its offset to the next page's (the offsets ascend here), or to
  // the end of the file: a page never reads into the next, so none starts inside the one
  // before it.
  const auto page_bytes = [&](std::size_t i) {
    const std::size_t page_end =
        i + 1 < offsets.size() ? std::min<std::size_t>(offsets[i + 1], data.size()) : data.size();
    return offsets[i] <= page_end ? data.subspan(offsets[i], page_end - offsets[i]) : Bytes{};
  };
  if (options.report != 0) {
    // The report's words are the report's own business: only the statuses are modelled here.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      if (page_bytes(i).size() < 128) {
        e.err = named("Unable to read header for file 'fuzz.pcx'.", i);
        return e;
      }
    }
    e.ok = true;
    return e;
  }
  std::int64_t box[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const PageModel page = model_page(page_bytes(i), options);
    if (!page.opened) {
      e.err = named(page.err, i);
      return e;
    }
    if (i == 0) {
      if (in.prolog_missing) {
        e.err = "Unable to open PostScript header file 'monops.ps'\n";
        return e;
      }
      if (!document_prolog(prolog_text(in.prolog), offsets.size(), e.out)) {
        e.err = "No %%BoundingBox line in PostScript header file 'monops.ps'.\n";
        return e;
      }
      std::copy(std::begin(page.box), std::end(page.box), std::begin(box));
    }
    box[0] = std::min(box[0], page.box[0]);
    box[1] = std::min(box[1], page.box[1]);
    box[2] = std::max(box[2], page.box[2]);
    box[3] = std::max(box[3], page.box[3]);
    const std::string k = std::to_string(i + 1);
    e.out += "%%Page: " + k + " " + k + "\n%%PageBoundingBox: " + box_text(page.box) + "\n";
    e.out += page.body;
    if (!page.ok) {
      e.err = named(page.err, i);
      return e;
    }
  }
  e.out += "%%Trailer\n%%BoundingBox: " + box_text(box) + "\n%%EOF\n\x04";
  e.ok = true;
  return e;
}

Expected model(const Input& in, cli::OptionRecord& options) {
  const Bytes pcx = in.pcx;
  if (monops::fuzz::is_dcx(pcx)) return model_dcx(in, options);
  Expected e;
  if (pcx.size() < 128) {
    e.err = "Unable to read header for file 'fuzz.pcx'.\n";
    return e;
  }
  if (options.report != 0) {
    e.ok = true;
    return e;
  }
  const PageModel page = model_page(pcx, options);
  if (!page.opened) {
    e.err = page.err + "\n";
    return e;
  }
  if (in.prolog_missing) {
    e.err = "Unable to open PostScript header file 'monops.ps'\n";
    return e;
  }
  std::string text = prolog_text(in.prolog);
  std::size_t piece_size = 0;
  const std::size_t at = marker_piece(text, piece_size);
  if (at == std::string::npos) {
    e.out = text;
    e.err = "No %%BoundingBox line in PostScript header file 'monops.ps'.\n";
    return e;
  }
  text.replace(at, piece_size, "%%BoundingBox: " + box_text(page.box) + "\n");
  e.out = text + page.body;
  if (!page.ok) {
    e.err = page.err + "\n";
    return e;
  }
  e.out += "\x04";
  e.ok = true;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split({data, size});

  io::StringSink job_sink, out_sink, err_sink;
  io::TextWriter job(job_sink), out(out_sink), err(err_sink);
  io::Console console{out, err};
  std::size_t opens = 0;
  ps::PrologCopier copier(
      ps::Prolog{"monops.ps", "found/monops.ps"},
      [&](const std::string& path) -> std::unique_ptr<io::ByteSource> {
        require(path == "found/monops.ps", "the prolog is read where the lookup found it");
        ++opens;
        if (in.prolog_missing) return nullptr;
        return std::make_unique<io::ByteSource>(in.prolog, monops::fuzz::block_size(in.prolog));
      });
  io::ByteSource input(in.pcx, monops::fuzz::block_size(in.pcx));
  const cli::OptionRecord options = in.options;
  const io::Status status = cli::convert(input, options, copier, job, out);
  if (!status.ok()) {
    console.error({driver::message_text(status, {kName, "monops.ps", {}}), "\n"});
  }
  require(job.flush() && out.flush() && err.flush(), "memory sinks take every byte");

  for (const std::string* text : {&job_sink.text, &out_sink.text, &err_sink.text}) {
    require(monops::fuzz::line_feeds_follow_cr(*text), "every line feed comes after CR");
  }
  require(opens <= 1, "the prolog is opened at most once");

  cli::OptionRecord modelled = in.options;
  const Expected want = model(in, modelled);
  require(status.ok() == want.ok, "the status is the modelled one");
  require(err_sink.text == monops::fuzz::crlf(want.err), "the message is the modelled one");
  require(job_sink.text == monops::fuzz::crlf(want.out), "the job is the modelled one");
  const bool dcx = monops::fuzz::is_dcx(in.pcx);
  if (in.options.report != 0 && dcx) {
    require(!status.ok() || out_sink.text.starts_with("DCX file of "),
            "report mode describes the table");
  } else if (in.options.report != 0 && in.pcx.size() >= 128) {
    require(out_sink.text.starts_with(in.pcx[0] == 0x0A ? "PCX Version " : "Not a PCX file."),
            "report mode writes the report");
  } else {
    require(out_sink.text.empty(), "only report mode writes to standard output");
  }

  // The same run with compressed data: the same status, and a job never larger than the plain
  // one, which it is byte for byte whenever it stays hexadecimal (but for its language level).
  if (in.options.report == 0) {
    io::StringSink compressed_sink, quiet_sink;
    io::TextWriter compressed(compressed_sink), quiet(quiet_sink);
    ps::PrologCopier again(ps::Prolog{"monops.ps", "found/monops.ps"},
                           [&](const std::string&) -> std::unique_ptr<io::ByteSource> {
                             if (in.prolog_missing) return nullptr;
                             return std::make_unique<io::ByteSource>(in.prolog);
                           });
    io::ByteSource input_again(in.pcx, monops::fuzz::block_size(in.pcx));
    const io::Status compressed_status =
        cli::convert(input_again, options, again, compressed, quiet, true);
    require(compressed.flush(), "memory sinks take every byte");
    require(compressed_status.code == status.code && compressed_status.row == status.row,
            "a compressed job ends as the plain one does");
    if (status.ok()) {
      require(compressed_sink.text.size() <= job_sink.text.size(),
              "a compressed job is never larger than the plain one");
      // Where the prolog's only word on its level is a line "%%LanguageLevel: 1", the
      // compressed job says 2 there; other prologs are not compared byte for byte.
      const std::string_view prolog(reinterpret_cast<const char*>(in.prolog.data()),
                                    in.prolog.size());
      auto count = [](std::string_view text, std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string_view::npos;
             at = text.find(what, at + 1)) {
          ++n;
        }
        return n;
      };
      const std::size_t levels = count(prolog, "%%LanguageLevel");
      if (compressed_sink.text.find(" filter image") == std::string::npos && levels <= 1 &&
          levels == count(prolog, "\n%%LanguageLevel: 1\n")) {
        std::string plain = job_sink.text;
        const std::size_t at = plain.find("\r\n%%LanguageLevel: 1\r\n");
        if (at != std::string::npos) plain[at + 19] = '2';
        require(compressed_sink.text == plain, "a job left hexadecimal is the plain one");
      }
    }
  }
  return 0;
}
