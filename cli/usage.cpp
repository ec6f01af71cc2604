/*
 * Holds the command line's fixed texts as three constants: the classic usage text, the list of
 * long options, and the version line. Each is built from adjacent string literals that the
 * compiler joins into one, so nothing is assembled or allocated at run time and the views stay
 * valid for the whole program. A namespace-scope const is local to its file unless an earlier
 * declaration makes it extern, so other files can link to these only through such a declaration.
 */
#include "cli/options.hpp"

namespace monops::cli {

// Intended: the wording is fixed, the last line's old DOS names included, since the usage text
// is compared byte for byte by callers; where the prolog is really looked up, the manual says.
const std::string_view kUsage =
    "monops: monochrome PCX image to PostScript print job\n"
    "   Given a .PCX file, this program creates a PostScript file \n"
    "    which will print the image.\n"
    " MONOPS [-wW] [-hH] [-xX] [-yY] [-sS] [-rR] [-d] [-i] filename\n"
    "   Options include:         (units) [default]\n"
    "   -sSCA  set overall scale factor (percent) [100]\n"
    "   -wWID  set horizontal scale factor (percent) [100]\n"
    "   -hHGT  set vertical scale factor (percent) [100]\n"
    "   -xPOS  set horizontal position (points from left) [0]\n"
    "   -yPOS  set vertical position (points from bottom) [0]\n"
    "   -rRES  set printer resolution (dpi) [300]\n"
    "   -a     auto-scale PCX dpi resolution to printer's [off]\n"
    "   -d     dump PCX file info to stdout [off]\n"
    "   -i     invert image [off]\n"
    "   -oFIL  set output filename, or use SET MONOPS=filename\n"
    "   The defaults print the image at one pixel per device pixel\n"
    "   at the lower left corner of the page.\n"
    "   MONOPS.PS must be in the same directory as MONOPS.EXE.\n";

// Kept apart from kUsage, so an option added here leaves that text's bytes unchanged. Square
// brackets give the default, as [0] for --margin; they are plain text, so a default changed in the
// code must be changed here too. Each piece needs its own "\n", or two lines run together.
const std::string_view kLongOptions =
    "   --compress  compressed image data, for PostScript Level 2 printers [off]\n"
    "   --pdf       a PDF document, each page the image at its real size [off];\n"
    "               every file name given goes into it, in order\n"
    "   --pdfa      a PDF/A-2b document, for archiving (implies --pdf) [off]\n"
    "   --title=TEXT     the PDF document's title, UTF-8 [the input's name]\n"
    "   --author=TEXT    its author [none]\n"
    "   --subject=TEXT   its subject [none]\n"
    "   --keywords=TEXT  its keywords [none]\n"
    "   --output FILE, --output=FILE  the output, as -oFILE; - is standard output\n"
    "   --output-dir=DIR  each input made DIR/NAME.pdf (with --pdf) or DIR/NAME.ps\n"
    "   --jobs=N    with --output-dir, N inputs at once [one per core]\n"
    "   --page-size=SIZE with --pdf, pages of SIZE: a4, a3, a5, letter, legal or\n"
    "                    WIDTHxHEIGHT in pt (the default), mm or in, as 210x297mm;\n"
    "                    the image centred on each [the image's real size]\n"
    "   --fit=HOW        shrink (a larger image to the page), into (any image\n"
    "                    scaled to fit) or none (real size, cut by the page) [shrink]\n"
    "   --margin=LENGTH  white kept around a fitted image, pt, mm or in [0]\n"
    "   --no-rotate      never turn the image a quarter to show it larger [turned]\n"
    "   --help      this text\n"
    "   --version   the program's version\n";

// MONOPS_VERSION must be a macro expanding to a string literal, since only literals join this way:
// "1.2" would give "monops 1.2" and a line end.
const std::string_view kVersionLine = "monops " MONOPS_VERSION "\n";

}  // namespace monops::cli
