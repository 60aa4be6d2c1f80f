#!/usr/bin/env python3
"""Print the benchmark tables from the files bench/run.sh leaves in RESULTS_DIR.

  report.py [--subject svgfill] RESULTS_DIR

Reads main.json, startup.json, growth.json (hyperfine --export-json) and the
main.tsv, startup.tsv, growth.tsv files beside them.  1 MB = 1,000,000 bytes.
Python 3 standard library only.
"""

import argparse
import json
import os
import sys


def load(results, name):
    with open(os.path.join(results, name + ".json"), encoding="utf-8") as f:
        timings = {r["command"]: r for r in json.load(f)["results"]}
    rows = []
    with open(os.path.join(results, name + ".tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip():
                rows.append(line.rstrip("\n").split("\t"))
    return timings, rows


def ms(seconds):
    return seconds * 1000.0


def table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    def line(r):
        return "  ".join(
            str(c).ljust(w) if i == 0 else str(c).rjust(w) for i, (c, w) in enumerate(zip(r, widths)))
    out = [line(header), "  ".join("-" * w for w in widths)]
    out += [line(r) for r in rows]
    return "\n".join(out)


def main_workload(results, subject):
    timings, rows = load(results, "main")
    size = int(rows[0][1])
    base = timings.get(subject) if subject == "svgfill" else None
    base_rss = next((int(r[2]) for r in rows if r[0] == subject), None) if base else None
    out = []
    for name, nbytes, rss_kib in rows:
        t = timings[name]
        rss = int(rss_kib) * 1024 / 1e6
        r = [name,
             "%.1f ± %.1f" % (ms(t["mean"]), ms(t["stddev"] or 0.0)),
             "%.1f" % ms(t["median"]),
             "%.0f" % (int(nbytes) / 1e6 / t["mean"]),
             "%.1f" % rss]
        if base:
            r.append("%.2f" % (base["mean"] / t["mean"]))
            r.append("%.2f" % (base_rss / int(rss_kib)))
        out.append(r)
    header = ["tool", "wall ms (mean ± σ)", "median ms", "MB/s", "peak RSS MB"]
    if base:
        header += ["svgfill/tool time", "svgfill/tool RSS"]
    title = "Workload 1: one %.1f MB drawing, output to /dev/null" % (size / 1e6)
    return title + "\n" + table(header, out)


def startup_workload(results, subject):
    timings, rows = load(results, "startup")
    files = int(rows[0][1])
    nbytes = int(rows[0][2])
    cat = timings.get("cat")
    out = []
    for name, _, _ in rows:
        t = timings[name]
        r = [name,
             "%.1f ± %.1f" % (ms(t["mean"]), ms(t["stddev"] or 0.0)),
             "%.3f" % (ms(t["mean"]) / files)]
        r.append("%.2f" % (t["mean"] / cat["mean"]) if cat else "-")
        r.append("%.3f" % ((t["mean"] - cat["mean"]) * 1000 / files) if cat else "-")
        out.append(r)
    header = ["tool", "total ms (mean ± σ)", "ms per file", "tool/cat", "ms per file over cat"]
    title = "Workload 2: %d small files (%.1f KB on average), one process each" % (
        files, nbytes / files / 1e3)
    return title + "\n" + table(header, out)


def growth_workload(results, subject):
    timings, rows = load(results, "growth")
    out = []
    first = None
    for name, nbytes, rss_kib in rows:
        t = timings[name]
        mb = int(nbytes) / 1e6
        per_mb = ms(t["mean"]) / mb
        if first is None:
            first = per_mb
        out.append([name,
                    "%.1f ± %.1f" % (ms(t["mean"]), ms(t["stddev"] or 0.0)),
                    "%.2f" % per_mb,
                    "%.2f" % (per_mb / first),
                    "%.0f" % (mb / t["mean"]),
                    "%.1f" % (int(rss_kib) * 1024 / 1e6)])
    header = ["input", "wall ms (mean ± σ)", "ms per MB", "vs smallest", "MB/s", "peak RSS MB"]
    title = "Workload 3: %s on growing drawings (time per MB should stay flat)" % subject
    return title + "\n" + table(header, out)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--subject", default="svgfill", help="the tool of workloads 2 and 3")
    p.add_argument("results")
    args = p.parse_args()
    parts = []
    env = os.path.join(args.results, "env.txt")
    if os.path.exists(env):
        with open(env, encoding="utf-8") as f:
            parts.append(f.read().rstrip("\n"))
    parts.append(main_workload(args.results, args.subject))
    parts.append(startup_workload(args.results, args.subject))
    parts.append(growth_workload(args.results, args.subject))
    print("\n\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
