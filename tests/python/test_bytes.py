"""postscript() and pdf() write the program's bytes, option for option, from every kind of
source."""

import io
import os

import pytest

import monops
from conftest import CORPUS, SAMPLE, dcx_file, run_program

FILES = [
    SAMPLE,
    CORPUS / "text_r300.gs-pcxmono-r300.pcx",
    CORPUS / "white_200x50.ppmtopcx.pcx",     # the palette puts white first
    CORPUS / "checker8_96x96.im-png8.pcx",    # bit 1 black
    CORPUS / "odd_13x5.gm-none.pcx",          # rows stored raw
    CORPUS / "odd_13x5.ppmtopcx-pos5x3.pcx",  # extent not at 0, 0
    CORPUS / "tall_17x1000.pil-1.pcx",
    CORPUS / "text_r72.gm.pcx",               # no dpi stated
]

# Each job's options as keywords and as the program's arguments.
JOB_OPTIONS = [
    ({}, []),
    ({"compress": True}, ["--compress"]),
    ({"invert": True, "x": 72, "y": -5, "scale": 50}, ["-i", "-x72", "-y-5", "-s50"]),
    ({"auto_scale": True, "resolution": 600, "width": 70, "height": 130},
     ["-a", "-r600", "-w70", "-h130"]),
    ({"width": -100, "resolution": 0, "compress": True}, ["-w-100", "-r0", "--compress"]),
    ({"x": 32767, "y": -32768, "scale": 1}, ["-x32767", "-y-32768", "-s1"]),
]


@pytest.fixture(scope="module")
def fax(tmp_path_factory, fax_pages):
    path = tmp_path_factory.mktemp("fax") / "fax.dcx"
    path.write_bytes(dcx_file(fax_pages))
    return path


def program(path, *args, env=None):
    out, err, status = run_program(*args, "--", path.name, cwd=path.parent, env=env)
    assert (status, err) == (0, ""), path
    return out


@pytest.mark.parametrize("keywords, args", JOB_OPTIONS, ids=lambda v: str(v))
def test_postscript_is_the_programs_job(keywords, args, fax):
    for path in FILES + [fax]:
        assert monops.postscript(path, **keywords) == program(path, *args), path


@pytest.mark.parametrize("keywords, args", [({}, []), ({"invert": True}, ["-i"])])
def test_pdf_is_the_programs_document(keywords, args, fax):
    for path in FILES + [fax]:
        assert monops.pdf(path, **keywords) == program(path, "--pdf", *args), path


# The document's metadata as keywords and as the program's options.
METADATA = [
    ({"title": "Fax of 3 March"}, ["--title=Fax of 3 March"]),
    ({"title": ""}, ["--title="]),
    ({"author": "Ängström & Søn", "subject": "Invoice (paid)", "keywords": "fax, 2023, ☎"},
     ["--author=Ängström & Søn", "--subject=Invoice (paid)", "--keywords=fax, 2023, ☎"]),
    ({"pdfa": True}, ["--pdfa"]),
    ({"pdfa": True, "title": "Brief", "author": "Ada", "invert": True},
     ["--pdfa", "--title=Brief", "--author=Ada", "-i"]),
]


@pytest.mark.parametrize("keywords, args", METADATA, ids=lambda v: str(v))
def test_pdf_metadata_and_pdfa_are_the_programs(keywords, args, fax, monkeypatch):
    env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
    for path in (SAMPLE, fax):
        assert monops.pdf(path, **keywords) == program(path, "--pdf", *args, env=env), path


