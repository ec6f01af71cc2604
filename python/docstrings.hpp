/*
 * Holds the help texts for the module, its functions and its two page classes, as pointers to
 * string literals with no logic of their own. PYBIND11_MODULE in module.cpp hands each constant to
 * pybind11 while it registers the matching object. Keyword names, defaults, ranges and exception
 * kinds are restated here as plain words that the compiler cannot compare with the bindings, so a
 * changed signature or check in module.cpp needs the same change here. Being inline, each constant
 * is one object however many source files include it.
 */
#pragma once

// The module's docstrings, worded as the manual page words the program: help(monops.pdf) says
// what `monops --pdf` does.

namespace monops::python {

// Set through m.doc(), so it becomes the module's __doc__. The text starts right after the opening
// parenthesis because help() takes the first line as the summary, and a line break there would
// leave that line empty. The raw literal ends at a closing parenthesis followed by doc and a
// quote, so quotes, backslashes and parentheses need no escapes as long as that sequence stays out
// of the text.
inline constexpr const char* kModuleDoc =
    R"doc(Monochrome PCX and DCX images to PostScript jobs and PDF documents.

monops reads a monochrome PCX image (one plane, one bit per pixel, run-length
encoded or stored raw), or a DCX file (the multi-page container fax software
writes, a PCX image a page), one scan line at a time, and writes what the
monops program writes: a PostScript print job, or a PDF document.

Functions:
  describe(source)          the header's fields, as `monops -d` describes them
  postscript(source, ...)   the job, as bytes: `monops`
  pdf(sources, ...)         the document, as bytes or into a file: `monops --pdf`
  pages(source)             the pages, decoded, for numpy, Pillow and the like

A source is a path (str or os.PathLike), bytes-like data (bytes, bytearray,
memoryview, mmap: read in place), or a binary file object (read as it comes,
like a pipe: a DCX file's pages must then follow each other in the file).

Failures raise monops.Error: monops.FileError (also an OSError) where a file
could not be opened, read or written, monops.InputError (also a ValueError)
where the source is no image monops converts, monops.OptionError (also a
ValueError) where a keyword's value is refused. str(error) is the message the
program prints. Nothing is printed.

The interpreter's lock is let go while a file is converted, so that threads
convert files side by side.
)doc";

// The keys must match those that header_dict() and describe_source() in module.cpp fill in.
// header_dict() returns early when the first byte is not 0x0A, which is why such a file yields
// only pcx, manufacturer and the dcx flag added afterwards; callers should test pcx before they
// read another key. The extent is inclusive, so xmin 0 and xmax 1727 mean 1728 pixels, not 1727.
inline constexpr const char* kDescribeDoc =
    R"doc(Describe the header of a PCX file, or a DCX file's page table and pages.

What `monops -d` prints, as a dict of numbers and words. For a PCX file:

  dcx             False
  pcx             True when the first byte marks a PCX file (0x0A); when False
                  ("Not a PCX file."), only manufacturer follows
  manufacturer    the first byte
  version         the version code; version_text its words ("3.0", "2.8 with
                  palette info.", "2.8 without palette info.", "2.5", "unknown.")
  encoding        1 for run-length data; compression its words ("Run length",
                  "Unknown")
  bits_per_pixel, planes
  xmin, ymin, xmax, ymax
                  the image's extent, in pixels, inclusive (16-bit, signed, as
                  -d shows them)
  hdpi, vdpi      the resolution the file states (0: none)
  bytes_per_line  bytes of one plane of a decoded scan line
  total_bytes     bytes_per_line x rows, as -d counts them

For a DCX file: {"dcx": True, "table_bytes": N, "pages": [...]}, each page the
dict above with its "offset", the byte where it starts.

Raises monops.FileError when the source cannot be opened, monops.InputError
when its header is cut short or the DCX page table does not hold.
)doc";

// Each number passes through option16() before the source is looked at, so x=40000 raises
// OptionError instead of wrapping to -25536, even if the source is missing too. The scales
// multiply: scale=200 with width=50 prints at 100 percent across. At the default 300 dpi a pixel
// is 72/300 = 0.24 points wide; with auto_scale, an image stating 200 dpi has its 100 percent
// turned into 100 x 300/200 = 150.
inline constexpr const char* kPostScriptDoc =
    R"doc(Convert a PCX or DCX image into a PostScript print job.

