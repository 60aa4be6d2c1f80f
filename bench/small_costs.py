#!/usr/bin/env python3
"""Where the instructions of a small file go: start-up, what a document's first appearance of
each name and kind of token costs, and what the same content costs once those are known.

For each file of the small-files sample (every k-th), counts with callgrind the run on the file
and on the file with its root element's content written twice; once, the run on a document of
one empty element. Then, per file and for each tool:

  start-up       the one-element document: loading, set-up, teardown
  first copy     the file less start-up
  second copy    the doubled file less the file: the same content once everything in it has
                 been seen (names, namespaces, kinds of token)
  first seen     first copy less second copy: what seeing it all for the first time adds

Usage (after bench/run.sh has built the peers and chosen the sample):
  python3 bench/small_costs.py [--svgfill build/release/svgfill]
      [--peer build/bench/bin/pugixml_static_fill] [--every 10] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME_START = re.compile(rb"[A-Za-z_:\x80-\xff]")


def instructions(binary, path):
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", binary, path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})
    m = re.search(r"refs:\s+([\d,]+)", r.stderr)
    if m is None:
        raise RuntimeError("callgrind gave no count for %s %s" % (binary, path))
    return int(m.group(1).replace(",", ""))


def accepted(binary, path):
    return subprocess.run([binary, path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def root_content(data):
    """(start, end) of the root element's content, or None: the first start tag after the
    prolog's comments, processing instructions and document type, and the last end tag."""
    i = 0
    while True:
        i = data.find(b"<", i)
        if i < 0 or i + 1 >= len(data):
            return None
        if data.startswith(b"<!--", i):
            i = data.find(b"-->", i)
            if i < 0:
                return None
            continue
        if data.startswith(b"<?", i):
            i = data.find(b"?>", i)
            if i < 0:
                return None
            continue
        if data.startswith(b"<!", i):
            # A document type, with or without an internal subset.
            j = i + 2
            depth = 0
            while j < len(data) and not (data[j:j + 1] == b">" and depth == 0):
                if data[j:j + 1] == b"[":
                    depth += 1
                elif data[j:j + 1] == b"]":
                    depth -= 1
                j += 1
            i = j
            continue
        if NAME_START.match(data, i + 1):
            break
        i += 1
    quote = None
    j = i + 1
    while j < len(data):
        c = data[j:j + 1]
        if quote:
            if c == quote:
                quote = None
        elif c in (b'"', b"'"):
            quote = c
        elif c == b">":
            break
        j += 1
    if j >= len(data) or data[j - 1:j] == b"/":
        return None
    end = data.rfind(b"</")
    if end <= j:
        return None
    return j + 1, end


def measure(tools, path, work):
    with open(path, "rb") as f:
        data = f.read()
    span = root_content(data)
    if span is None:
        return None
    start, end = span
    doubled = os.path.join(work, "%d-%s" % (abs(hash(path)), os.path.basename(path)))
    with open(doubled, "wb") as f:
        f.write(data[:end] + data[start:end] + data[end:])
    try:
        if not all(accepted(t, path) and accepted(t, doubled) for t in tools):
            return None
        return [(instructions(t, path), instructions(t, doubled)) for t in tools]
    finally:
        os.unlink(doubled)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--svgfill", default=os.path.join(ROOT, "build", "release", "svgfill"))
    p.add_argument("--peer", default=os.path.join(ROOT, "build", "bench", "bin", "pugixml_static_fill"))
    p.add_argument("--list", default=os.path.join(ROOT, "build", "bench", "inputs", "small-500.list"),
                   help="the sample, NUL-separated paths (bench/run.sh writes it)")
    p.add_argument("--every", type=int, default=10, help="take every k-th file of the sample")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    a = p.parse_args()
    tools = [a.svgfill, a.peer]
    for t in tools:
        if not os.access(t, os.X_OK):
            sys.exit("small_costs: %s is missing; bench/run.sh builds it" % t)
    with open(a.list, "rb") as f:
        files = [x.decode() for x in f.read().split(b"\0") if x][::a.every]

    with tempfile.TemporaryDirectory(prefix="svgfill-small-costs-") as work:
        minimal = os.path.join(work, "minimal.svg")
        with open(minimal, "wb") as f:
            f.write(b"<svg/>")
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            start_up = list(pool.map(lambda t: instructions(t, minimal), tools))
            results = [r for r in pool.map(lambda f: measure(tools, f, work), files) if r]
    n = len(results)
    if n == 0:
        sys.exit("small_costs: no file of the sample could be measured")

    rows = []
    for k in range(len(tools)):
        single = sum(r[k][0] for r in results) / n
        double = sum(r[k][1] for r in results) / n
        first = single - start_up[k]
        second = double - single
        rows.append({"start-up": start_up[k], "first copy": first, "second copy": second,
                     "first seen": first - second, "whole run": single})
    print("%d of %d files (every %d-th of the sample); instructions per file, svgfill / %s"
          % (n, len(files), a.every, os.path.basename(a.peer)))
    print("%-12s %12s %12s %7s" % ("", "svgfill", "peer", "ratio"))
    for key in ["whole run", "start-up", "first copy", "second copy", "first seen"]:
        ours, theirs = rows[0][key], rows[1][key]
        ratio = "%.2f" % (ours / theirs) if theirs > 0 else "-"
        print("%-12s %12s %12s %7s" % (key, "{:,.0f}".format(ours), "{:,.0f}".format(theirs), ratio))


if __name__ == "__main__":
    main()
