#!/usr/bin/env python3
"""The cost of `svgfill-merge --check` against the merge it checks, on the merge workload: a
100 KB Inkscape badge and 10,000 rows (gen_shapes.py, as bench.py's merge shape makes them).

Usage: merge_check.py [--merge PATH] [--rows N] [--runs N] [--dir DIR]

Runs the merge into a fresh folder and --check on the same rows, each --runs times, and prints
the best wall-clock time of each and their ratio. The issue's bound is a tenth.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_of(runs, argv, before=None):
    best = None
    for _ in range(runs):
        if before:
            before()
        start = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--merge", default=os.path.join(HERE, "..", "build", "release", "svgfill-merge"))
    p.add_argument("--rows", type=int, default=10000)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--dir", help="where the workload and the output go (default: a temporary one)")
    a = p.parse_args()
    work = a.dir or tempfile.mkdtemp(prefix="svgfill-merge-check-")
    os.makedirs(work, exist_ok=True)
    template, rows, out = (os.path.join(work, n) for n in ("badge.svg", "rows.csv", "out"))
    gen = [sys.executable, os.path.join(HERE, "gen_shapes.py")]
    subprocess.run(gen + ["badge", "--size-kb", "100", "-o", template], check=True)
    subprocess.run(gen + ["rows", "--rows", str(a.rows), "-o", rows], check=True)
    pattern = os.path.join(out, "{n}.svg")

    def fresh():
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)

    merge = best_of(a.runs, [a.merge, "--rows", rows, "--out", pattern, template], fresh)
    check = best_of(a.runs, [a.merge, "--check", "--rows", rows, "--out", pattern, template])
    print("rows %d: merge %.3f s, --check %.3f s, ratio %.3f (best of %d)"
          % (a.rows, merge, check, check / merge, a.runs))
    if not a.dir:
        shutil.rmtree(work)
    return 0 if check <= merge / 10 else 1


if __name__ == "__main__":
    sys.exit(main())
