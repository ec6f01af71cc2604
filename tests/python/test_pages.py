"""pages(): the corpus files' pixels as their truth records them, read in place by numpy;
describe(): the fields -d prints."""

import re

import pytest

import monops
from conftest import CORPUS, SAMPLE, dcx_file, pcx_file, run_program

numpy = pytest.importorskip("numpy")

TRUTH = sorted((CORPUS / "truth").glob("*.pbm"))


def parse_pbm(data):
    """Width, height and rows (bytes a row) of a raw PBM image."""
    m = re.match(rb"P4\s+(?:#.*\n\s*)*(\d+)\s+(\d+)\s", data)
    width, height = int(m.group(1)), int(m.group(2))
    row_bytes = (width + 7) // 8
    bits = numpy.frombuffer(data[m.end():], dtype=numpy.uint8)[:height * row_bytes]
    return width, height, bits.reshape(height, row_bytes)


def pixels(width, rows):
    """The rows as one value a pixel (1 black), padding bits left out."""
    return numpy.unpackbits(rows, axis=1)[:, :width]


def graphicsmagick_negative(header):
    """True for a file whose truth is GraphicsMagick's reading (netpbm refuses rows stored raw)
    and whose palette puts white first: GraphicsMagick reads the bits without the palette, which
    the job (and netpbm) follow, so its truth is the negative of the page."""
    white_first = header[1] in (2, 4, 5) and sum(header[16:19]) > sum(header[19:22])
    return header[2] == 0 and white_first


@pytest.mark.parametrize("truth", TRUTH, ids=lambda p: p.stem)
def test_pages_are_the_truth_of_the_corpus(truth):
    pcx = CORPUS / (truth.stem + ".pcx")
    width, height, want = parse_pbm(truth.read_bytes())
    if graphicsmagick_negative(pcx.read_bytes()[:128]):
        want = ~want
    [page] = list(monops.pages(pcx))
    assert (page.number, page.width, page.height) == (1, width, height)
    rows = numpy.asarray(page)
    assert rows.dtype == numpy.uint8 and rows.shape == (height, (width + 7) // 8)
    assert page.row_bytes == rows.shape[1]
    # A set bit is white in the page, black in PBM.
    assert numpy.array_equal(pixels(width, ~rows), pixels(width, want))
    w, h, from_pbm = parse_pbm(page.pbm())
    assert (w, h) == (width, height) and numpy.array_equal(pixels(w, from_pbm), pixels(w, want))


def test_a_page_is_read_in_place_and_outlives_its_iterator():
    page = next(monops.pages(SAMPLE))
    view = memoryview(page)
    assert (view.format, view.shape, view.readonly) == ("B", (825, 160), True)
    a, b = numpy.asarray(page), numpy.asarray(page)
    assert a.ctypes.data == b.ctypes.data == numpy.frombuffer(view, numpy.uint8).ctypes.data
    del page
    assert a.sum() > 0 and bytes(view) == a.tobytes()


def test_dcx_pages_come_in_table_order_with_their_dpi(tmp_path, fax_pages):
    unstated = pcx_file(40, [b"\x0f" * 5] * 3, dpi=(0, 0))
    path = tmp_path / "fax.dcx"
    path.write_bytes(dcx_file(fax_pages + [unstated]))
    pages = list(monops.pages(path))
    assert [(p.number, p.width, p.height, p.dpi) for p in pages] == [
        (1, 1728, 400, (204, 196)), (2, 1728, 400, (204, 196)), (3, 1728, 400, (204, 196)),
        (4, 40, 3, (200, 200))]
    for page, data in zip(pages, fax_pages):
        assert page.pbm() == next(monops.pages(data)).pbm()
    assert next(monops.pages(unstated)).dpi == (300, 300)
    assert numpy.asarray(pages[3]).tolist() == [[0x0F] * 5] * 3


def test_pages_follow_the_jobs_reading_of_the_palette():
    # Bit 1 is black in this file: the page has it white, as the job draws it.
    path = CORPUS / "checker8_96x96.im-png8.pcx"
    raw = path.read_bytes()
    first_row = next(monops.pages(path)).pbm()
    assert monops.describe(path)["bits_per_pixel"] == 1 and raw[16:22] == b"\xff\xff\xff\0\0\0"
    assert first_row != next(monops.pages(raw[:16] + b"\0" * 6 + raw[22:])).pbm()


def report_text(d):
    """The -d text of one header's dict."""
    if not d["pcx"]:
        return "Not a PCX file.\n"
    return (f"PCX Version {d['version_text']}\nCompression: {d['compression']}\n"
            f"{d['bits_per_pixel']} bits per pixel\n"
            f"Image from ({d['xmin']}, {d['ymin']}) to ({d['xmax']}, {d['ymax']}) pixels.\n"
            f"Created on a device with {d['hdpi']} x {d['vdpi']} dpi resolution.\n"
            f"The image contains {d['planes']} image planes.\n"
            f"There are {d['bytes_per_line']} bytes per line of data after decompression.\n"
            f"There are {d['total_bytes']} total bytes in the image.\n")


@pytest.mark.parametrize("name", ["text_r300.gm.pcx", "odd_13x5.ppmtopcx-24bit.pcx",
                                  "odd_13x5.ppmtopcx-pos5x3.pcx", "text_r72.gs-pcxcmyk-r72.pcx"])
def test_describe_says_what_the_report_says(name, tmp_path):
    path = CORPUS / name
    out, _, _ = run_program("-d", "--", name, cwd=CORPUS)
    assert report_text(monops.describe(path)).replace("\n", "\r\n").encode() == out


def test_describe_of_a_dcx_file_and_of_no_pcx_file(tmp_path, fax_pages):
    path = tmp_path / "two.dcx"
    path.write_bytes(dcx_file(fax_pages[:2]))
    d = monops.describe(path)
    assert (d["dcx"], d["table_bytes"]) == (True, 16)
    assert [p["offset"] for p in d["pages"]] == [16, 16 + len(fax_pages[0])]
    out, _, _ = run_program("-d", "--", path.name, cwd=tmp_path)
    want = "DCX file of 2 pages, its page table 16 bytes.\n" + "".join(
        f"Page {i + 1} at byte {p['offset']}.\n" for i, p in enumerate(d["pages"])) + "".join(
        f"\nPage {i + 1} of 2:\n" + report_text(p) for i, p in enumerate(d["pages"]))
    assert want.replace("\n", "\r\n").encode() == out
    assert monops.describe(b"\x0b" + bytes(127)) == {"pcx": False, "manufacturer": 11,
                                                     "dcx": False}
