#pragma once

// How a conversion ended: one code for every way it can fail, whichever layer found the
// fault, with the numbers a message needs. A status names no file: the caller knows the names
// and adds them when it turns the status into words (driver::message_text, in
// monops/driver/message.hpp; each layer words its own failures).

#include <cstdint>
#include <string>
#include <string_view>

namespace monops::io {

enum class StatusCode : std::uint8_t {
  kOk,
  // The byte sources and sinks.
  kInputCannotOpen,   // the input file could not be opened (or is a directory)
  kWriteFailed,       // the job's destination took fewer bytes than it was given
  // The PCX header and its rows.
  kShortHeader,       // the input ended before the 128 header bytes
  kNotMonochrome,     // planes or bits per pixel other than 1
  kWidthBeyondLine,   // a row needs more bytes than a decoded line holds
  kZeroLengthLine,    // planes x bytes per line is 0 (modulo 65536): no line can be decoded
  kShortRow,          // the input ended, or reading failed, before a row was complete
  // The prolog.
  kPrologCannotOpen,  // not found, or it could not be opened
  kPrologReadError,   // reading it failed
  kPrologNoMarker,    // it holds no line the job must rewrite (its bounding box)
  // The page table of a DCX file (a PCX file per page).
  kDcxShortTable,     // the input ended inside the table, before its 0 entry or 1024 entries
  kDcxNoPages,        // the table's first entry is 0
  kDcxPageInTable,    // a page starts inside the table (`offset` below `at`, the table's end)
  kDcxPagePastEnd,    // a page starts less than a header's 128 bytes before the end (`at`)
  kDcxOutOfOrder,     // on input read as it comes, a page starts at or before the page
                      // before it (at `at`)
  kDcxPageOverlap,    // on input read as it comes, a page starts before `at`, where the page
                      // before it ended
  // Data kept for later while a page is written.
  kTempFileFailed,    // a temporary file could not be made, written or read back
  // A PDF document.
  kDocumentTooLarge,  // the page would take the document past what its cross-reference
                      // table can address (10^10 bytes); the document ends before it
  // A page's place on its sheet.
  kPageRefused,       // the page writer has no place it can draw the page in (a front end
                      // that places pages says why in its own words)
};

struct [[nodiscard]] Status {
  StatusCode code = StatusCode::kOk;
  // kShortRow and kZeroLengthLine: the row that failed (counted from 1) of how many.
  std::uint16_t row = 0;
  std::uint16_t height = 0;
  // kWidthBeyondLine: the image's width and the header's bytes per line.
  std::uint16_t width = 0;
  std::uint16_t bytes_per_line = 0;
  // A page of a DCX file (counted from 1) of how many; 0 for a file of one image. Any status
  // of a page's own image carries them, and the message names the page.
  std::uint16_t page = 0;
  std::uint16_t pages = 0;
  // kDcxPage...: where the page starts, and the byte it is compared with.
  std::uint32_t offset = 0;
  std::uint64_t at = 0;

  bool ok() const { return code == StatusCode::kOk; }
};

// The names a message may give.
struct MessageNames {
  std::string_view input;   // as the user gave it ("-" for standard input)
  std::string_view prolog;  // the prolog's name, not its path
  std::string_view output;  // the named output; empty for standard output
};

}  // namespace monops::io
