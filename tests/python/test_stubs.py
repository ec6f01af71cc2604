"""monops.pyi describes the module as it is: every public name, each function's parameters, their
order, keywords-only marks and defaults; help() reads like the manual page."""

import ast
import pydoc
import re
from pathlib import Path

import monops
from conftest import run_program

STUBS = Path(monops.__file__).with_name("monops.pyi")


def stub_tree():
    return ast.parse(STUBS.read_text())


def top_level_split(text):
    """The parts of `text` between its commas outside brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += c in "[(" and 1 or c in "])" and -1 or 0
        if c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    return parts + [text[start:]]


def signature_of(function):
    """(positional names, keyword-only names, defaults by name) from pybind11's signature line."""
    line = function.__doc__.splitlines()[0]
    inside = re.match(rf"{function.__name__}\((.*)\) ->", line).group(1)
    positional, keywords, defaults, seen_star = [], [], {}, False
    for part in filter(None, (p.strip() for p in top_level_split(inside))):
        if part == "*":
            seen_star = True
            continue
        name = part.split(":")[0]
        if " = " in part:
            defaults[name] = ast.literal_eval(part.split(" = ", 1)[1])
        (keywords if seen_star else positional).append(name)
    return positional, keywords, defaults


def test_the_stubs_name_every_public_name_and_nothing_else():
    tree = stub_tree()
    stubbed = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    stubbed |= {t.target.id for t in tree.body if isinstance(t, ast.AnnAssign)}
    public = {name for name in dir(monops) if not name.startswith("_")} | {"__version__"}
    assert stubbed - {"Source"} == public


def test_the_stubs_give_each_functions_parameters_as_the_module_takes_them():
    for node in stub_tree().body:
        if not isinstance(node, ast.FunctionDef):
            continue
        positional, keywords, defaults = signature_of(getattr(monops, node.name))
        args = node.args
        assert [a.arg for a in args.args] == positional, node.name
        assert [a.arg for a in args.kwonlyargs] == keywords, node.name
        stub_defaults = {a.arg: ast.literal_eval(d)
                         for a, d in zip(args.kwonlyargs, args.kw_defaults) if d is not None}
        assert stub_defaults == defaults, node.name


def test_the_errors_are_what_the_stubs_say():
    assert issubclass(monops.FileError, monops.Error) and issubclass(monops.FileError, OSError)
    assert issubclass(monops.InputError, monops.Error) and issubclass(monops.InputError, ValueError)
    assert issubclass(monops.OptionError, monops.Error) and issubclass(monops.OptionError, ValueError)
    assert monops.Error.__module__ == "monops"


def test_help_reads_like_the_manual_page():
    text = pydoc.render_doc(monops.pdf, renderer=pydoc.plaintext)
    for words in ("real size", "200 dpi for a DCX page", "SOURCE_DATE_EPOCH", "monops --pdf",
                  "white below them", "TMPDIR"):
        assert words in text
    text = pydoc.render_doc(monops.postscript, renderer=pydoc.plaintext)
    for option in ("-s", "-w", "-h", "-x", "-y", "-r", "-a", "-i", "--compress"):
        assert re.search(rf"^\s+\w+\s+{re.escape(option)}\s", text, re.M), option


def test_the_version_is_the_programs():
    out, _, _ = run_program("--version")
    assert out.decode().strip() == f"monops {monops.__version__}"
