#!/usr/bin/env python3
"""The merge shape to print: badges (bench/render/badge.svg) filled from a spreadsheet and
written as PDF or PNG by svgfill-merge on one thread and on several, against svgfill-merge
writing SVG followed by one rsvg-convert process for all files (its multi-page PDF), and
against one rsvg-convert process per file.

Usage: print_merge.py SVGFILL_MERGE [--rows 1000,10000] [--repeats 3] [--jobs 4]
                      [--per-file-sample 200] [--work DIR]

Each case runs --repeats times; the table gives the median wall time, the CPU time (user +
system of every process) and the peak memory of the largest process. One rsvg-convert per file
costs about 50 ms a page, so it runs on the first --per-file-sample rows and is scaled to the
row count (marked "scaled"). Peak memory is also measured at 100 rows, for the memory goal
(10,000 rows within 1.5 times the memory of 100). Outputs are checked: file and page counts and
the last row's name on its page.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command_lists):
    """Runs the commands one after another; wall seconds, CPU seconds, peak KiB of the largest."""
    start = time.monotonic()
    cpu, peak = 0.0, 0
    for command in command_lists:
        proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read()
        proc.stderr.close()
        if proc.returncode != 0:
            sys.exit("%s failed (%d): %s" % (" ".join(command[:4]), proc.returncode, err[:300]))
        cpu += usage.ru_utime + usage.ru_stime
        peak = max(peak, usage.ru_maxrss)
    return time.monotonic() - start, cpu, peak


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def page_text(path, page):
    return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"],
                          capture_output=True, text=True, check=True).stdout


def check(kind, out, rows):
    if kind in ("pdf", "png"):
        files = [f for f in os.listdir(out) if f.endswith("." + kind)]
        assert len(files) == rows, "%s: %d files" % (kind, len(files))
        if kind == "pdf":
            assert "Person %d" % rows in page_text(os.path.join(out, "%d.pdf" % rows), 1)
    else:
        path = os.path.join(out, "all.pdf")
        assert pdf_pages(path) == rows, "%d pages" % pdf_pages(path)
        assert "Person %d" % rows in page_text(path, rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("merge")
    parser.add_argument("--rows", default="1000,10000")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--per-file-sample", type=int, default=200)
    parser.add_argument("--work", default=os.path.join(HERE, "..", "build", "bench-print"))
    args = parser.parse_args()
    merge = os.path.abspath(args.merge)
    work = os.path.abspath(args.work)
    template = os.path.join(HERE, "render", "badge.svg")
    jobs = args.jobs
    print("%d cores, load average %.1f at the start; %s" % (
        os.cpu_count(), os.getloadavg()[0],
        subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout.strip()),
        file=sys.stderr)

    table = []
    for rows in [int(r) for r in args.rows.split(",")]:
        csv = os.path.join(work, "people-%d.csv" % rows)
        os.makedirs(work, exist_ok=True)
        with open(csv, "w") as f:
            f.write("name,number\n" + "".join("Person %d,No. %04d\n" % (i, i)
                                              for i in range(1, rows + 1)))
        out = os.path.join(work, "out")
        svg = os.path.join(work, "svg")
        sample = min(rows, args.per_file_sample)

        def ours(pattern, threads):
            return lambda: [[merge, "-j", str(threads), "--rows", csv, "--out",
                             os.path.join(out, pattern), template]]

        def svg_then_one_rsvg():
            files = [os.path.join(svg, "%d.svg" % i) for i in range(1, rows + 1)]
            return [[merge, "--rows", csv, "--out", os.path.join(svg, "{n}.svg"), template],
                    ["rsvg-convert", "-f", "pdf", "-o", os.path.join(out, "all.pdf")] + files]

        def rsvg_per_file(form):
            def commands():
                subprocess.run([merge, "--rows", csv, "--only", "1-%d" % sample, "--out",
                                os.path.join(svg, "{n}.svg"), template], check=True)
                return [["rsvg-convert", "-f", form, "-o", os.path.join(out, "%d.%s" % (i, form)),
                         os.path.join(svg, "%d.svg" % i)] for i in range(1, sample + 1)]
            return commands

        cases = [
            ("one PDF, svgfill-merge -j 1", ours("all.pdf", 1), "book", rows),
            ("one PDF, svgfill-merge -j %d" % jobs, ours("all.pdf", jobs), "book", rows),
            ("one PDF, svgfill-merge to SVG + one rsvg-convert", svg_then_one_rsvg, "book", rows),
            ("a PDF per row, svgfill-merge -j 1", ours("{n}.pdf", 1), "pdf", rows),
            ("a PDF per row, svgfill-merge -j %d" % jobs, ours("{n}.pdf", jobs), "pdf", rows),
            ("a PDF per row, rsvg-convert per file (scaled)", rsvg_per_file("pdf"), "pdf", sample),
            ("a PNG per row, svgfill-merge -j 1", ours("{n}.png", 1), "png", rows),
            ("a PNG per row, svgfill-merge -j %d" % jobs, ours("{n}.png", jobs), "png", rows),
            ("a PNG per row, rsvg-convert per file (scaled)", rsvg_per_file("png"), "png", sample),
        ]
        for name, commands, kind, done in cases:
            walls, cpus, peaks = [], [], []
            for _ in range(args.repeats):
                fresh(out)
                fresh(svg)
                wall, cpu, peak = timed(commands())
                walls.append(wall * rows / done)
                cpus.append(cpu * rows / done)
                peaks.append(peak)
            check(kind, out, done)
            row = (rows, name, statistics.median(walls), statistics.median(cpus),
                   statistics.median(peaks) / 1024)
            table.append(row)
            print("%6d %-52s %8.2f s %8.2f CPU s %7.1f MiB" % row, file=sys.stderr)

    # Peak memory against the row count, for the goal.
    memory = []
    for rows in (100, 10000):
        csv = os.path.join(work, "people-%d.csv" % rows)
        with open(csv, "w") as f:
            f.write("name,number\n" + "".join("Person %d,No. %04d\n" % (i, i)
                                              for i in range(1, rows + 1)))
        for pattern, threads in (("all.pdf", 1), ("{n}.pdf", jobs), ("{n}.png", jobs)):
            fresh(os.path.join(work, "out"))
            _, _, peak = timed([[merge, "-j", str(threads), "--rows", csv, "--out",
                                 os.path.join(work, "out", pattern), template]])
            memory.append((rows, pattern, threads, peak / 1024))

    print("| Rows | Case | Wall s (median of %d) | CPU s | Peak MiB |" % args.repeats)
    print("|---:|---|---:|---:|---:|")
    for rows, name, wall, cpu, peak in table:
        print("| %d | %s | %.2f | %.2f | %.1f |" % (rows, name, wall, cpu, peak))
    print()
    print("| Output | Peak MiB at 100 rows | at 10,000 rows | Ratio |")
    print("|---|---:|---:|---:|")
    for pattern, threads in (("all.pdf", 1), ("{n}.pdf", jobs), ("{n}.png", jobs)):
        small = [m[3] for m in memory if m[0] == 100 and m[1] == pattern][0]
        large = [m[3] for m in memory if m[0] == 10000 and m[1] == pattern][0]
        print("| --out %s -j %d | %.1f | %.1f | %.2f |" % (pattern, threads, small, large, large / small))
    print("load average %.1f at the end" % os.getloadavg()[0], file=sys.stderr)
    resource.getrusage(resource.RUSAGE_CHILDREN)


if __name__ == "__main__":
    main()
