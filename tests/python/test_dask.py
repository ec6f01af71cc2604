"""examples/dask_archive.py: a folder tree of faxes to PDF documents on a Dask cluster, each
document the program's bytes, failures listed and the exit status 1; the cluster stopped."""

import os
import subprocess
import sys

import pytest

from conftest import SAMPLE, SOURCE_DIR, dcx_file, pcx_file, run_program, text_like_page

distributed = pytest.importorskip("distributed")
pytest.importorskip("dask.bag")

EXAMPLE = SOURCE_DIR / "examples" / "dask_archive.py"


def archive(tmp_path, count):
    """count files in a tree: faxes of one to three pages, single pages, one with a capital
    suffix."""
    root = tmp_path / "in"
    names = []
    for i in range(count):
        folder = root / f"box{i % 4}" / ("old" if i % 3 == 0 else "")
        folder.mkdir(parents=True, exist_ok=True)
        page = pcx_file(1728, text_like_page(1728, 200 + 10 * i, i), dpi=(204, 196))
        if i % 2:
            name = folder / f"fax{i}.dcx"
            name.write_bytes(dcx_file([page] * (1 + i % 3)))
        else:
            name = folder / (f"page{i}.PCX" if i == 4 else f"page{i}.pcx")
            name.write_bytes(page)
        names.append(name.relative_to(root))
    (root / "box0" / "notes.txt").write_text("not an image\n")
    return root, names


def run_example(*args, timeout=240):
    env = dict(os.environ)
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)], env=env,
                          capture_output=True, text=True, timeout=timeout, start_new_session=True)


def test_forty_files_on_two_workers_are_the_programs_documents(tmp_path):
    root, names = archive(tmp_path, 40)
    out = tmp_path / "out"
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            worker_pids = list(client.run(os.getpid).values())
        assert len(worker_pids) == 2
        run = run_example(root, out, "--scheduler", cluster.scheduler_address)
    assert run.returncode == 0, run.stderr
    assert "40 converted, 0 failed" in run.stdout
    written = sorted(p.relative_to(out) for p in out.rglob("*") if p.is_file())
    assert written == sorted(n.with_suffix(".pdf") for n in names)
    for name in names:
        document, err, status = run_program("--pdf", "--", str(root / name))
        assert (out / name.with_suffix(".pdf")).read_bytes() == document, name
    # The cluster's worker processes are gone.
    for pid in worker_pids:
        with pytest.raises(ProcessLookupError):
            os.kill(pid, 0)


def test_failures_are_listed_and_the_status_is_one(tmp_path):
    root, names = archive(tmp_path, 3)
    (root / "box1" / "cut.pcx").write_bytes(SAMPLE.read_bytes()[:3000])
    (root / "box2" / "missing.dcx").write_bytes(b"\xb1\x68\xde\x3a" + bytes(8))
    out = tmp_path / "out"
    run = run_example(root, out, "--workers", "1")
    assert run.returncode == 1, run.stderr
    assert "3 converted, 2 failed" in run.stdout
    failed = [line for line in run.stderr.splitlines() if line.startswith("box")]
    # Each with the program's own message.
    messages = [run_program("--pdf", "--", str(root / name))[1].rstrip("\n")
                for name in ("box1/cut.pcx", "box2/missing.dcx")]
    assert failed == [f"box1/cut.pcx: {messages[0]}", f"box2/missing.dcx: {messages[1]}"]
    assert messages[1].endswith("lists no page.")
    # No document, whole or half, for a failed file.
    assert sorted(p.name for p in out.rglob("*") if p.is_file()) == sorted(
        n.with_suffix(".pdf").name for n in names)


def test_two_inputs_of_one_name_are_refused_before_any_work(tmp_path):
    (tmp_path / "in").mkdir()
    for name in ("fax.pcx", "fax.dcx"):
        (tmp_path / "in" / name).write_bytes(SAMPLE.read_bytes())
    run = run_example(tmp_path / "in", tmp_path / "out")
    assert run.returncode == 2 and "would both make fax.pdf" in run.stderr
    assert not (tmp_path / "out").exists()