Returns the job's bytes, exactly those `monops` writes with the same options:
the prolog built into monops (the shipped monops.ps) with its %%BoundingBox line
replaced by the box, in points, that the image covers on the page, the
definitions that place the image, and the image as rows of hexadecimal digits
(with compress, as compressed data for a Level 2 printer); lines end CR LF and
the job ends with the byte 0x04. A DCX file becomes one job of as many pages,
each converted as the same PCX file alone would be, following the Document
Structuring Conventions.

At the defaults one image pixel prints as one printer dot of a 300 dpi printer,
and the lower left corner of the image is the lower left corner of the page.

Options (keywords only; each the program's, a 16-bit value from -32768 to
32767, where the program would wrap a larger one):

  scale       -s  overall scale, in percent, applied on top of width and height
  width       -w  horizontal scale, in percent
  height      -h  vertical scale, in percent
  x           -x  left edge of the image, in points (1/72 inch) from the left
                  edge of the page
  y           -y  bottom edge of the image, in points from the bottom edge
  resolution  -r  resolution of the printer, in dots per inch: at 100 percent
                  one image pixel is one printer dot, 72/dpi points wide
  auto_scale  -a  multiply each scale by the printer's resolution over the
                  image's own, as the PCX header gives it, so that the image
                  prints at its own size (an axis stated 0 keeps its scale)
  invert      -i  print white as black and black as white
  compress    --compress  CCITT Group 4 or run-length data in ASCII85 text,
                  whichever is smaller (hexadecimal data where neither is), for
                  printers of PostScript Level 2 and later: a page of text 10 to
                  100 times smaller, drawn exactly as the plain job draws it

Raises monops.FileError when the source cannot be opened (or a temporary file
for compress cannot be written), monops.InputError when it is no monochrome PCX
or DCX file or is cut short; the message names the page ("(page 3 of 4)") and
the row where known.
)doc";

// Page sizes follow from pixels and dpi: 1728 pixels at 200 dpi are 1728 x 72/200 = 622.08 points,
// while 10 pixels at 300 dpi would be 2.4 and are raised to 3. The rule that fit, margin and
// rotate need page_size is checked by page_layout() against the defaults 'shrink', 0 and True, so
// passing exactly those without a page size is accepted. The document attribute is filled only
// when bytes are to be returned and some were written. An argument of the wrong type raises
// TypeError, and an empty list a plain ValueError, not monops.Error.
inline constexpr const char* kPdfDoc = R"doc(Convert PCX and DCX images into one PDF document.

sources is one source or a list of them: the document has a page for each PCX
file and for each page of a DCX file, in the order given, exactly as
`monops --pdf` writes them for one input (the same bytes, with the same
options).

