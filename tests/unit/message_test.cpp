// The words for every failure, whichever layer words it (the streams, the PCX and DCX reading,
// the prolog, the PDF document, the page driver): the exact texts scripts and logs match, and the page of a DCX
// file named once.

#include "monops/driver/message.hpp"

#include <gtest/gtest.h>

#include <string>

#include "monops/io/status.hpp"

namespace monops::driver {
namespace {

using io::StatusCode;

// Each row pairs a status with the full text expected for it, all worded with the same three
// names. The comparison is for equality, so a changed space, quote or final period fails the test.
TEST(Messages, EveryFailureInItsExactWords) {
  // The order matters: the input name fills most of the texts, the second is the PostScript header
  // file's, and the third appears only when writing the output fails.
  const io::MessageNames names{"scan.dcx", "monops.ps", "out.ps"};
  struct Case {
    io::Status status;
    const char* text;
  };
  // This failure concerns the whole image, so it carries the width and the bytes per line, 700 and
  // 80, and its text mentions no row.
  io::Status wide{StatusCode::kWidthBeyondLine};
  wide.width = 700;
  wide.bytes_per_line = 80;
  // The two numbers after the code are the row and the row count, giving "row 4 of 8".
  io::Status short_row{StatusCode::kShortRow, 4, 8};
  // Base for the three copies below, which change only the code. The same numbers are then worded
  // four ways: offset 12 is where page 2 starts in each, while 4100 is in turn the size of the
  // page table, the size of the file, the start of the previous page and the end of the previous
  // page.
  io::Status in_table{StatusCode::kDcxPageInTable};
  in_table.page = 2;
  in_table.pages = 3;
  in_table.offset = 12;
  in_table.at = 4100;
  io::Status past_end = in_table;
  past_end.code = StatusCode::kDcxPagePastEnd;
  io::Status out_of_order = in_table;
  out_of_order.code = StatusCode::kDcxOutOfOrder;
  io::Status overlap = in_table;
  overlap.code = StatusCode::kDcxPageOverlap;
  const Case cases[] = {
      {{StatusCode::kInputCannotOpen}, "Unable to open 'scan.dcx'"},
      {{StatusCode::kWriteFailed}, "Error writing output file out.ps"},
      {{StatusCode::kShortHeader}, "Unable to read header for file 'scan.dcx'."},
      {{StatusCode::kNotMonochrome}, "Only able to read monochrome .PCX files."},
      {wide, "Image width 700 does not fit in 80 bytes per line."},
      {{StatusCode::kZeroLengthLine, 1, 8}, "Unable to read row 1 of 8 from 'scan.dcx'."},
      {short_row, "Unable to read row 4 of 8 from 'scan.dcx'."},
      {{StatusCode::kPrologCannotOpen}, "Unable to open PostScript header file 'monops.ps'"},
      {{StatusCode::kPrologReadError}, "Error reading PostScript header file 'monops.ps'."},
      {{StatusCode::kPrologNoMarker},
       "No %%BoundingBox line in PostScript header file 'monops.ps'."},
      {{StatusCode::kDcxShortTable},
       "The page table of DCX file 'scan.dcx' ends before its last entry."},
      {{StatusCode::kDcxNoPages}, "The page table of DCX file 'scan.dcx' lists no page."},
      {in_table,
       "Page 2 of 3 of 'scan.dcx' starts at byte 12, inside the page table (4100 bytes)."},
      {past_end,
       "Page 2 of 3 of 'scan.dcx' starts at byte 12, too near the end of its 4100 bytes to hold a "
       "128-byte header."},
      {out_of_order,
       "Page 2 of 3 of 'scan.dcx' starts at byte 12, not after the page before it at byte 4100: "
       "input read as it comes (a pipe) cannot go back, so its pages must follow each other in "
       "the file; a file can be read in any order."},
      {overlap,
       "Page 2 of 3 of 'scan.dcx' starts at byte 12, inside the page before it, which ends at "
       "byte 4100: input read as it comes (a pipe) cannot go back, so its pages must follow each "
       "other in the file; a file can be read in any order."},
      {{StatusCode::kTempFileFailed},
       "Unable to write a temporary file for 'scan.dcx' (in TMPDIR, else /tmp)."},
      {{StatusCode::kDocumentTooLarge},
       "The PDF document of 'scan.dcx' would pass 10^10 bytes, more than its cross-reference "
       "table can address: it ends before this page."},
      {{StatusCode::kPageRefused}, "Unable to print 'scan.dcx'."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_text(c.status, names), c.text);
  }
  // With an empty output name the failure is put down to standard output, and this text has no
  // file name and no final period.
  EXPECT_EQ(message_text({StatusCode::kWriteFailed}, {"scan.dcx", "monops.ps", {}}),
            "Error writing standard output");
}

// A page's own failure names its page once, in place of the period; where a page starts
// names it already.
TEST(Messages, APageOfADcxFileIsNamedOnce) {
  const io::MessageNames names{"scan.dcx", "monops.ps", {}};
  io::Status row{StatusCode::kShortRow, 4, 8};
  // Setting the page and the page count is what adds the suffix: the same row failure without
  // them, in the table above, ends right after the file name. The suffix goes before the period,
  // which stays last.
  row.page = 2;
  row.pages = 3;
  EXPECT_EQ(message_text(row, names), "Unable to read row 4 of 8 from 'scan.dcx' (page 2 of 3).");
  io::Status refused{StatusCode::kPageRefused};
  refused.page = 3;
  refused.pages = 3;
  EXPECT_EQ(message_text(refused, names), "Unable to print 'scan.dcx' (page 3 of 3).");
  // This text has no period, so the suffix simply ends it.
  io::Status opened{StatusCode::kInputCannotOpen};
  opened.page = 1;
  opened.pages = 2;
  EXPECT_EQ(message_text(opened, names), "Unable to open 'scan.dcx' (page 1 of 2).");
  // Page and count are set here as well, but the text already opens with "Page 2 of 2", so a
  // suffix would name the page twice.
  io::Status past_end{StatusCode::kDcxPagePastEnd};
  past_end.page = 2;
  past_end.pages = 2;
  past_end.offset = 90000;
  past_end.at = 500;
  EXPECT_EQ(message_text(past_end, names),
            "Page 2 of 2 of 'scan.dcx' starts at byte 90000, too near the end of its 500 bytes "
            "to hold a 128-byte header.");
}

}  // namespace
}  // namespace monops::driver
