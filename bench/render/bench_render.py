#!/usr/bin/env python3
"""Pages per second of svgfill's render library against rsvg-convert, on one badge template.

Usage: bench_render.py RENDER_BENCH SVGFILL_MERGE TEMPLATE WORK [--rows N] [--repeats N]

RENDER_BENCH is the program built from render_bench.cpp; SVGFILL_MERGE fills the rows'
documents that rsvg-convert is given (the same documents render_bench fills in memory). Every
case runs REPEATS times and the median counts; the table goes to standard output in Markdown.
Outputs are checked: the right number of files and pages, and a row's name on its page. CPU
time (user and system, of all the processes of a case) is given beside wall time, as it moves
less with what else the machine runs.
"""
import argparse
import concurrent.futures
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time


def timed(action):
    """Wall time and the CPU time (user and system) of the processes the action ran."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    action()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], check=True, capture_output=True, text=True).stdout
    return int(next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")))


def page_text(path, page):
    return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"], check=True,
                          capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("render_bench")
    parser.add_argument("svgfill_merge")
    parser.add_argument("template")
    parser.add_argument("work")
    parser.add_argument("--rows", type=int, default=500)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    rows = args.rows
    work = os.path.abspath(args.work)
    template = os.path.abspath(args.template)

    # The rows' documents, for rsvg-convert: filled from the same template, as render_bench does.
    svg_dir = fresh(os.path.join(work, "svg"))
    csv = os.path.join(work, "people.csv")
    with open(csv, "w") as out:
        out.write("name,number\n")
        for row in range(1, rows + 1):
            out.write("Person %d,No. %d\n" % (row, row))
    run([args.svgfill_merge, "--rows", csv, "--out", os.path.join(svg_dir, "{n}.svg"), template])
    svgs = [os.path.join(svg_dir, "%d.svg" % row) for row in range(1, rows + 1)]
    # svgfill-merge writes the template's folder-relative links unchanged; the badge embeds its
    # image, so the documents draw the same from any folder.

    out = os.path.join(work, "out")

    def ours(mode, threads):
        return lambda: run([args.render_bench, mode, str(threads), str(rows), template, out])

    def rsvg_each(form, parallel):
        def action():
            def one(i):
                run(["rsvg-convert", "-f", form, "-o", os.path.join(out, "%d.%s" % (i, form)),
                     svgs[i]])
            with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
                list(pool.map(one, range(rows)))
        return action

    def rsvg_all():
        run(["rsvg-convert", "-f", "pdf", "-o", os.path.join(out, "all.pdf")] + svgs)

    cases = [
        ("svgfill render, a PDF per row, 1 thread", ours("pdf", 1), "pdf"),
        ("svgfill render, a PDF per row, 4 threads", ours("pdf", 4), "pdf"),
        ("svgfill render, a PNG per row, 1 thread", ours("png", 1), "png"),
        ("svgfill render, a PNG per row, 4 threads", ours("png", 4), "png"),
        ("svgfill render, one PDF of all rows, 1 thread", ours("book", 1), "book"),
        ("svgfill render, one PDF of all rows, loading on 4 threads", ours("book", 4), "book"),
        ("rsvg-convert, a process per row, PDF", rsvg_each("pdf", 1), "rsvg-pdf"),
        ("rsvg-convert, a process per row, 4 at a time, PDF", rsvg_each("pdf", 4), "rsvg-pdf"),
        ("rsvg-convert, a process per row, PNG", rsvg_each("png", 1), "rsvg-png"),
        ("rsvg-convert, a process per row, 4 at a time, PNG", rsvg_each("png", 4), "rsvg-png"),
        ("rsvg-convert, one process for all rows, one PDF", rsvg_all, "rsvg-all"),
    ]
    results = []
    for name, action, kind in cases:
        walls, cpus = [], []
        for _ in range(args.repeats):
            fresh(out)
            wall, cpu = timed(action)
            walls.append(wall)
            cpus.append(cpu)
        check(kind, out, rows)
        wall, cpu = statistics.median(walls), statistics.median(cpus)
        results.append((name, wall, cpu))
        print("%-62s %8.3f s  %8.1f pages/s  %6.2f CPU ms a page"
              % (name, wall, rows / wall, 1000 * cpu / rows), file=sys.stderr)

    print("| Case | Seconds for %d rows (median of %d) | Pages per second | CPU ms per page |"
          % (rows, args.repeats))
    print("|---|---:|---:|---:|")
    for name, wall, cpu in results:
        print("| %s | %.3f | %.1f | %.2f |" % (name, wall, rows / wall, 1000 * cpu / rows))


def check(kind, out, rows):
    """The work measured was done: every file there, every page there, a row's text in place."""
    last = rows
    if kind in ("pdf", "png"):
        files = [f for f in os.listdir(out) if f.endswith("." + kind)]
        assert len(files) == rows, "%s: %d files" % (kind, len(files))
        if kind == "pdf":
            assert "Person %d" % last in page_text(os.path.join(out, "badge-%d.pdf" % last), 1)
    elif kind == "book":
        path = os.path.join(out, "badges.pdf")
        assert pdf_pages(path) == rows
        assert "Person %d" % last in page_text(path, last)
    elif kind in ("rsvg-pdf", "rsvg-png"):
        form = kind[5:]
        assert len([f for f in os.listdir(out) if f.endswith("." + form)]) == rows
    elif kind == "rsvg-all":
        path = os.path.join(out, "all.pdf")
        assert pdf_pages(path) == rows
        assert "Person %d" % last in page_text(path, last)


if __name__ == "__main__":
    main()
