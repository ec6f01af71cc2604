#!/usr/bin/env python3
"""The Python module's figures, side by side in one run, each output checked before it is timed:

  fax50   monops.pdf() of the 50-page fax against `monops --pdf` of it (goal: at most 1.1 x)
  pages   monops.pages() of the 1200 dpi page against the decoder microbenchmark's reading of
          the same rows (Decode/page1200; goal: at most 1.2 x)
  dask    examples/dask_archive.py over 400 faxes of three pages, four workers against one
          (goal: at least 3 x), the conversion's own time (the cluster's start left out)

Usage: /usr/bin/python3 bench/python_figures.py BUILD_DIR   (a build with the module and the
benchmarks: cmake --preset bench && cmake --build --preset bench). Run from the sources' top;
the inputs are those bench/compare.sh renders into bench/inputs/ (made here when missing).
"""

import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

build = Path(sys.argv[1]).resolve()
sys.path.insert(0, str(build / "python"))
import monops  # noqa: E402

program = build / "cli" / "monops"
inputs = Path("bench/inputs")
inputs.mkdir(exist_ok=True)
scratch = Path(tempfile.mkdtemp(prefix="python-figures."))
results = []


def render(name, *options):
    """A page of bench/text_page.ps drawn by Ghostscript's pcxmono, as compare.sh makes it."""
    path = inputs / f"{name}.pcx"
    if not path.exists():
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pcxmono",
                        *options, f"-sOutputFile={path}.tmp", "bench/text_page.ps"], check=True)
        os.replace(f"{path}.tmp", path)
    return path


def fax50():
    path = inputs / "fax50.dcx"
    if not path.exists():
        page = render("fax1", "-r204x196", "-g1728x2200", "-dFIXEDMEDIA")
        subprocess.run(["gm", "convert", "-units", "PixelsPerInch", "-density", "204x196",
                        *[str(page)] * 50, f"{path}.tmp.dcx"], check=True)
        os.replace(f"{path}.tmp.dcx", path)
    return path


def timed(run, rounds):
    """The best of `rounds` runs, in seconds: on a machine busy with other work, the nearest to
    what the code itself takes."""
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def report(name, ours, theirs, ratio, goal, met):
    results.append((name, ours, theirs, ratio, goal, met))


# 1. The fax: the module writing the document to a file, the program likewise, alternated.
fax = fax50()
by_program, by_module = scratch / "program.pdf", scratch / "module.pdf"
subprocess.run([program, "--pdf", f"-o{by_program}", "--", str(fax)], check=True)
monops.pdf(fax, output=by_module)
assert by_program.read_bytes() == by_module.read_bytes(), "the fax's documents differ"
program_times, module_times = [], []
for _ in range(9):
    program_times.append(timed(lambda: subprocess.run(
        [program, "--pdf", f"-o{by_program}", "--", str(fax)], check=True), 1))
    module_times.append(timed(lambda: monops.pdf(fax, output=by_module), 1))
p, m = min(program_times), min(module_times)
report("fax50: monops.pdf / monops --pdf", m, p, m / p, "<= 1.1", m / p <= 1.1)

# 2. The 1200 dpi page: pages() from the file's bytes in memory against the microbenchmark.
page1200 = render("page1200", "-r1200", "-sPAPERSIZE=letter")
data = page1200.read_bytes()
[page] = list(monops.pages(data))
assert (page.width, page.height) == (10200, 13200), (page.width, page.height)
bench = subprocess.run([build / "bench" / "monops_bench", "--benchmark_filter=Decode/page1200",
                        "--benchmark_repetitions=5", "--benchmark_format=json"],
                       check=True, capture_output=True, text=True)
runs = [b for b in json.loads(bench.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
decoder = min(b["real_time"] for b in runs) / 1000  # milliseconds
ours = timed(lambda: list(monops.pages(data)), 15)
report("page1200: pages() / decoder microbenchmark", ours, decoder, ours / decoder, "<= 1.2",
       ours / decoder <= 1.2)

# 3. The Dask recipe over 400 faxes of three pages: four worker processes against one.
archive = scratch / "archive"
page = render("fax1", "-r204x196", "-g1728x2200", "-dFIXEDMEDIA").read_bytes()
table = (987654321).to_bytes(4, "little") + b"".join(
    (20 + i * len(page)).to_bytes(4, "little") for i in range(3)) + bytes(4)
for i in range(400):
    folder = archive / f"box{i % 10}"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"fax{i:03d}.dcx").write_bytes(table + page * 3)
seconds = {1: float("inf"), 4: float("inf")}
for workers in (1, 4, 1, 4):
    out = scratch / f"out{workers}"
    run = subprocess.run([sys.executable, "examples/dask_archive.py", str(archive), str(out),
                          "--workers", str(workers)], capture_output=True, text=True,
                         env=dict(os.environ, PYTHONPATH=str(build / "python")))
    line = [line for line in run.stdout.splitlines() if " converted, " in line][-1]
    assert run.returncode == 0 and line.startswith("400 converted, 0 failed"), run.stderr
    seconds[workers] = min(seconds[workers], float(line.split(" in ")[1].split(" s")[0]))
sample = next(archive.rglob("*.dcx"))
assert (scratch / "out4" / sample.relative_to(archive).with_suffix(".pdf")).read_bytes() == \
    subprocess.run([program, "--pdf", "--", str(sample)], capture_output=True).stdout
speedup = seconds[1] / seconds[4]
report("dask: 400 faxes, 1 worker / 4 workers", seconds[4], seconds[1], speedup, ">= 3",
       speedup >= 3)

print(f"{'figure':45} {'ours s':>9} {'against s':>10} {'ratio':>7}  goal")
for name, ours, theirs, ratio, goal, met in results:
    print(f"{name:45} {ours:9.4f} {theirs:10.4f} {ratio:7.2f}  {goal} {'met' if met else 'MISSED'}")
print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
subprocess.run(["rm", "-rf", str(scratch)])