# The page options as keywords (in points, or in the program's words) and as the program's
# options.
PAGES = [
    ({"page_size": (612, 792)}, ["--page-size=612x792pt"]),
    ({"page_size": (612, 792), "fit": "into", "margin": 36}, ["--page-size=letter", "--fit=into",
                                                             "--margin=36pt"]),
    ({"page_size": (842, 595), "fit": "none"}, ["--page-size=842x595", "--fit=none"]),
    ({"page_size": (300, 200), "fit": "into", "rotate": False},
     ["--page-size=300x200pt", "--fit=into", "--no-rotate"]),
    ({"page_size": (300, 200), "fit": "into"}, ["--page-size=300x200pt", "--fit=into"]),
    # Sizes and lengths in words: millionths of a point that no float of points gives (A4 is
    # 595.275590... x 841.889763... points, 10 mm 28.346456...).
    ({"page_size": "a4"}, ["--page-size=a4"]),
    ({"page_size": "A5", "fit": "into", "margin": "10mm"},
     ["--page-size=a5", "--fit=into", "--margin=10mm"]),
    ({"page_size": "210x297mm", "margin": "0.5in"}, ["--page-size=a4", "--margin=36"]),
    ({"page_size": "8.5x11in", "fit": "into", "margin": "12.7mm", "rotate": False},
     ["--page-size=letter", "--fit=into", "--margin=0.5in", "--no-rotate"]),
    ({"page_size": "a3", "fit": "none", "margin": 10}, ["--page-size=a3", "--fit=none",
                                                        "--margin=10"]),
]


@pytest.mark.parametrize("keywords, args", PAGES, ids=lambda v: str(v))
def test_pdf_page_sizes_are_the_programs(keywords, args, fax):
    for path in (SAMPLE, fax, CORPUS / "tall_17x1000.pil-1.pcx"):
        assert monops.pdf(path, **keywords) == program(path, "--pdf", *args), path


def test_a4_in_words_is_not_a4_in_rounded_points():
    # Points rounded to a hundredth give another page: the words are what match the program.
    assert monops.pdf(SAMPLE, page_size="a4") != monops.pdf(SAMPLE, page_size=(595.28, 841.89))


# Values the program refuses, as keywords and as its options: the same message.
REFUSED = [
    ({"page_size": "a7"}, ["--page-size=a7"]),
    ({"page_size": "2x100"}, ["--page-size=2x100"]),
    ({"page_size": ""}, ["--page-size="]),
    ({"page_size": "a4", "margin": "1cm"}, ["--page-size=a4", "--margin=1cm"]),
    ({"page_size": "a4", "margin": "-1"}, ["--page-size=a4", "--margin=-1"]),
    ({"page_size": "a4", "fit": "inside"}, ["--page-size=a4", "--fit=inside"]),
    ({"page_size": "100x100", "margin": "50"}, ["--page-size=100x100", "--margin=50"]),
    ({"page_size": "a4", "margin": "297.637795"}, ["--page-size=a4", "--margin=297.637795"]),
]


@pytest.mark.parametrize("keywords, args", REFUSED, ids=lambda v: str(v))
def test_page_options_refused_with_the_programs_message(keywords, args):
    out, err, status = run_program("--pdf", *args, "--", str(SAMPLE))
    assert (out, status) == (b"", 1)
    with pytest.raises(monops.OptionError) as caught:
        monops.pdf(SAMPLE, **keywords)
    assert isinstance(caught.value, ValueError) and isinstance(caught.value, monops.Error)
    assert str(caught.value) + "\n" == err
    assert caught.value.code == "bad_option"


def test_page_options_in_points_refused_in_the_modules_words():
    for keywords, words in [({"fit": "into"}, "need page_size"),
                            ({"margin": "5mm"}, "need page_size"),
                            ({"page_size": (100, 100), "margin": 50}, "leaves no room"),
                            ({"page_size": (2, 100)}, "from 3 to 14400 points"),
                            ({"page_size": "a4", "margin": 14401}, "from 0 to 14400 points")]:
        with pytest.raises(monops.OptionError, match=words):
            monops.pdf(SAMPLE, **keywords)
    for keywords in ({"page_size": 595}, {"page_size": (1, 2, 3)}, {"page_size": (100, "a4")},
                     {"page_size": "a4", "margin": None}):
        with pytest.raises(TypeError):
            monops.pdf(SAMPLE, **keywords)


def test_pdfa_refuses_a_text_longer_than_it_allows():
    with pytest.raises(ValueError, match=r"The text of author is longer than PDF/A allows"):
        monops.pdf(SAMPLE, pdfa=True, author="x" * 40000)
    assert b"/Author" in monops.pdf(SAMPLE, author="x" * 40000)


