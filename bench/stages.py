#!/usr/bin/env python3
"""Where svgfill's instructions go, by stage of its work: callgrind counts each function's own
instructions (with the code inlined into it), and each function is put into a stage by its name.
A stage's figure is a sum of functions, so inlining moves instructions only between functions of
one stage, as long as the code inlined belongs to the stage of the function it is inlined into.

  python3 bench/stages.py FILE...  [--svgfill build/release/svgfill] [--jobs N]
      the stages of each file, in instructions and instructions per input byte
  python3 bench/stages.py --first-seen FILE... [--svgfill ...]
      what a document's first appearance of its names and kinds of token costs, by stage: each
      file is also read with its root element's content written twice (see small_costs.py)

bench/bench.py takes the same stages for the profiles in its report (RESULTS.md, "Goals").
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import small_costs  # noqa: E402  (root_content)

# The stages, in the order the report lists them; a function goes to the first whose pattern
# its name matches (re.search), and to "other" when none does.
STAGES = [
    ("start tags: names, attributes, end tags", [
        r"XmlTokenizer::startTag", r"XmlTokenizer::name", r"XmlTokenizer::endTag", r"NameReader::",
        r"NameTable::", r"FindKnownName", r"QualifiedNames::", r"AttributePredictor", r"IsXmlName"]),
    ("texts and values", [
        r"readText", r"CopyBlocks", r"::By(16|32)<", r"utf8::", r"XmlTokenizer::reference",
        r"XmlTokenizer::quickReference", r"TextStore::"]),
    # The reader's loop, with what is inlined into it: the step from token to token, the white
    # space between them, the hand-over of each to the tree.
    ("the loop between tokens", [r"ReadDocument", r"XmlTokenizer::next"]),
    ("other tokens: comments, declarations, instructions", [
        r"XmlTokenizer::", r"TreeBuilder::(processingInstruction|directive|comment)"]),
    ("tree: nodes, namespaces", [r"TreeBuilder::", r"NodeArray", r"NamespaceBindings", r"PrefixTable",
                                 r"ResolvedById", r"DocumentStorage"]),
    ("fill: finding the labels", [r"filler::", r"SelectByLabel", r"DocumentWalk", r"search"]),
    ("writer", [r"Writer::", r"escape::", r"WriteDocument", r"Output", r"Sink"]),
    ("decoding", [r"charset::", r"Decoder", r"decode"]),
    ("input: reading the file", [r"InputBuffer::", r"FdSource::", r"ByteCursor::", r"FileSource"]),
    ("memory: heap, blocks", [r"malloc", r"\bfree\b", r"_int_", r"operator new", r"operator delete",
                              r"Arena::", r"Block", r"sysmalloc", r"tcache", r"unlink_chunk",
                              r"ptmalloc"]),
    ("copies: memcpy, memmove, memset", [r"mem(cpy|move|set)"]),
    ("start-up and exit", [r"_dl_", r"__libc_", r"tunable", r"cpu_features", r"intel", r"_IO_", r"exit",
                           r"_init", r"_start", r"getenv", r"str(n)?cmp", r"memchr", r"RunCommand",
                           r"svgfill::Main", r"^main$", r"\(below main\)", r"atexit", r"_fini",
                           r"init_cacheinfo", r"handle_amd", r"handle_zhaoxin"]),
]
OTHER = "other"
STAGE_NAMES = [s for s, _ in STAGES] + [OTHER]
_COMPILED = [(s, [re.compile(p) for p in ps]) for s, ps in STAGES]
_LINE = re.compile(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$")
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}


def stage_of(function):
    for stage, patterns in _COMPILED:
        if any(p.search(function) for p in patterns):
            return stage
    return OTHER


def functions(out_file):
    """{function: its own instructions} from a callgrind output file."""
    r = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=100", out_file],
                       capture_output=True, text=True, check=True)
    costs = collections.Counter()
    started = False
    for line in r.stdout.splitlines():
        m = _LINE.match(line)
        if not m:
            continue
        name = m.group(2)
        if "PROGRAM TOTALS" in name:
            started = True
            continue
        if not started:
            continue
        name = re.sub(r"\s+\[[^\]]*\]$", "", name)  # the object file
        if ":" in name and name.split(":", 1)[0].startswith(("/", "?")):
            name = name.split(":", 1)[1]  # the source file
        costs[name] += int(m.group(1).replace(",", ""))
    return costs


def stages(binary, path, work):
    """{stage: instructions} of one run of `binary` on `path`."""
    fd, out = tempfile.mkstemp(dir=work, suffix=".cg")
    os.close(fd)
    try:
        subprocess.run(["valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + out, binary, path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV, check=True)
        totals = collections.Counter()
        for function, ir in functions(out).items():
            totals[stage_of(function)] += ir
        return dict(totals)
    finally:
        os.unlink(out)


def first_seen(binary, files, work, jobs):
    """Per file on average, by stage: {"start-up": ..., "second copy": ..., "first seen": ...}
    (see small_costs.py), over the files whose root element can be doubled."""
    minimal = os.path.join(work, "minimal.svg")
    with open(minimal, "wb") as f:
        f.write(b"<svg/>")

    def one(path):
        with open(path, "rb") as f:
            data = f.read()
        span = small_costs.root_content(data)
        if span is None:
            return None
        start, end = span
        doubled = os.path.join(work, "doubled-%d.svg" % abs(hash(path)))
        with open(doubled, "wb") as f:
            f.write(data[:end] + data[start:end] + data[end:])
        try:
            return stages(binary, path, work), stages(binary, doubled, work)
        except subprocess.CalledProcessError:
            return None
        finally:
            os.unlink(doubled)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        start_up = pool.submit(stages, binary, minimal, work)
        runs = [r for r in pool.map(one, files) if r]
        start_up = start_up.result()
    n = len(runs)
    out = {"files": n, "start-up": {}, "second copy": {}, "first seen": {}}
    for s in STAGE_NAMES:
        single = sum(a.get(s, 0) for a, _ in runs) / max(n, 1)
        double = sum(b.get(s, 0) for _, b in runs) / max(n, 1)
        out["start-up"][s] = start_up.get(s, 0)
        out["second copy"][s] = double - single
        out["first seen"][s] = 2 * single - double - start_up.get(s, 0)
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("files", nargs="+")
    p.add_argument("--svgfill", default=os.path.join(ROOT, "build", "release", "svgfill"))
    p.add_argument("--first-seen", action="store_true")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    a = p.parse_args()
    with tempfile.TemporaryDirectory(prefix="svgfill-profile-") as work:
        if a.first_seen:
            r = first_seen(a.svgfill, a.files, work, a.jobs)
            print("%d files; instructions per file" % r["files"])
            print("%-52s %12s %12s %12s" % ("stage", "start-up", "second copy", "first seen"))
            for s in STAGE_NAMES:
                print("%-52s %12s %12s %12s" % (s, *("{:,.0f}".format(r[k][s]) for k in
                                                     ("start-up", "second copy", "first seen"))))
            return
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            results = list(pool.map(lambda f: stages(a.svgfill, f, work), a.files))
    for path, r in zip(a.files, results):
        size = os.path.getsize(path)
        total = sum(r.values())
        print("%s: %s instructions, %.2f a byte" % (path, "{:,}".format(total), total / size))
        for s in STAGE_NAMES:
            if r.get(s):
                print("  %-52s %6.1f%% %8.2f a byte" % (s, 100 * r[s] / total, r[s] / size))


if __name__ == "__main__":
    main()
