#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into seeds/<target>/: small PCX files that reach
every branch of the decoder, the same files with prologs and option trailers for the
conversion run, argument vectors for the scan, and DCX files made by GraphicsMagick (gm must
be installed) with their tables rearranged. Run it from this folder after changing
it; the files it writes are kept in the repository."""

import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROLOG = open(os.path.join(HERE, "..", "postscript", "monops.ps"), "rb").read()


def header(xmin=0, ymin=0, xmax=0, ymax=0, planes=1, bytes_per_line=0, manufacturer=0x0A,
           version=5, encoding=1, bpp=1, hdpi=300, vdpi=300, palette=b""):
    h = bytearray(128)
    h[0:4] = bytes([manufacturer, version, encoding, bpp])
    h[4:16] = struct.pack("<6H", xmin, ymin, xmax, ymax, hdpi, vdpi)
    h[16:16 + len(palette)] = palette
    h[65] = planes
    h[66:68] = struct.pack("<H", bytes_per_line)
    return bytes(h)


def literal(rows):
    """Rows of bytes, each byte of 0xC0 and above as a run of one."""
    out = bytearray()
    for row in rows:
        for b in row:
            if b >= 0xC0:
                out.append(0xC1)
            out.append(b)
    return bytes(out)


PCX = {
    # 12 x 2: the last byte of each row carries four pixels and four padding bits
    "narrow": header(xmax=11, ymax=1, bytes_per_line=2) + literal([[0xFF, 0x00], [0x0F, 0x00]]),
    "two_bytes": header(xmax=15, ymax=2, bytes_per_line=2) + literal([[0xAA, 0x55]] * 3),
    # a run crossing the end of a line; a 0xC0 pair after a full line
    "runs": header(xmax=31, ymax=2, bytes_per_line=4) + bytes([0xC5, 0xAA, 0x01, 0x02, 0x03,
                                                               0xC0, 0x77, 0xC4, 0xFE, 0xC2, 0x00,
                                                               0x10, 0x20]),
    "two_planes": header(xmax=23, ymax=1, planes=2, bytes_per_line=3) + bytes([0xC6, 0x81] * 2),
    "not_pcx": header(manufacturer=0, version=9, encoding=0, xmax=7, bytes_per_line=1) + b"\x42",
    "header_only": header(xmax=7, ymax=3, bytes_per_line=1),
    "truncated": header(xmax=63, ymax=7, bytes_per_line=8) + literal([[0x11] * 8] * 3)[:-3],
    "no_line": header(xmax=7, ymax=0, bytes_per_line=0),
    "height_zero": header(ymin=10, ymax=9, xmax=7, bytes_per_line=1),
    "wrapped_width": header(xmin=100, xmax=50, ymax=0, bytes_per_line=80) + bytes([0xFF, 0x00]),
    "deep": header(xmax=7, ymax=1, bpp=8, version=3, hdpi=72, vdpi=0, bytes_per_line=1) + b"\x3C\x3C",
    "wide": header(xmax=503, ymax=3, bytes_per_line=64, hdpi=75, vdpi=150) +
            bytes([0xFF, 0x00, 0xC1, 0xFF] + [0x12] * 62) * 4,
    "palette_version": header(version=2, xmax=7, ymax=0, bytes_per_line=1) + b"\x00",
    # rows stored raw (encoding 0), the second one cut short
    "raw": header(encoding=0, xmax=12, ymax=2, bytes_per_line=2) + bytes([0xC5, 0xFF, 0x0F, 0xC0, 0x01]),
    # white as palette entry 0: bit 1 is black
    "white_first": header(version=5, xmax=9, ymax=1, bytes_per_line=2,
                          palette=b"\xff\xff\xff\x00\x00\x00") + literal([[0xF0, 0x3F]] * 2),
    "white_first_v3": header(version=3, xmax=9, ymax=1, bytes_per_line=2,
                             palette=b"\xff\xff\xff\x00\x00\x00") + literal([[0xF0, 0x3F]] * 2),
    # a job of about 160 KB, more than the writer buffers at once
    "big_job": header(xmax=65527, ymax=9, bytes_per_line=8192) +
               (bytes([0xFF, 0x42] * 130) + bytes([0xC2, 0x42])) * 10,
}

# Options trailer: x y scx scy scg res, flags, prolog length.
def trailer(prolog, x=0, y=0, scx=100, scy=100, scg=100, res=300, flags=0):
    values = [v & 0xFFFF for v in (x, y, scx, scy, scg, res)]
    return struct.pack("<6HBH", *values, flags, len(prolog))


CRLF_PROLOG = PROLOG.replace(b"\n", b"\r\n") + b"\x1a\x1a"
PROLOGS = {
    "plain": PROLOG,
    "crlf": CRLF_PROLOG,
    "long_marker": b"%!PS\n%%BoundingBox: " + b"9" * 120 + b"\n/scaleit {} def\n",
    "marker_mid_line": b"%" + b"x" * 98 + b"%%BoundingBox: 0 0 1 1\nshowit\n",
    "no_marker": b"%!PS\n%%Bounding\n\x00\x1a inside\n",
    "no_final_lf": b"%%BoundingBox: (atend)\n%%EOF",
    "ctrl_z_only": b"\x1a" * 8,
}

CONVERT = {
    "narrow": (PCX["narrow"], "plain", dict(x=72, y=72)),
    "invert_auto": (PCX["wide"], "crlf", dict(flags=3, res=600)),
    "dump": (PCX["runs"], "plain", dict(flags=4)),
    "no_prolog": (PCX["two_bytes"], "plain", dict(flags=8)),
    "long_marker": (PCX["runs"], "long_marker", dict(scx=-33, scg=32767)),
    "marker_mid_line": (PCX["two_bytes"], "marker_mid_line", dict(x=-32768, y=32767)),
    "no_marker": (PCX["narrow"], "no_marker", {}),
    "no_final_lf": (PCX["deep"], "no_final_lf", dict(flags=1, scx=-100)),
    "ctrl_z_only": (PCX["narrow"], "ctrl_z_only", {}),
    "truncated": (PCX["truncated"], "plain", dict(flags=2)),
    "two_planes": (PCX["two_planes"], "plain", {}),
    "wrapped_width": (PCX["wrapped_width"], "plain", {}),
    "height_zero": (PCX["height_zero"], "plain", {}),
    "no_line": (PCX["no_line"], "plain", {}),
    "short": (PCX["narrow"][:100], "plain", {}),
    "big_job": (PCX["big_job"], "no_final_lf", dict(flags=2)),
    "raw": (PCX["raw"], "plain", dict(res=0)),
    "white_first": (PCX["white_first"], "plain", dict(scg=-150, res=-300)),
    "white_first_inverted": (PCX["white_first"], "plain", dict(flags=2)),
    "white_first_v3": (PCX["white_first_v3"], "plain", {}),
    "deep": (PCX["deep"], "plain", {}),
}

ARGS = {
    "convert": [b"monops", b"-x72", b"-y72", b"-i", b"scan"],
    "usage": [b"/usr/local/bin/monops", b"-?", b"scan"],
    "unknown": [b"monops", b"-s50", b"-q", b"-?"],
    "bare": [b"monops", b"/"],
    "high_byte": [b"monops", b"-\xe9", b"file"],
    "values": [b"C:\\bin\\mono.exe", b"/X12abc", b"-help", b"-w 72", b"-H+65537", b"-r-5",
               b"-S\t-0", b"pic"],
    "toggles": [b"monops", b"-a", b"-A", b"-invert", b"-I", b"-dump", b"x.pcx"],
    "output": [b"monops", b"-o", b"-oout.ps", b"in", b""],
    "no_input": [b"monops", b"-d", b"-oout.ps"],
    "alone": [b"monops"],
    "dashes": [b"monops", b"-x72", b"--", b"/home/me/scan.pcx", b"-", b"--"],
    "stdin": [b"monops", b"-d", b"--", b"-"],
    "help": [b"monops", b"-x5", b"--help", b"-q"],
    "version": [b"monops", b"file", b"--version"],
    "long_unknown": [b"monops", b"--verbose", b"f"],
    "compress": [b"monops", b"--compress", b"-x72", b"scan", b"--compressed"],
}

def bitmap(width, rows, flags=0):
    """A raw bitmap for the Group 4 target: width - 1, flags, then the rows."""
    return struct.pack("<HB", width - 1, flags) + b"".join(rows)


G4 = {
    "white": bitmap(40, [b"\xff" * 5] * 3),
    "black_zero_white": bitmap(40, [b"\xff" * 5] * 3, flags=1),
    "odd_width_crlf": bitmap(13, [b"\xa5\x5f", b"\x0f\xf0", b"\x00\x07"], flags=2),
    "columns": bitmap(64, [b"\xaa" * 8] * 4),
    "long_runs": bitmap(2048, [b"\xff" * 256, b"\x00" * 256, b"\xff" * 100 + b"\x00" * 156]),
    "steps": bitmap(32, [bytes([0xFF >> (i % 8)]) + b"\xf0\x0f\x81" for i in range(16)]),
}

# The filter's jobs: the image's width, height and dpi, who turns a landscape page (0 the job,
# 1 pstops, 2 pdftopdf), the option text, and after a NUL the PPD (the tests' printer, or one
# of its pages broken).
PPD = open(os.path.join(HERE, "..", "tests", "data", "cups", "generic-ps.ppd"), "rb").read()
AREA = b'*ImageableArea Letter/US Letter: "18 18 594 774"'
PAPER = b'*PaperDimension Letter/US Letter: "612 792"'


def image(width, height, hdpi, vdpi, turner=0):
    return struct.pack("<4HB", width, height, hdpi, vdpi, turner)


FILTER = {
    "plain": image(306, 198, 72, 72),
    "fit_top_left": image(306, 198, 72, 72) + b"fit-to-page position=top-left",
    "hostile": image(306, 198, 72, 72) + b"natural-scaling=1e300 scaling=1e60 ppi=1e-310",
    "custom_zero": image(40, 10, 0, 0) + b"PageSize=Custom.0x0 print-scaling=fill",
    "size_as_dpi": image(1275, 825, 1275, 825) + b"media=a4",
    "above_10000": image(65535, 1, 65535, 1) + b"print-scaling=none",
    "no_pixels": image(0, 8, 72, 72),
    "ppd": image(306, 198, 300, 300) + b"PageSize=A4 Resolution=600dpi\0" + PPD,
    "ppd_custom": image(306, 198, 300, 300) + b"PageSize=Custom.4x6in\0" + PPD,
    "ppd_area_inverted": image(13, 5, 0, 0) + b"scaling=800\0" +
    PPD.replace(AREA, b'*ImageableArea Letter/US Letter: "594 774 18 18"'),
    "ppd_paper_nan": image(13, 5, 0, 0) + b"\0" +
    PPD.replace(PAPER, b'*PaperDimension Letter/US Letter: "nan 792"'),
    "ppd_cut": image(13, 5, 0, 0) + b"\0" + PPD[:PPD.index(b"*DefaultImageableArea")],
    "landscape_job": image(306, 198, 72, 72, 0) + b"landscape fit-to-page\0" + PPD,
    "landscape_pstops": image(306, 198, 72, 72, 1) + b"orientation-requested=5\0" + PPD,
    "upside_down_pdftopdf": image(306, 198, 72, 72, 2) + b"orientation-requested=6 media=a4",
}


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


for name, data in PCX.items():
    write("pcx_reader", name + ".pcx", data)
for name, (pcx, prolog_name, options) in CONVERT.items():
    prolog = PROLOGS[prolog_name]
    write("convert", name, pcx + prolog + trailer(prolog, **options))
for name, args in ARGS.items():
    write("args", name, b"\0".join(args))
for name, data in G4.items():
    write("g4", name, data)
for name, data in FILTER.items():
    write("filter", name, data)


def pbm(width, height, seed):
    rows = []
    for y in range(height):
        rows.append(" ".join(str(((x * 7 + y * 3 + seed) >> 2) & 1) for x in range(width)))
    return ("P1\n%d %d\n" % (width, height) + "\n".join(rows) + "\n").encode()


def gm_dcx(pages):
    """A DCX file of `pages`, each (width, height, density), as GraphicsMagick writes it."""
    with tempfile.TemporaryDirectory() as tmp:
        args = ["gm", "convert", "-units", "PixelsPerInch"]
        for i, (width, height, density) in enumerate(pages):
            name = os.path.join(tmp, "p%d.pbm" % i)
            with open(name, "wb") as f:
                f.write(pbm(width, height, i))
            args += ["-density", density, name]
        args.append(os.path.join(tmp, "out.dcx"))
        subprocess.run(args, check=True)
        with open(os.path.join(tmp, "out.dcx"), "rb") as f:
            return f.read()


def dcx_pages(dcx):
    """The offsets and the bytes of each page of a DCX file."""
    offsets = []
    for i in range(1, 1025):
        (entry,) = struct.unpack_from("<I", dcx, 4 * i)
        if entry == 0:
            break
        offsets.append(entry)
    ends = sorted(offsets)[1:] + [len(dcx)]
    return [dcx[o:e] for o, e in zip(sorted(offsets), ends)]


def dcx(pages, slots=None, order=None):
    """Pages behind a table of `slots` entries (the page count plus one unless given), laid out
    in the file in `order` (page order unless given)."""
    slots = slots or len(pages) + 1
    order = order or list(range(len(pages)))
    table_size = 4 + 4 * slots
    offsets = [0] * len(pages)
    body = b""
    for i in order:
        offsets[i] = table_size + len(body)
        body += pages[i]
    entries = offsets + [0] * (slots - len(pages))
    return struct.pack("<%dI" % (1 + slots), 987654321, *entries) + body


made = gm_dcx([(9, 3, "300x300"), (17, 2, "204x196"), (12, 5, "100x100")])
pages = dcx_pages(made)
no_dpi = bytearray(pages[2])
no_dpi[12:16] = bytes(4)
DCX = {
    "gm_three_pages": made,
    "no_dpi": dcx([pages[0], bytes(no_dpi)]),
    "reversed": dcx(pages, order=[2, 1, 0]),
    # 1024 entries and no 0, every one the same page
    "full_table": struct.pack("<1025I", 987654321, *[4100] * 1024) + pages[0],
    "same_page_twice": struct.pack("<4I", 987654321, 16, 16, 0) + pages[1],
    "no_pages": struct.pack("<2I", 987654321, 0) + pages[0],
    "in_the_table": struct.pack("<4I", 987654321, 8, 16, 0) + pages[0],
    "past_the_end": struct.pack("<4I", 987654321, 16, 90000, 0) + pages[0],
    # the last page cut inside its rows (GraphicsMagick puts a 769-byte palette after them)
    "cut_page": dcx(pages)[:-769 - 3],
    "cut_table": made[:9],
    # page 1's one raw row of 8 bytes, but page 2 begins 4 bytes into it: page 1 is cut short
    "overlap": struct.pack("<4I", 987654321, 16, 16 + 128 + 4, 0) +
               header(encoding=0, xmax=63, ymax=0, bytes_per_line=8) + b"\x11\x22\x33\x44" +
               pages[1],
}
for name, data in DCX.items():
    write("dcx", name + ".dcx", data)
# The conversion run over DCX files, read as a pipe delivers them.
CONVERT_DCX = {
    "dcx_three_pages": (made, "plain", dict(x=72, y=72)),
    "dcx_auto_crlf": (DCX["no_dpi"], "crlf", dict(flags=3, res=600)),
    "dcx_reversed": (DCX["reversed"], "plain", {}),
    "dcx_cut_page": (DCX["cut_page"], "plain", {}),
    "dcx_overlap": (DCX["overlap"], "plain", {}),
    "dcx_report": (made, "plain", dict(flags=4)),
    "dcx_no_marker": (DCX["no_dpi"], "no_marker", {}),
}
for name, (data, prolog_name, options) in CONVERT_DCX.items():
    prolog = PROLOGS[prolog_name]
    write("convert", name, data + prolog + trailer(prolog, **options))
