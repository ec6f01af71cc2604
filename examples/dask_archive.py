#!/usr/bin/env python3
"""Every PCX and DCX file of a folder tree to a PDF document of the same relative name, on a
Dask cluster.

    dask_archive.py IN_DIR OUT_DIR [--scheduler ADDRESS] [--workers N] [--threads N]

IN_DIR/a/b/fax.dcx becomes OUT_DIR/a/b/fax.pdf, exactly as `monops --pdf` writes it. The files
are converted through a dask.bag on a dask.distributed cluster: a LocalCluster of this machine's
cores by default, or the running scheduler at ADDRESS (`dask scheduler` on one machine,
`dask worker ADDRESS` on each, every one of them with monops installed and IN_DIR and OUT_DIR
at the same paths). Progress shows as distributed's progress bar; each document is written under
a temporary name beside it and renamed once whole, so that a failed or interrupted conversion
leaves no half document. The failures are listed at the end, and the exit status is 1 if there
was any (2 for wrong arguments).
"""

import argparse
import os
import sys
import time
from pathlib import Path

SUFFIXES = {".pcx", ".dcx"}


def find_inputs(in_dir: Path):
    """The PCX and DCX files under in_dir (by their suffix, in any case), as relative paths."""
    found = []
    for folder, _, names in os.walk(in_dir):
        for name in names:
            if Path(name).suffix.lower() in SUFFIXES:
                found.append((Path(folder) / name).relative_to(in_dir))
    return sorted(found)


def convert(task):
    """Converts one file on a worker: (relative name, None) or (relative name, the message)."""
    import monops

    source, target, name = task
    target = Path(target)
    partial = target.with_name(f".{target.name}.{os.getpid()}.part")
    try:
        target.parent.mkdir(parents=True, exist_ok=True)
        monops.pdf(source, output=partial)
        os.replace(partial, target)
        return name, None
    except (monops.Error, OSError) as error:
        partial.unlink(missing_ok=True)
        return name, str(error)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Every PCX and DCX file of IN_DIR to a PDF document of the same relative "
                    "name in OUT_DIR, on a Dask cluster.")
    parser.add_argument("in_dir", metavar="IN_DIR", type=Path)
    parser.add_argument("out_dir", metavar="OUT_DIR", type=Path)
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running scheduler (tcp://host:8786); default: a LocalCluster")
    parser.add_argument("--workers", type=int, metavar="N",
                        help="the LocalCluster's worker processes (default: one a core)")
    parser.add_argument("--threads", type=int, default=1, metavar="N",
                        help="threads of each LocalCluster worker (default 1)")
    args = parser.parse_args(argv)
    if not args.in_dir.is_dir():
        parser.error(f"{args.in_dir} is not a folder")

    inputs = find_inputs(args.in_dir)
    # Two inputs of one name (fax.pcx and fax.dcx) would write one document.
    targets = {}
    for name in inputs:
        targets.setdefault(name.with_suffix(".pdf"), []).append(name)
    clashes = [names for names in targets.values() if len(names) > 1]
    if clashes:
        for names in clashes:
            print(f"{' and '.join(map(str, names))} would both make "
                  f"{names[0].with_suffix('.pdf')}", file=sys.stderr)
        return 2
    tasks = [(str(args.in_dir / name), str(args.out_dir / name.with_suffix(".pdf")), str(name))
             for name in inputs]
    if not tasks:
        print(f"no PCX or DCX file under {args.in_dir}")
        return 0

    import dask.bag
    from distributed import Client, LocalCluster, progress

    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=args.threads,
                               processes=True, host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        slots = max(1, sum(client.nthreads().values()))
        # A few partitions a thread, so that the cluster stays busy to the end.
        bag = dask.bag.from_sequence(tasks, npartitions=min(len(tasks), 4 * slots))
        start = time.monotonic()
        done = bag.map(convert).persist()
        progress(done)
        print(file=sys.stdout)
        outcomes = done.compute()
        seconds = time.monotonic() - start
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    failures = [(name, message) for name, message in outcomes if message is not None]
    print(f"{len(outcomes) - len(failures)} converted, {len(failures)} failed "
          f"in {seconds:.2f} s on {slots} threads")
    for name, message in failures:
        print(f"{name}: {message}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
