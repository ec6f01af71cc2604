"""What the module's tests share: the program they compare with, the test data, PCX and DCX
files made to order, and a run of the program. ctest gives the paths in the environment."""

import os
import struct
import subprocess
from pathlib import Path

import pytest

PROGRAM = os.environ.get("MONOPS_BINARY", "")
SOURCE_DIR = Path(os.environ.get("MONOPS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
CORPUS = SOURCE_DIR / "tests" / "data" / "corpus"
SAMPLE = SOURCE_DIR / "samples" / "text_r300.pcx"


def run_program(*args, cwd=None, env=None):
    """The program's output, error text (CR LF made LF) and exit status."""
    if not PROGRAM:
        pytest.skip("MONOPS_BINARY names no program")
    run = subprocess.run([PROGRAM, *args], cwd=cwd, env=env, capture_output=True, timeout=120)
    return run.stdout, run.stderr.decode().replace("\r\n", "\n"), run.returncode


def rle_row(row: bytes) -> bytes:
    """One scan line run-length encoded as image writers do: repeats as runs of up to 63, single
    bytes of 0xC0 and above as runs of one."""
    out = bytearray()
    i = 0
    while i < len(row):
        n = 1
        while i + n < len(row) and n < 63 and row[i + n] == row[i]:
            n += 1
        if n > 1 or row[i] >= 0xC0:
            out.append(0xC0 | n)
        out.append(row[i])
        i += n
    return bytes(out)


def pcx_file(width, rows, *, dpi=(300, 300), planes=1, bits=1, palette=b"", version=5,
             bytes_per_line=None):
    """A PCX file of `rows` (a list of decoded scan lines), run-length encoded; a long image
    repeats its few distinct rows, encoded once each."""
    bpl = bytes_per_line or (width + 7) // 8 + ((width + 7) // 8) % 2
    header = struct.pack("<BBBBHHHHHH", 0x0A, version, 1, bits, 0, 0, width - 1, len(rows) - 1,
                         dpi[0], dpi[1])
    header += palette.ljust(48, b"\0") + bytes([0, planes]) + struct.pack("<H", bpl)
    header = header.ljust(128, b"\0")
    encoded = {}
    data = bytearray()
    for row in rows:
        row = row.ljust(bpl, b"\xff")[:bpl]
        if row not in encoded:
            encoded[row] = rle_row(row)
        data += encoded[row]
    return header + bytes(data)


def dcx_file(pages):
    """A DCX file of PCX files: the magic number, the page table and its 0, the pages."""
    offset = 4 + 4 * (len(pages) + 1)
    table = b""
    for page in pages:
        table += struct.pack("<I", offset)
        offset += len(page)
    return struct.pack("<I", 987654321) + table + b"\0\0\0\0" + b"".join(pages)


def text_like_page(width, height, seed):
    """A page of marks like text: white rows, rows of short dark runs, a rule now and then."""
    bpl = (width + 7) // 8
    distinct = []
    for k in range(16):
        row = bytearray(b"\xff" * bpl)
        for i in range((seed * 7 + k * 13) % 40, bpl - 4, 23 + (k + seed) % 17):
            row[i] = (k * 37 + i + seed) % 256 & 0xBF
            row[i + 1] = 0
        distinct.append(bytes(row))
    rows = []
    for r in range(height):
        rows.append(distinct[(r * 5 + seed) % 16] if (r // 20) % 3 else b"\xff" * bpl)
    return rows


@pytest.fixture(scope="session")
def fax_pages():
    """Three fax pages (1728 x 400 at 204 x 196 dpi), each of its own marks."""
    return [pcx_file(1728, text_like_page(1728, 400, seed), dpi=(204, 196)) for seed in range(3)]


def pytest_sessionfinish(session, exitstatus):
    """Every test skipped (a tool missing) reads as a skip to ctest: status 77."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or exitstatus != 0:
        return
    passed = len(reporter.stats.get("passed", []))
    skipped = len(reporter.stats.get("skipped", []))
    if skipped and not passed:
        session.exitstatus = 77
