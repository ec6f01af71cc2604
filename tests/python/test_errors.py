"""Failures raise monops.Error with the program's own message, the page and the row; nothing
is printed."""

import io

import pytest

import monops
from conftest import CORPUS, SAMPLE, dcx_file, run_program


def program_message(path, *args):
    out, err, status = run_program(*args, "--", str(path), cwd=path.parent)
    assert status == 1
    return err.rstrip("\n")


@pytest.fixture()
def files(tmp_path, fax_pages):
    sample = SAMPLE.read_bytes()
    made = {
        "missing": None,
        "cut": sample[:5000],                              # rows cut short
        "header": sample[:100],                            # the header cut short
        "nopcx": b"This is a letter, not an image.\n" * 8,
        "colour": (CORPUS / "odd_13x5.ppmtopcx-24bit.pcx").read_bytes(),
        "dcxcut": dcx_file(fax_pages)[:-3000],             # the last page cut short
        "dcxtable": dcx_file(fax_pages)[:10],              # the page table cut short
    }
    paths = {}
    for name, data in made.items():
        paths[name] = tmp_path / (name + ".pcx")
        if data is not None:
            paths[name].write_bytes(data)
    return paths


# kind: the class; code, page, pages, row, height as the error carries them.
CASES = [
    ("missing", monops.FileError, "cannot_open", None, None, None),
    ("cut", monops.InputError, "short_row", None, None, (True, 825)),
    ("header", monops.InputError, "short_header", None, None, None),
    ("nopcx", monops.InputError, "not_monochrome", None, None, None),
    ("colour", monops.InputError, "not_monochrome", None, None, None),
    ("dcxcut", monops.InputError, "short_row", 3, 3, (True, 400)),
    ("dcxtable", monops.InputError, "dcx_short_table", None, None, None),
]


@pytest.mark.parametrize("name, cls, code, page, pages, row", CASES, ids=[c[0] for c in CASES])
@pytest.mark.parametrize("call, args", [
    (lambda s: monops.postscript(s), []),
    (lambda s: monops.postscript(s, compress=True), ["--compress"]),
    (lambda s: monops.pdf(s), ["--pdf"]),
    (lambda s: list(monops.pages(s)), None),
], ids=["postscript", "compressed", "pdf", "pages"])
def test_errors_carry_the_programs_message(files, capfd, name, cls, code, page, pages, row,
                                           call, args):
    path = files[name]
    with pytest.raises(cls) as caught:
        call(str(path))
    error = caught.value
    assert isinstance(error, monops.Error)
    assert isinstance(error, OSError if cls is monops.FileError else ValueError)
    assert (error.code, error.page, error.pages, error.source) == (code, page, pages, str(path))
    if row:
        assert error.row is not None and 1 <= error.row <= row[1] and error.height == row[1]
    else:
        assert (error.row, error.height) == (None, None)
    assert str(error) == error.message
    # The program's message word for word (pages() has no counterpart but names the same).
    assert str(error) == program_message(path, *(args if args is not None else ["--pdf"]))
    assert capfd.readouterr() == ("", "")


def test_describe_reports_a_missing_file_and_a_cut_header(files):
    with pytest.raises(monops.FileError, match=r"^Unable to open '.*missing\.pcx'$"):
        monops.describe(files["missing"])
    with pytest.raises(monops.InputError) as caught:
        monops.describe(files["header"])
    assert str(caught.value) == program_message(files["header"], "-d")


def test_a_failed_document_keeps_its_pages_before_the_failure(files, tmp_path):
    with pytest.raises(monops.InputError) as caught:
        monops.pdf(files["dcxcut"])
    partial = caught.value.document
    out, _, status = run_program("--pdf", "--", files["dcxcut"].name, cwd=tmp_path)
    assert status == 1 and partial == out and partial.count(b"/Type /Page ") == 3
    # Written to a file, it stays there, as the program leaves it.
    with pytest.raises(monops.InputError):
        monops.pdf(files["dcxcut"], output=tmp_path / "kept.pdf")
    assert (tmp_path / "kept.pdf").read_bytes() == out
    # Refused before any page: nothing.
    with pytest.raises(monops.InputError) as caught:
        monops.pdf(files["nopcx"])
    assert caught.value.document is None
    # A later source refused ends the document after the pages before it, naming that source.
    with pytest.raises(monops.FileError) as caught:
        monops.pdf([SAMPLE, files["missing"]])
    assert caught.value.source == str(files["missing"])
    assert caught.value.document.count(b"/Type /Page ") == 1


def test_an_output_that_is_a_source_or_cannot_be_opened(tmp_path):
    copy = tmp_path / "scan.pcx"
    copy.write_bytes(SAMPLE.read_bytes())
    with pytest.raises(monops.FileError, match=r"^Output file .*scan\.pcx is an input file$"):
        monops.pdf(copy, output=copy)
    assert copy.read_bytes() == SAMPLE.read_bytes()
    # A conversion that writes nothing leaves an existing output as it was, and makes none.
    kept = tmp_path / "kept.pdf"
    kept.write_bytes(b"yesterday's document")
    with pytest.raises(monops.InputError):
        monops.pdf(files_nopcx(tmp_path), output=kept)
    assert kept.read_bytes() == b"yesterday's document"
    with pytest.raises(monops.FileError):
        monops.pdf(tmp_path / "missing.pcx", output=tmp_path / "new.pdf")
    assert not (tmp_path / "new.pdf").exists()
    with pytest.raises(monops.FileError) as caught:
        monops.pdf(SAMPLE, output=tmp_path / "no" / "such.pdf")
    assert str(caught.value) == f"Unable to open output file {tmp_path / 'no' / 'such.pdf'}"


def files_nopcx(folder):
    path = folder / "letter.pcx"
    path.write_bytes(b"This is a letter, not an image.\n" * 8)
    return path


def test_a_file_objects_own_failure_is_raised_as_it_is():
    class Failing(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, buffer):
            raise ConnectionResetError("the line dropped")

    with pytest.raises(ConnectionResetError, match="the line dropped"):
        monops.pdf(Failing())

    class FullDisk(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise OSError(28, "No space left on device")

    with pytest.raises(OSError, match="No space left"):
        monops.pdf(SAMPLE, output=FullDisk())


def test_wrong_arguments_are_plain_python_errors():
    with open(SAMPLE, "r", encoding="latin-1") as text:
        with pytest.raises(TypeError, match="binary mode"):
            monops.postscript(text)
    with pytest.raises(TypeError, match="a source is a path"):
        monops.postscript(42)
    with pytest.raises(ValueError, match="scale must be from -32768 to 32767, not 40000"):
        monops.postscript(SAMPLE, scale=40000)
    with pytest.raises(ValueError, match="at least one source"):
        monops.pdf([])
    with pytest.raises(TypeError):
        monops.postscript(SAMPLE, 72)  # options are keywords only