Each page shows the image at its real size: width x 72 / dpi by height x 72 /
dpi points. The dpi are the file's own where they are a resolution (1 to 10000
dpi, and not the pair of the image's own size in pixels, which netpbm writes
there); otherwise 200 dpi for a DCX page (a fax's resolution) and 300 dpi for a
PCX file. A page is at least 3 points a side, PDF's smallest page. Each page's
image is stored once, 1 bit a pixel: as CCITT Group 4 wherever that is smaller
than the raw bits (text, line art and faxes), otherwise as the smallest of
run-length, zlib and the raw bits. A page's data beyond its first megabyte are
measured in a temporary file in TMPDIR (else /tmp).

The same sources and options give the same bytes. The document's producer is
"monops 1.0.0"; it carries a creation date only when the environment variable
SOURCE_DATE_EPOCH gives one (seconds since 1970, UTC).

Options (keywords only):

  output  None: the document is returned as bytes. A path (str or
          os.PathLike): written there (not one of the sources), created, or
          emptied by the first byte written, so that a conversion that writes
          nothing leaves the file as it was; or a binary file object: written
          with its write(). Returns None then.
  title     --title  the document's title (an empty one: none); by default
            the first source's file name (without its directory), none for
            bytes-like data
  author    --author, --subject, --keywords  what the document says of its
  subject   author, subject and keywords; each a PDF text string
  keywords  (PDFDocEncoding where it can be, else UTF-16BE), left out when None
            or empty
  page_size --page-size  the page's size as the program takes it: 'a4', 'a3',
            'a5', 'letter', 'legal' or 'WIDTHxHEIGHT' with pt (the default), mm
            or in ('210x297mm', '8.5x11in'), or (width, height) in points (1/72
            inch); each side from 3 to 14400 points: every page of that size,
            the image centred on it; None: each page the image's real size
  fit       --fit  'shrink' (an image larger than the room shrunk to fit it, a
            smaller one at real size), 'into' (scaled up or down to fit), or
            'none' (at real size, cut by the page)
  margin    --margin  white kept on every side of a fitted image: a length as
            the program takes it ('10mm', '0.5in', '36'), or a number of points
  rotate    not --no-rotate: the image turned a quarter where that shows it
            larger; fit, margin and rotate need page_size; a value the program
            refuses raises monops.OptionError (a ValueError) with its message
  pdfa      --pdfa  a PDF/A-2b document (ISO 19005-2, level B), for archives:
            PDF 1.7, the metadata also in XMP, a gray output intent of the
            program's own ICC profile, a trailer /ID of the file's MD5; a text
            longer than PDF/A allows (32767 bytes) is an OptionError
  invert    -i  white as black and black as white

A source refused before any of its rows is read (missing, not a monochrome PCX
file, a bad DCX table) raises monops.Error and gives no document when it is the
first. A page that fails once its rows have begun (a file cut short), or a
later source refused, still leaves a valid document: the pages before it, and
the failed page with the rows read so far and white below them. Written to
output, it stays there as the program leaves it; returned as bytes, it is the
exception's attribute `document`.
)doc";

// The slice in the example drops the padding: a page 1725 pixels wide has (1725 + 7) // 8 = 216
// bytes a row, which unpack to 1728 bits, and the last 3 are no pixels. Bits here are 1 for white,
// whereas PBM has 1 for black, so PyPage::pbm() inverts each byte on the way out.
inline constexpr const char* kPagesDoc =
    R"doc(The pages of a PCX or DCX file, decoded: an iterator of monops.Page.

Each page is decoded when the iterator reaches it, as a job decodes it: a set
bit is white, unless the file's palette puts white first, as PostScript's and
PDF's images draw it. A page holds its rows in one buffer, read in place through
the buffer protocol: memoryview(page), numpy.asarray(page) (uint8, shape
(height, row_bytes), the leftmost pixel in the high bit of its byte). page.pbm()
gives a PBM image for other tools.

    for page in monops.pages("fax.dcx"):
        bits = numpy.unpackbits(numpy.asarray(page), axis=1)[:, :page.width]

A page that cannot be decoded raises monops.Error when the iterator reaches it.
)doc";

// The class is registered without a constructor, so Python code gets one only from pages(). Its
// __iter__ returns the object itself: a second loop over the same iterator goes on where the first
// stopped, and starting again takes a new call to pages(). Threads may share one, since next()
// holds a mutex while it decodes.
inline constexpr const char* kPagesClassDoc =
    "The iterator that monops.pages() returns: the pages of one source, decoded one at a time.";

// The layout described is the one def_buffer() exports: shape (height, row_bytes), strides
// (row_bytes, 1), read-only. Pixel x of row r is in byte r * row_bytes + x // 8, under the mask
// 0x80 >> (x % 8). With a width of 10, a row has 2 bytes, pixel 9 is bit 0x40 of the second, and
// the low 6 bits of that byte are padding.
inline constexpr const char* kPageDoc =
    R"doc(One decoded page: number, width, height, dpi, row_bytes.

Its rows are read through the buffer protocol: height rows of row_bytes bytes,
uint8, a set bit white, the leftmost pixel in the high bit; the bits past the
width in a row's last byte are padding. memoryview(page) and
numpy.asarray(page) read them in place, without a copy.
)doc";

}  // namespace monops::python
