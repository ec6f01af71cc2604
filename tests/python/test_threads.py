"""The interpreter's lock is let go while a file is converted: other threads run meanwhile, and
eight threads convert eight files faster than one thread converts them in turn."""

import os
import random
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import monops
from conftest import pcx_file


@pytest.fixture(scope="module")
def pages(tmp_path_factory):
    """Eight pages of noise, whose PDF data (zlib, run-length and raw bits measured against each
    other) take a while to choose."""
    folder = tmp_path_factory.mktemp("pages")
    paths = []
    for seed in range(8):
        rng = random.Random(seed)
        rows = [rng.randbytes(500) for _ in range(64)]
        path = folder / f"page{seed}.pcx"
        path.write_bytes(pcx_file(4000, [rows[rng.randrange(64)] for _ in range(3000)]))
        paths.append(path)
    return paths


def test_other_threads_run_while_a_file_is_converted(pages):
    done = threading.Event()
    ticks = 0

    def convert():
        monops.pdf(pages)  # one call of several pages: long enough to count in
        done.set()

    worker = threading.Thread(target=convert)
    worker.start()
    # A thread that held the lock would let this loop run only before and after its call (a few
    # dozen rounds); let go, it runs all along (thousands).
    while not done.is_set():
        ticks += 1
        time.sleep(0)
    worker.join()
    assert ticks > 300


@pytest.mark.skipif((os.cpu_count() or 1) < 4, reason="fewer than 4 cores")
def test_eight_threads_convert_eight_files_at_least_three_times_faster(pages):
    def serial():
        start = time.perf_counter()
        for path in pages:
            monops.pdf(path)
        return time.perf_counter() - start

    def parallel(pool):
        start = time.perf_counter()
        list(pool.map(monops.pdf, pages))
        return time.perf_counter() - start

    # The best of as many rounds as 30 seconds allow, so that a machine busy with other work
    # shows what the conversions themselves allow; a round that reaches the goal ends the test.
    # Where the goal is never reached while other work leaves fewer than four cores idle, the
    # machine cannot show it: skipped, not failed.
    cores = len(os.sched_getaffinity(0))
    deadline = time.monotonic() + 30
    with ThreadPoolExecutor(8) as pool:
        best_serial, best_parallel = serial(), parallel(pool)
        while best_serial < 3 * best_parallel and time.monotonic() < deadline:
            best_serial = min(best_serial, serial())
            best_parallel = min(best_parallel, parallel(pool))
    if best_serial < 3 * best_parallel and cores - os.getloadavg()[0] < 4:
        pytest.skip(f"the machine is busy (load {os.getloadavg()[0]:.1f} on {cores} cores): "
                    f"{best_serial / best_parallel:.1f} x")
    assert best_serial >= 3 * best_parallel, (best_serial, best_parallel)