def test_pdf_has_the_programs_date_from_source_date_epoch(fax, monkeypatch):
    for epoch in ("1700000000", "0", "not a number"):
        env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
        monkeypatch.setenv("SOURCE_DATE_EPOCH", epoch)
        for path in (SAMPLE, fax):
            assert monops.pdf(path) == program(path, "--pdf", env=env), (path, epoch)
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
    assert b"/CreationDate (D:20231114221320" in monops.pdf(SAMPLE)
    monkeypatch.delenv("SOURCE_DATE_EPOCH")
    assert b"/CreationDate" not in monops.pdf(SAMPLE)


@pytest.mark.parametrize("kind", ["str", "pathlike", "bytes", "bytearray", "memoryview",
                                  "file", "bytesio", "stream"])
def test_every_kind_of_source_gives_the_same_bytes(kind, fax):
    for path in (SAMPLE, fax):
        data = path.read_bytes()
        opened = []

        def source():
            if kind == "str":
                return str(path)
            if kind == "pathlike":
                return path
            if kind == "bytes":
                return data
            if kind == "bytearray":
                return bytearray(data)
            if kind == "memoryview":
                return memoryview(data)
            if kind == "file":
                opened.append(open(path, "rb"))
                return opened[-1]
            if kind == "bytesio":
                return io.BytesIO(data)
            return OnlyRead(data)

        try:
            assert monops.postscript(source(), compress=True) == program(path, "--compress")
            document = monops.pdf(source())
            want = program(path, "--pdf")
            if kind in ("str", "pathlike", "file"):
                assert document == want
            else:
                # No file name: no title, the rest the same.
                title = b"/Title (" + path.name.encode() + b") "
                assert title in want and document == drop_title(want, title)
            assert [p.pbm() for p in monops.pages(source())] == [
                p.pbm() for p in monops.pages(path)]
        finally:
            for f in opened:
                f.close()


def drop_title(document, title):
    """The document without its title: the same bytes with the cross-reference offsets moved."""
    import re
    at = document.index(title)
    head, tail = document[:at], document[at + len(title):]
    shift = len(title)

    def move(m):
        offset = int(m.group(1))
        return b"%010d %s" % (offset - shift if offset > at else offset, m.group(2))

    tail = re.sub(rb"(\d{10}) (\d{5} n)", move, tail)
    tail = re.sub(rb"startxref\r?\n(\d+)", lambda m: b"startxref\n%d" % (int(m.group(1)) - shift),
                  tail)
    return head + tail


class OnlyRead:
    """A stream with read() only, as some file-like objects are: read as it comes."""

    def __init__(self, data):
        self._data = io.BytesIO(data)

    def read(self, n=-1):
        return self._data.read(min(n, 1000) if n > 0 else n)


def test_many_sources_make_one_document_of_their_pages(fax):
    out, err, status = run_program("--pdf", "--", str(SAMPLE), str(fax), str(SAMPLE))
    assert (status, err) == (0, "") and monops.pdf([SAMPLE, fax, SAMPLE]) == out
    document = monops.pdf([SAMPLE, fax, SAMPLE.read_bytes()])
    assert document.count(b"/Type /Page ") == 5
    assert b"/Title (text_r300.pcx)" in document
    assert monops.pdf([fax], title="Fax of today") == monops.pdf(fax, title="Fax of today")
    assert b"/Title (Fax of today)" in monops.pdf(fax, title="Fax of today")


def test_pdf_writes_to_a_path_or_a_file_object(tmp_path, fax):
    want = monops.pdf(fax)
    assert monops.pdf(fax, output=tmp_path / "a.pdf") is None
    assert (tmp_path / "a.pdf").read_bytes() == want
    with open(tmp_path / "b.pdf", "wb") as f:
        assert monops.pdf(fax, output=f) is None
    assert (tmp_path / "b.pdf").read_bytes() == want
    sink = io.BytesIO()
    monops.pdf(fax, output=sink)
    assert sink.getvalue() == want
