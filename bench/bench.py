#!/usr/bin/env python3
"""The benchmark: svgfill against its peers on every shape of drawing.

Usually run through bench/run.sh, which installs what is missing and builds svgfill first.
Phases, in order: build the peer programs, generate the inputs (cached), check every tool's
output, count instructions (callgrind, in parallel), measure peak memory (GNU time, one run
after the other), measure paired wall-time ratios (one run after the other), then write the
raw results and the report (bench/report.py).  See bench/README.md.

Python 3 standard library only.
"""

import argparse
import concurrent.futures
import datetime
import glob
import hashlib
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import gen_shapes  # noqa: E402

NS_INKSCAPE = "http://www.inkscape.org/namespaces/inkscape"
NS_XLINK = "http://www.w3.org/1999/xlink"
FOO_XPATH = '//*[@inkscape:label="foo"]'
MB = 1_000_000

# --- shapes --------------------------------------------------------------------------------------
# Each shape: how to generate one input of a given size, the size timed ("full", in MB, or in
# elements for tiny) and the size whose instructions are counted ("cg"), and its encoding.
SHAPES = {
    "inkscape": dict(gen=["gen_shapes.py", "inkscape", "--size-mb", "{size}"], full=50, cg=10,
                     about="Inkscape's layout: one attribute a line, 4.6 attributes an element"),
    "tiny": dict(gen=["gen_shapes.py", "tiny", "--elements", "{size}"], full=300_000, cg=60_000,
                 unit="elements", about="300,000 small elements, six short attributes each, one a line"),
    "text": dict(gen=["gen_shapes.py", "text", "--size-mb", "{size}"], full=50, cg=10,
                 about="multi-script text, about 90% of the bytes character data"),
    "paths": dict(gen=["gen_drawing.py", "--size-mb", "{size}"], full=50, cg=10,
                  about="few elements with very long path data (gen_drawing.py)"),
    "decoding-1252": dict(gen=["gen_shapes.py", "inkscape", "--encoding", "windows-1252", "--size-mb", "{size}"],
                          full=50, cg=10, encoding="windows-1252", iconv="WINDOWS-1252",
                          about="the inkscape drawing declared and encoded as windows-1252"),
    "decoding-sjis": dict(gen=["gen_shapes.py", "text", "--script", "japanese", "--encoding", "shift_jis",
                               "--size-mb", "{size}"],
                          full=50, cg=10, encoding="Shift_JIS", iconv="SHIFT_JIS",
                          about="Japanese text declared and encoded as Shift_JIS"),
    "small": dict(files=500, about="500 real drawings of 1 to 10 KB from openclipart-svg, one process each"),
    "growth": dict(gen=["gen_shapes.py", "inkscape", "--size-mb", "{size}"], sizes=[12.5, 25, 50, 100, 200],
                   about="the inkscape drawing at 12.5 to 200 MB"),
    "merge": dict(rows=10_000, template_kb=100,
                  about="a 100 KB badge template filled for each of 10,000 CSV rows"),
}
SHAPE_ORDER = ["inkscape", "tiny", "text", "paths", "decoding-1252", "decoding-sjis", "small", "growth", "merge"]
BIG = ["inkscape", "tiny", "text", "paths", "decoding-1252", "decoding-sjis"]
GROUPS = {"decoding": ["decoding-1252", "decoding-sjis"]}

PEER_ORDER = ["pugixml", "pugixml-static", "pugixml-static-pie", "pugixml-compact", "iconv+pugixml", "expat", "xmllint",
              "xmlstarlet", "cat"]
GROWTH_TOOLS = ["svgfill", "pugixml"]
MERGE_SIDES = ["svgfill-merge", "xmlstarlet-per-row", "cat-per-row"]


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def die(msg):
    log("bench: " + msg)
    sys.exit(1)


def run(argv, **kw):
    return subprocess.run(argv, **kw)


def sha(paths, extra=""):
    h = hashlib.sha256(extra.encode())
    for p in paths:
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:12]


def fmt_size(s):
    return ("%g" % s).replace(".", "_")


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.inputs = os.path.join(self.work, "inputs")
        self.bin = os.path.join(self.work, "bin")
        self.out = os.path.join(self.work, "out")
        self.raw = os.path.join(self.work, "raw-quick" if args.quick else "raw")
        for d in (self.inputs, self.bin, self.out, self.raw):
            os.makedirs(d, exist_ok=True)
        # A small, fixed environment: the same for every tool and every run, so that the
        # instruction counts (the dynamic loader reads the environment) repeat.
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        self.cache_path = os.path.join(self.work, "callgrind-cache.json")
        self.cache = {}
        if not args.no_cache and os.path.exists(self.cache_path):
            with open(self.cache_path) as f:
                self.cache = json.load(f)
        self.file_ids = {}
        self.notes = {}  # peer -> why it is not run
        self.results = {"shapes": {}, "notes": self.notes}
        self.lock = threading.Lock()

    # --- peers --------------------------------------------------------------------------------
    def build_peers(self):
        a = self.args
        b = self.bin
        src_fill = os.path.join(HERE, "pugixml_fill.cpp")
        src_expat = os.path.join(HERE, "expat_fill.c")
        builds = [
            ("pugixml", [src_fill], ["c++", "-std=c++17", "-O2", "-o", "{out}", src_fill, "-lpugixml"]),
            ("pugixml-static", [src_fill],
             ["c++", "-std=c++17", "-O2", "-static", "-o", "{out}", src_fill, "-lpugixml"]),
            # Linked as svgfill's command is: static and position-independent, so that its start-up
            # relocates the program as svgfill's does.
            ("pugixml-static-pie", [src_fill],
             ["c++", "-std=c++17", "-O2", "-static-pie", "-Wl,-z,pack-relative-relocs", "-o", "{out}",
              src_fill, "-lpugixml"]),
            ("expat", [src_expat], ["cc", "-std=c11", "-O2", "-o", "{out}", src_expat, "-lexpat"]),
        ]
        compact_src = sorted(glob.glob(os.path.join(self.work, "src", "pugixml-*", "src", "pugixml.cpp")))
        if compact_src:
            c = compact_src[-1]
            builds.append(("pugixml-compact", [src_fill, c],
                           ["c++", "-std=c++17", "-O2", "-DPUGIXML_COMPACT", "-I", os.path.dirname(c),
                            "-o", "{out}", src_fill, c]))
            self.compact_version = os.path.basename(os.path.dirname(os.path.dirname(c)))
        else:
            self.compact_version = None
            self.notes["pugixml-compact"] = "not run: no pugixml source (bench/run.sh fetches it when run as root)"
        self.peer_bin = {}
        for name, srcs, argv in builds:
            out = os.path.join(b, name.replace("-", "_") + "_fill")
            stamp = out + ".stamp"
            want = sha(srcs, " ".join(argv))
            if not (os.path.exists(out) and os.path.exists(stamp) and open(stamp).read() == want):
                log("building %s" % name)
                r = run([x.replace("{out}", out) for x in argv], capture_output=True, text=True)
                if r.returncode != 0:
                    if name in ("pugixml-compact", "pugixml-static-pie"):
                        self.notes[name] = "not run: does not build: " + r.stderr.strip()[:200]
                        continue
                    die("cannot build %s:\n%s" % (name, r.stderr))
                with open(stamp, "w") as f:
                    f.write(want)
            self.peer_bin[name] = out
        self.svgfill = a.svgfill
        self.merge_bin = a.svgfill_merge
        if self.merge_bin is None:
            cand = os.path.join(os.path.dirname(self.svgfill), "svgfill-merge")
            self.merge_bin = cand if os.access(cand, os.X_OK) else None

    def tool(self, name, shape):
        """The command of a tool for a shape: a list of argv lists (a pipeline), with "{}" for
        the input; its check mode; and the encoding its output is to be read in (None: as
        declared)."""
        enc = SHAPES.get(shape, {}).get("encoding")
        xs = ["xmlstarlet", "ed", "-P", "-N", "inkscape=" + NS_INKSCAPE, "-r", FOO_XPATH, "-v", "bar", "{}"]
        if name == "svgfill":
            return [[self.svgfill, "{}"]], "rename", None
        if name in ("pugixml", "pugixml-static", "pugixml-static-pie", "pugixml-compact", "expat"):
            if name not in self.peer_bin:
                return None
            return [[self.peer_bin[name], "{}"]], "rename", None
        if name == "iconv+pugixml":
            if not enc or "pugixml" not in self.peer_bin:
                return None
            return ([["iconv", "-f", SHAPES[shape]["iconv"], "-t", "UTF-8", "{}"],
                     [self.peer_bin["pugixml"], "-"]], "rename", "utf-8")
        if name == "xmllint":
            return ([["xmllint", "--encode", "UTF-8", "{}"]] if enc else [["xmllint", "{}"]]), "same", None
        if name == "xmlstarlet":
            return [xs], "rename", None
        if name == "cat":
            return [["cat", "{}"]], "same", None
        raise KeyError(name)

    def tools_for(self, shape):
        if shape == "growth":
            names = GROWTH_TOOLS
        else:
            names = ["svgfill"] + [p for p in PEER_ORDER if p != "iconv+pugixml" or SHAPES[shape].get("encoding")]
        if self.args.peer:
            names = [n for n in names if n == "svgfill" or n in self.args.peer]
        return [n for n in names if self.tool(n, shape) is not None]

    # --- inputs ---------------------------------------------------------------------------------
    def scaled(self, shape, key):
        s = SHAPES[shape][key] * self.args.scale
        if SHAPES[shape].get("unit") == "elements":
            return max(100, int(round(s)))
        return float("%.4g" % s)

    def input_path(self, shape, size):
        shape_def = SHAPES[shape]
        gens = [os.path.join(HERE, "gen_drawing.py"), os.path.join(HERE, "gen_shapes.py")]
        key = sha(gens, " ".join(shape_def["gen"]) + str(size))
        return os.path.join(self.inputs, "%s-%s-%s.svg" % (shape, fmt_size(size), key[:8]))

    def generate(self, jobs):
        """Makes the inputs that are not there yet; JOBS is a list of (shape, size)."""
        todo = []
        for shape, size in jobs:
            path = self.input_path(shape, size)
            if not os.path.exists(path):
                argv = [sys.executable, os.path.join(HERE, SHAPES[shape]["gen"][0])]
                argv += [x.replace("{size}", str(size)) for x in SHAPES[shape]["gen"][1:]]
                todo.append((argv + ["-o", path + ".part"], path))
        # Inputs of earlier generator versions are removed.
        for shape, size in jobs:
            want = self.input_path(shape, size)
            for old in glob.glob(os.path.join(self.inputs, "%s-%s-*.svg" % (shape, fmt_size(size)))):
                if old != want:
                    os.remove(old)
                    if os.path.exists(old + ".stats.json"):
                        os.remove(old + ".stats.json")
        if todo:
            log("generating %d inputs" % len(todo))
        def make(argv, path):
            self.must(argv)
            os.replace(path + ".part", path)

        self.parallel([lambda a=a, p=p: make(a, p) for a, p in todo], "generate")

    def must(self, argv, **kw):
        r = run(argv, capture_output=True, text=True, env=self.env, **kw)
        if r.returncode != 0:
            raise RuntimeError("%s: exit %d\n%s" % (" ".join(argv), r.returncode, r.stderr.strip()[-2000:]))
        return r

    def small_files(self):
        """The small-files sample: all .svg files of openclipart-svg sorted by path, the
        regular files of 1,024 to 10,240 bytes that svgfill accepts, every k-th of them."""
        want = max(1, int(round(SHAPES["small"]["files"] * (self.args.small_scale))))
        r = run(["dpkg-query", "-L", "openclipart-svg"], capture_output=True, text=True)
        if r.returncode != 0:
            return None, "not run: the Debian package openclipart-svg is not installed"
        paths = sorted(p for p in r.stdout.split("\n") if p.endswith(".svg") and os.path.isfile(p)
                       and not os.path.islink(p) and 1024 <= os.path.getsize(p) <= 10240)

        def accepted(p):
            return run([self.svgfill, p], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

        ok = self.parallel([lambda p=p: accepted(p) for p in paths], "select small files", quiet=True)
        good = [p for p, a in zip(paths, ok) if a]
        if not good:
            return None, "not run: svgfill accepts none of the files"
        k = max(1, len(good) // want)
        chosen = good[::k][:want]
        listing = os.path.join(self.inputs, "small-%d.list" % want)
        with open(listing, "wb") as f:
            f.write(b"".join(p.encode() + b"\0" for p in chosen))
        pv = run(["dpkg-query", "-W", "-f", "${Version}", "openclipart-svg"], capture_output=True, text=True).stdout
        info = {"files": len(chosen), "candidates": len(paths), "accepted": len(good), "every": k,
                "bytes": sum(os.path.getsize(p) for p in chosen), "package": "openclipart-svg " + pv,
                "list": listing}
        return (chosen, info), None

    # --- running things ---------------------------------------------------------------------------
    def parallel(self, thunks, what, quiet=False):
        if not thunks:
            return []
        results = [None] * len(thunks)
        done = [0]
        t0 = time.time()
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.args.jobs) as ex:
            futs = {ex.submit(t): i for i, t in enumerate(thunks)}
            for fut in concurrent.futures.as_completed(futs):
                try:
                    results[futs[fut]] = fut.result()
                except Exception as e:  # noqa: BLE001 - reported and stops the run
                    for f in futs:
                        f.cancel()
                    die("%s: %s" % (what, e))
                done[0] += 1
                if not quiet and (done[0] % max(1, len(thunks) // 10) == 0 or done[0] == len(thunks)):
                    log("  %s: %d/%d (%.0f s)" % (what, done[0], len(thunks), time.time() - t0))
        return results

    @staticmethod
    def fill(cmd, path):
        return [[path if x == "{}" else x for x in argv] for argv in cmd]

    def run_to(self, cmd, outpath):
        """Runs a pipeline with its output in OUTPATH; raises on a failure of any process."""
        procs = []
        errs = []
        prev = subprocess.DEVNULL
        with open(outpath, "wb") as out:
            for i, argv in enumerate(cmd):
                last = i == len(cmd) - 1
                err = tempfile.TemporaryFile()
                errs.append(err)
                p = subprocess.Popen(argv, stdin=prev, stdout=out if last else subprocess.PIPE, stderr=err,
                                     env=self.env)
                if prev is not subprocess.DEVNULL:
                    prev.close()
                prev = p.stdout if not last else None
                procs.append(p)
            rcs = [p.wait() for p in procs]
        for argv, rc, err in zip(cmd, rcs, errs):
            if rc != 0:
                err.seek(0)
                raise RuntimeError("%s: exit %d: %s" % (" ".join(argv), rc, err.read().decode(errors="replace")[-500:]))

    def file_id(self, path):
        """What identifies a file's content for the cache: a hash of its bytes (for an
        executable also of the shared libraries it loads)."""
        path = os.path.realpath(path)
        st = os.stat(path)
        key = (path, st.st_size, st.st_mtime_ns)
        with self.lock:
            if key in self.file_ids:
                return self.file_ids[key]
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        if os.access(path, os.X_OK):
            r = run(["ldd", path], capture_output=True, text=True, env=self.env)
            for lib in sorted(set(re.findall(r"(/\S+\.so\S*)", r.stdout))):
                if os.path.exists(lib):
                    h.update(self.file_id(lib).encode())
        with self.lock:
            self.file_ids[key] = h.hexdigest()
        return self.file_ids[key]

    def cache_key(self, cmd):
        parts = [self.valgrind_version]
        for argv in cmd:
            exe = shutil.which(argv[0], path=self.env["PATH"]) or argv[0]
            parts.append(self.file_id(exe))
            for x in argv[1:]:
                parts.append(self.file_id(x) if os.path.isfile(x) else x)
            parts.append("|")
        return hashlib.sha256("\0".join(parts).encode()).hexdigest()

    def callgrind(self, cmd, tag):
        """Total instructions (callgrind's Ir) of all processes of a pipeline.  The counts are
        kept in a cache, keyed by the hashes of the programs, their libraries and the input
        files, the arguments and valgrind's version: the same run gives the same count, so
        a rerun counts only what changed (usually svgfill alone)."""
        key = self.cache_key(cmd)
        with self.lock:
            if key in self.cache:
                self.cache_hits += 1
                return self.cache[key]
        # Each process of the pipeline under its own valgrind; children of a process (a script's
        # interpreter after env, say) are followed and counted too, each into a file of its own.
        d = tempfile.mkdtemp(dir=self.out, prefix="cg-%s-" % tag)
        try:
            wrapped = [["valgrind", "--tool=callgrind", "-q", "--trace-children=yes",
                        "--callgrind-out-file=%s/%d.%%p.out" % (d, i)] + argv for i, argv in enumerate(cmd)]
            self.run_to(wrapped, os.devnull)
            total = 0
            counted = set()
            for f in sorted(os.listdir(d)):
                with open(os.path.join(d, f), errors="replace") as fh:
                    for line in fh:
                        if line.startswith("summary:") or line.startswith("totals:"):
                            total += int(line.split()[1])
                            counted.add(f.split(".")[0])
                            break
            if len(counted) != len(cmd):
                raise RuntimeError("no instruction count in callgrind's output for " + " ".join(cmd[0]))
        finally:
            shutil.rmtree(d, ignore_errors=True)
        with self.lock:
            self.cache[key] = total
            self.cache_new += 1
            if self.cache_new % 50 == 0:
                self.save_cache()
        return total

    def save_cache(self):
        tmp = self.cache_path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.cache, f)
        os.replace(tmp, self.cache_path)

    def peak_rss(self, cmd):
        """Peak resident memory in KiB (GNU time's %M), summed over the processes of a pipeline."""
        files = []
        wrapped = []
        for argv in cmd:
            fd, f = tempfile.mkstemp(dir=self.out, suffix=".time")
            os.close(fd)
            files.append(f)
            wrapped.append(["/usr/bin/time", "-f", "%M", "-o", f] + argv)
        self.run_to(wrapped, os.devnull)
        total = 0
        for f in files:
            with open(f) as fh:
                total += int(fh.read().split()[-1])
            os.remove(f)
        return total

    def wall_once(self, cmd):
        devnull = open(os.devnull, "wb")
        t0 = time.perf_counter()
        procs = []
        prev = subprocess.DEVNULL
        for i, argv in enumerate(cmd):
            last = i == len(cmd) - 1
            p = subprocess.Popen(argv, stdin=prev, stdout=devnull if last else subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, env=self.env)
            if prev is not subprocess.DEVNULL:
                prev.close()
            prev = p.stdout if not last else None
            procs.append(p)
        rcs = [p.wait() for p in procs]
        t = time.perf_counter() - t0
        devnull.close()
        if any(rcs):
            raise RuntimeError("%s: exit %s" % (" | ".join(" ".join(a) for a in cmd), rcs))
        return t

    def pairs(self, subject, peer, n):
        """N paired runs, the order alternating; the ratios subject time / peer time."""
        subject()  # one warm-up run of each: the input in the page cache
        peer()
        ratios, ts, tp = [], [], []
        for i in range(n):
            if i % 2 == 0:
                a = subject()
                b = peer()
            else:
                b = peer()
                a = subject()
            ts.append(a)
            tp.append(b)
            ratios.append(a / b)
        return {"ratios": ratios, "subject_s": ts, "peer_s": tp}

    # --- the phases -------------------------------------------------------------------------------
    def plan(self):
        a = self.args
        shapes = [s for s in SHAPE_ORDER if s in a.shape]
        self.shapes = shapes
        inputs = []
        for s in shapes:
            if s in BIG:
                inputs += [(s, self.scaled(s, "full")), (s, self.scaled(s, "cg"))]
            elif s == "growth":
                inputs += [(s, float("%.4g" % (z * a.scale))) for z in SHAPES[s]["sizes"]]
        self.generate(sorted(set(inputs)))
        for s in shapes:
            r = self.results["shapes"].setdefault(s, {"about": SHAPES[s]["about"]})
            if s in BIG:
                full, cg = self.scaled(s, "full"), self.scaled(s, "cg")
                r["full"] = {"path": self.input_path(s, full), "size": full}
                r["cg"] = {"path": self.input_path(s, cg), "size": cg}
                for k in ("full", "cg"):
                    r[k]["bytes"] = os.path.getsize(r[k]["path"])
                r["unit"] = SHAPES[s].get("unit", "MB")
                r["tools"] = {t: {} for t in self.tools_for(s)}
            elif s == "growth":
                r["sizes"] = []
                for z in SHAPES[s]["sizes"]:
                    z = float("%.4g" % (z * a.scale))
                    p = self.input_path(s, z)
                    r["sizes"].append({"size": z, "path": p, "bytes": os.path.getsize(p),
                                       "tools": {t: {} for t in self.tools_for(s)}})
            elif s == "small":
                sel, why = self.small_files()
                if sel is None:
                    r["skipped"] = why
                    continue
                self.small, r["input"] = sel
                r["tools"] = {t: {} for t in self.tools_for(s)}
            elif s == "merge":
                if not self.merge_bin and not (a.quick or a.explicit_shapes):
                    r["skipped"] = ("not run: svgfill-merge is not built (bench/run.sh --shape merge runs "
                                    "the peers' sides alone)")
                    continue
                self.plan_merge(r)

        # What each drawing holds (counted on the smaller input, whose generator is the same).
        todo = [r["cg"] for s, r in self.results["shapes"].items() if s in BIG]

        def stats(entry):
            cache = entry["path"] + ".stats.json"
            if not os.path.exists(cache):
                line = self.check_fill(["--stats", entry["path"]])
                with open(cache, "w") as f:
                    f.write(line)
            with open(cache) as f:
                entry["stats"] = json.load(f)

        self.parallel([lambda e=e: stats(e) for e in todo], "input statistics", quiet=True)

    def plan_merge(self, r):
        a = self.args
        rows = a.merge_rows
        kb = SHAPES["merge"]["template_kb"]
        d = os.path.join(self.inputs, "merge-%d" % rows)
        stamp = sha([os.path.join(HERE, "gen_drawing.py"), os.path.join(HERE, "gen_shapes.py")], str(rows))
        template, csvf, filled = os.path.join(d, "badge.svg"), os.path.join(d, "rows.csv"), os.path.join(d, "filled")
        if not os.path.exists(os.path.join(d, "STAMP")) or open(os.path.join(d, "STAMP")).read() != stamp:
            log("generating the merge workload (%d rows)" % rows)
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            g = [sys.executable, os.path.join(HERE, "gen_shapes.py")]
            self.must(g + ["badge", "--size-kb", str(kb), "-o", template])
            self.must(g + ["rows", "--rows", str(rows), "-o", csvf])
            self.must(g + ["filled", "--template-kb", str(kb), "--rows", csvf, "--dir", filled])
            with open(os.path.join(d, "STAMP"), "w") as f:
                f.write(stamp)
        header, values = gen_shapes.read_rows(csvf)
        self.merge = {"dir": d, "template": template, "csv": csvf, "filled": filled, "rows": rows,
                      "header": header, "values": values}
        r["input"] = {"rows": rows, "template_bytes": os.path.getsize(template),
                      "csv_bytes": os.path.getsize(csvf), "columns": header}
        sides = []
        if self.merge_bin:
            sides.append("svgfill-merge")
        else:
            r["note"] = "svgfill-merge is not built: only the peers' sides were run, and no ratio"
        sides += ["xmlstarlet-per-row", "cat-per-row"]
        r["tools"] = {t: {} for t in sides}

    def check(self):
        log("\n== checking every tool's output")
        tasks = []
        for s in self.shapes:
            r = self.results["shapes"][s]
            if r.get("skipped"):
                continue
            if s in BIG:
                for t in r["tools"]:
                    for k in ("cg", "full"):
                        tasks.append(lambda s=s, t=t, p=r[k]["path"]: self.check_one(s, t, p))
            elif s == "growth":
                for z in r["sizes"]:
                    for t in z["tools"]:
                        tasks.append(lambda t=t, p=z["path"]: self.check_one("growth", t, p))
            elif s == "small":
                for t in r["tools"]:
                    tasks.append(lambda t=t: self.check_small(t))
            elif s == "merge":
                tasks.append(self.check_merge)
        for line in self.parallel(tasks, "checks"):
            if line:
                log("  " + line)

    # Checks run as processes of their own: threads of this one would share its interpreter.
    def check_fill(self, args):
        r = run([sys.executable, os.path.join(HERE, "check_fill.py")] + args, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(r.stderr.strip() or "check_fill.py failed")
        return r.stdout.strip()

    def check_one(self, shape, tool, path):
        cmd, mode, out_enc = self.tool(tool, shape)
        out = os.path.join(self.out, "check-%s-%s.out" % (tool, os.path.basename(path)))
        try:
            self.run_to(self.fill(cmd, path), out)
            args = ["--" + mode] + (["--output-encoding", out_enc] if out_enc else []) + [path, out]
            try:
                msg = self.check_fill(args)
            except RuntimeError as e:
                raise RuntimeError("%s does not do the job on %s: %s" % (tool, os.path.basename(path), e))
        finally:
            if os.path.exists(out):
                os.remove(out)
        return "%s on %s: %s" % (tool, os.path.basename(path), msg)

    def check_small(self, tool):
        cmd, mode, out_enc = self.tool(tool, "small")
        d = tempfile.mkdtemp(dir=self.out, prefix="small-" + tool + "-")
        try:
            pairs = os.path.join(d, "pairs.txt")
            with open(pairs, "w") as f:
                for i, p in enumerate(self.small):
                    out = os.path.join(d, "%d.svg" % i)
                    self.run_to(self.fill(cmd, p), out)
                    f.write("%s\t%s\n" % (p, out))
            args = ["--" + mode, "--no-foo-ok", "--list", pairs] + (["--output-encoding", out_enc] if out_enc else [])
            try:
                msg = self.check_fill(args)
            except RuntimeError as e:
                raise RuntimeError("%s does not do the job on a small file: %s" % (tool, e))
        finally:
            shutil.rmtree(d, ignore_errors=True)
        return "%s on the small files: %s" % (tool, msg)

    def check_merge(self):
        m = self.merge
        msgs = []
        every = str(max(1, m["rows"] // 100))
        if self.merge_bin:
            d = os.path.join(self.out, "merge-check")
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            self.must(self.merge_cmd(d))
            try:
                msgs.append("svgfill-merge: " + self.check_fill(["--merge", m["template"], m["csv"], d, "--every", every]))
            except RuntimeError as e:
                raise RuntimeError("svgfill-merge does not do the job: %s" % e)
            shutil.rmtree(d, ignore_errors=True)
        # The per-row xmlstarlet side, on the checked rows only (it is slow).
        d = os.path.join(self.out, "merge-check-xmlstarlet")
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for n in range(1, m["rows"] + 1, int(every)):
            self.run_to([self.xmlstarlet_row(n)], os.path.join(d, "%d.svg" % n))
        try:
            # The peers write a link as the row gives it; svgfill-merge from each document's folder.
            msgs.append("xmlstarlet per row: " + self.check_fill(["--merge", m["template"], m["csv"], d, "--every", every,
                                                                  "--links-as-given"]))
            self.check_fill(["--merge", m["template"], m["csv"], m["filled"], "--every", every, "--links-as-given"])
        except RuntimeError as e:
            raise RuntimeError("the merge workload: %s" % e)
        shutil.rmtree(d, ignore_errors=True)
        return "; ".join(msgs)

    # --- merge sides ----------------------------------------------------------------------------------
    def merge_cmd(self, outdir):
        m = self.merge
        return [self.merge_bin, "--rows", m["csv"], "--out", os.path.join(outdir, "{n}.svg"), m["template"]]

    def xmlstarlet_row(self, n):
        m = self.merge
        argv = ["xmlstarlet", "ed", "-P", "-N", "inkscape=" + NS_INKSCAPE, "-N", "xlink=" + NS_XLINK]
        for col in m["header"]:
            label, _, attr = col.partition("@")
            xpath = '//*[@inkscape:label="%s"]' % label + ("/@" + attr if attr else "")
            argv += ["-u", xpath, "-v", m["values"][n - 1][col]]
        return argv + [m["template"]]

    def cat_source(self, n):
        return os.path.join(self.merge_src, "%d.svg" % n)

    def merge_rows_run(self, side, rows, outdir):
        """Runs one process per row (xmlstarlet or cat), each writing OUTDIR/N.svg."""
        for n in rows:
            argv = self.xmlstarlet_row(n) if side == "xmlstarlet-per-row" else ["cat", self.cat_source(n)]
            with open(os.path.join(outdir, "%d.svg" % n), "wb") as f:
                rc = subprocess.call(argv, stdout=f, stderr=subprocess.DEVNULL, env=self.env)
            if rc != 0:
                raise RuntimeError("%s: exit %d" % (" ".join(argv[:3]), rc))

    def prepare_merge_sources(self):
        """What cat copies: svgfill-merge's own output when there is one, else the badges as
        the generator fills them."""
        m = self.merge
        self.merge_src = m["filled"]
        if self.merge_bin:
            d = os.path.join(self.out, "merge-cat-source")
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            self.must(self.merge_cmd(d))
            self.merge_src = d

    # --- measuring --------------------------------------------------------------------------------------
    def measure_cg(self):
        log("\n== counting instructions (callgrind, %d jobs)" % self.args.jobs)
        tasks = []  # (expected cost, thunk)
        for s in self.shapes:
            r = self.results["shapes"][s]
            if r.get("skipped"):
                continue
            if s in BIG:
                for t, tr in r["tools"].items():
                    cmd = self.fill(self.tool(t, s)[0], r["cg"]["path"])
                    tasks.append((r["cg"]["bytes"], lambda tr=tr, cmd=cmd, t=t: tr.__setitem__("ir", self.callgrind(cmd, t))))
            elif s == "growth":
                for z in r["sizes"]:
                    for t, tr in z["tools"].items():
                        cmd = self.fill(self.tool(t, s)[0], z["path"])
                        tasks.append((z["bytes"], lambda tr=tr, cmd=cmd, t=t: tr.__setitem__("ir", self.callgrind(cmd, t))))
            elif s == "small":
                for t, tr in r["tools"].items():
                    tr["ir_files"] = [None] * len(self.small)
                    for i, p in enumerate(self.small):
                        cmd = self.fill(self.tool(t, s)[0], p)
                        tasks.append((0, lambda tr=tr, i=i, cmd=cmd, t=t: tr["ir_files"].__setitem__(i, self.callgrind(cmd, t))))
            elif s == "merge":
                self.prepare_merge_sources()
                m = self.merge
                sample = self.merge_sample()
                r["cg_rows"] = len(sample)
                for side, tr in r["tools"].items():
                    if side == "svgfill-merge":
                        d = os.path.join(self.out, "merge-cg")

                        def one(tr=tr, d=d):
                            shutil.rmtree(d, ignore_errors=True)
                            os.makedirs(d)
                            tr["ir"] = self.callgrind([self.merge_cmd(d)], "merge")
                            shutil.rmtree(d, ignore_errors=True)
                        tasks.append((m["rows"] * 100_000, one))
                    else:
                        tr["ir_rows"] = [None] * len(sample)
                        for i, n in enumerate(sample):
                            argv = self.xmlstarlet_row(n) if side == "xmlstarlet-per-row" else ["cat", self.cat_source(n)]
                            tasks.append((0, lambda tr=tr, i=i, argv=argv: tr["ir_rows"].__setitem__(i, self.callgrind([argv], "row"))))
        tasks.sort(key=lambda x: -x[0])
        self.valgrind_version = run(["valgrind", "--version"], capture_output=True, text=True).stdout.strip()
        self.cache_hits = self.cache_new = 0
        try:
            self.parallel([t for _, t in tasks], "callgrind")
        finally:
            with self.lock:
                self.save_cache()
        log("  %d counts new, %d from the cache (%s)" % (self.cache_new, self.cache_hits, self.cache_path))
        for s in self.shapes:
            r = self.results["shapes"][s]
            if s == "small" and not r.get("skipped"):
                for tr in r["tools"].values():
                    tr["ir"] = sum(tr["ir_files"])
                    tr["ir_per_file"] = tr["ir"] / len(self.small)
            if s == "merge" and not r.get("skipped"):
                for side, tr in r["tools"].items():
                    if "ir_rows" in tr:
                        tr["ir_per_row"] = sum(tr["ir_rows"]) / len(tr["ir_rows"])
                    elif "ir" in tr:
                        tr["ir_per_row"] = tr["ir"] / self.merge["rows"]

    def measure_profile(self):
        """svgfill's instructions by stage of its work (bench/profile.py): on each large shape's
        counted input, and the small files' first appearance of their names and tokens, beside
        the same figure of pugixml linked as svgfill is (small_costs.py)."""
        import stages as stage_profile
        import small_costs
        log("\n== svgfill's instructions by stage (callgrind)")
        out = self.results.setdefault("profiles", {})
        work = tempfile.mkdtemp(dir=self.out, prefix="profile-")
        try:
            big = [s for s in self.shapes if s in BIG and not self.results["shapes"][s].get("skipped")]
            found = self.parallel([lambda s=s: stage_profile.stages(
                self.svgfill, self.results["shapes"][s]["cg"]["path"], work) for s in big], "profiles")
            for s, stages in zip(big, found):
                out[s] = {"stages": stages, "bytes": self.results["shapes"][s]["cg"]["bytes"]}
            if "small" in self.shapes and not self.results["shapes"]["small"].get("skipped"):
                files = self.small[::10]
                r = stage_profile.first_seen(self.svgfill, files, work, self.args.jobs)
                peer = self.peer_bin.get("pugixml-static-pie")
                if peer:
                    minimal = os.path.join(work, "minimal.svg")
                    runs = [x for x in self.parallel(
                        [lambda f=f: small_costs.measure([peer], f, work) for f in files],
                        "small files' first appearance", quiet=True) if x]
                    single = sum(x[0][0] for x in runs) / len(runs)
                    double = sum(x[0][1] for x in runs) / len(runs)
                    start = small_costs.instructions(peer, minimal)
                    r["peer"] = {"name": "pugixml-static-pie", "files": len(runs), "start-up": start,
                                 "second copy": double - single, "first seen": 2 * single - double - start}
                out["small"] = r
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def merge_sample(self):
        rows = self.merge["rows"]
        k = max(1, rows // self.args.merge_cg_rows)
        return list(range(1, rows + 1, k))

    def measure_rss(self):
        log("\n== peak memory (GNU time, one run each)")
        for s in self.shapes:
            r = self.results["shapes"][s]
            if r.get("skipped"):
                continue
            if s in BIG:
                for t, tr in r["tools"].items():
                    tr["rss_kib"] = self.peak_rss(self.fill(self.tool(t, s)[0], r["full"]["path"]))
            elif s == "growth":
                for z in r["sizes"]:
                    for t, tr in z["tools"].items():
                        tr["rss_kib"] = self.peak_rss(self.fill(self.tool(t, s)[0], z["path"]))
            elif s == "small":
                for t, tr in r["tools"].items():
                    tr["rss_files"] = [self.peak_rss(self.fill(self.tool(t, s)[0], p)) for p in self.small]
                    tr["rss_kib"] = statistics.mean(tr["rss_files"])
                    tr["rss_max_kib"] = max(tr["rss_files"])
            elif s == "merge":
                if not hasattr(self, "merge_src"):
                    self.prepare_merge_sources()
                sample = self.merge_sample()
                for side, tr in r["tools"].items():
                    if side == "svgfill-merge":
                        d = os.path.join(self.out, "merge-rss")
                        shutil.rmtree(d, ignore_errors=True)
                        os.makedirs(d)
                        tr["rss_kib"] = self.peak_rss([self.merge_cmd(d)])
                        shutil.rmtree(d, ignore_errors=True)
                    else:
                        vals = [self.peak_rss([self.xmlstarlet_row(n) if side == "xmlstarlet-per-row"
                                               else ["cat", self.cat_source(n)]]) for n in sample]
                        tr["rss_kib"] = statistics.mean(vals)
                        tr["rss_max_kib"] = max(vals)
            log("  %s: done" % s)

    def measure_wall(self):
        self.results["load"] = {"wall_start": os.getloadavg()[0]}
        try:
            self.measure_wall_pairs()
        finally:
            self.results["load"]["wall_end"] = os.getloadavg()[0]

    def measure_wall_pairs(self):
        n = self.args.pairs
        log("\n== wall time: %d pairs per peer, order alternating" % n)
        for s in self.shapes:
            r = self.results["shapes"][s]
            if r.get("skipped") or s == "growth":
                continue
            t0 = time.time()
            if s in BIG or s == "small":
                if s == "small":
                    listing = r["input"]["list"]

                    def cmd_of(t):
                        c = self.tool(t, s)[0]
                        assert len(c) == 1 and c[0][-1] == "{}"
                        return [["xargs", "-0", "-n", "1", "-a", listing] + c[0][:-1]]
                else:
                    def cmd_of(t):
                        return self.fill(self.tool(t, s)[0], r["full"]["path"])
                subject = cmd_of("svgfill")
                for t, tr in r["tools"].items():
                    if t == "svgfill":
                        continue
                    peer = cmd_of(t)
                    tr["wall"] = self.pairs(lambda: self.wall_once(subject), lambda: self.wall_once(peer), n)
            elif s == "merge":
                self.wall_merge(r)
            log("  %s: done (%.0f s)" % (s, time.time() - t0))

    def wall_merge(self, r):
        m = self.merge
        rows = list(range(1, m["rows"] + 1))
        d = os.path.join(self.out, "merge-wall")

        def fresh():
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)

        def side_run(side):
            fresh()
            t0 = time.perf_counter()
            if side == "svgfill-merge":
                rc = subprocess.call(self.merge_cmd(d), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
                if rc != 0:
                    raise RuntimeError("svgfill-merge: exit %d" % rc)
            else:
                self.merge_rows_run(side, rows, d)
            return time.perf_counter() - t0

        n = max(1, self.args.merge_pairs)
        if "svgfill-merge" in r["tools"]:
            for side in ("xmlstarlet-per-row", "cat-per-row"):
                r["tools"][side]["wall"] = self.pairs(lambda: side_run("svgfill-merge"), lambda s=side: side_run(s), n)
        else:
            # No subject: the xmlstarlet side against the cat side, for the record.
            r["tools"]["xmlstarlet-per-row"]["wall_vs_cat"] = self.pairs(
                lambda: side_run("xmlstarlet-per-row"), lambda: side_run("cat-per-row"), n)
        shutil.rmtree(d, ignore_errors=True)

    # --- environment -------------------------------------------------------------------------------------
    def environment(self):
        def out(argv):
            try:
                r = run(argv, capture_output=True, text=True)
                return (r.stdout + r.stderr).strip()
            except OSError:
                return ""

        def dpkg(p):
            return out(["dpkg-query", "-W", "-f", "${Version}", p]) or "not installed"

        cpu = ""
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
        osname = ""
        if os.path.exists("/etc/os-release"):
            with open("/etc/os-release") as f:
                for line in f:
                    if line.startswith("PRETTY_NAME="):
                        osname = line.split("=", 1)[1].strip().strip('"')
        rev = out(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"])
        # Changes outside bench/ are the ones that can change the svgfill binary.
        dirty = run(["git", "-C", ROOT, "diff", "--quiet", "HEAD", "--", ".", ":(exclude)bench"]).returncode != 0
        with open(self.svgfill, "rb") as f:
            binsha = hashlib.sha256(f.read()).hexdigest()[:12]
        mem = ""
        with open("/proc/meminfo") as f:
            mem = "%.0f GiB" % (int(f.readline().split()[1]) / 1024 / 1024)
        a = self.args
        argv = ["bench/run.sh"] + [x for x in sys.argv[1:] if x != "--svgfill" and x != self.svgfill]
        return {
            "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
            "cpu": "%s, %d cores online, %s memory" % (cpu, os.cpu_count(), mem),
            "cores": os.cpu_count(),
            "os": "%s, %s %s" % (osname, platform.system(), platform.release()),
            "svgfill": "commit %s%s, binary sha256 %s%s" % (
                rev or "?", " with local changes" if dirty else "", binsha,
                "" if os.path.realpath(self.svgfill) == os.path.join(ROOT, "build", "release", "svgfill")
                else " (given with --svgfill)"),
            "svgfill-merge": ("present" if self.merge_bin else "not built"),
            "tools": {
                "pugixml": "Debian libpugixml-dev %s" % dpkg("libpugixml-dev"),
                "pugixml source (compact build)": self.compact_version or "none",
                "expat": "Debian libexpat1 %s" % dpkg("libexpat1"),
                "libxml2 (xmllint, xmlstarlet)": "Debian libxml2 %s" % dpkg("libxml2"),
                "xmlstarlet": dpkg("xmlstarlet"),
                "glibc (iconv)": dpkg("libc6"),
                "valgrind": out(["valgrind", "--version"]),
                "GNU time": dpkg("time"),
                "c++": out(["c++", "--version"]).split("\n")[0],
                "cc": out(["cc", "--version"]).split("\n")[0],
                "python": platform.python_version(),
                "openclipart-svg": dpkg("openclipart-svg"),
            },
            "options": {"quick": a.quick, "scale": a.scale, "pairs": a.pairs, "jobs": a.jobs,
                        "merge_pairs": a.merge_pairs, "small_scale": a.small_scale,
                        "shapes": self.shapes, "peers": a.peer or "all"},
            "command": " ".join(argv),
        }

    def main(self):
        t0 = time.time()
        self.build_peers()
        self.plan()
        self.check()
        m = self.args.measure
        raw = os.path.join(self.raw, "results.json")

        def save():
            self.results["env"] = self.environment()
            self.results["env"]["minutes"] = round((time.time() - t0) / 60, 1)
            with open(raw + ".tmp", "w") as f:
                json.dump(self.results, f, indent=1)
            os.replace(raw + ".tmp", raw)

        for phase, fn in (("cg", self.measure_cg), ("profile", self.measure_profile),
                          ("rss", self.measure_rss), ("wall", self.measure_wall)):
            if phase in m:
                fn()
                save()  # what is measured so far, should a later phase fail
        save()
        log("\nraw results: %s" % raw)
        report = [sys.executable, os.path.join(HERE, "report.py"), raw, "--out", self.args.out]
        r = run(report)
        if r.returncode != 0:
            die("report.py failed")
        log("report: %s (%.1f minutes in all)" % (os.path.join(self.args.out, "RESULTS.md"), (time.time() - t0) / 60))


def parse_args():
    p = argparse.ArgumentParser(
        prog="bench/run.sh",
        description="svgfill against its peers on every shape of drawing (see bench/README.md).",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="shapes: %s (decoding = both decoding shapes)\npeers: %s" % (
            ", ".join(SHAPE_ORDER), ", ".join(PEER_ORDER)))
    p.add_argument("--svgfill", help="the svgfill binary (run.sh builds the release preset's)")
    p.add_argument("--svgfill-merge", help="the svgfill-merge binary (default: beside svgfill, if there)")
    p.add_argument("--quick", action="store_true",
                   help="a smoke test: inputs of 1/50 the size, 20 small files, 20 merge rows, 3 pairs")
    p.add_argument("--shape", action="append", help="only these shapes (repeat or comma-separate)")
    p.add_argument("--peer", action="append", help="only these peers (svgfill always runs)")
    p.add_argument("--pairs", type=int, help="paired wall-time runs per peer (default 11; quick 3)")
    p.add_argument("--merge-pairs", type=int, help="paired runs of the merge workload (default 3; quick 2)")
    p.add_argument("--merge-rows", type=int, help="CSV rows of the merge workload (default 10,000; quick 20)")
    p.add_argument("--merge-cg-rows", type=int, default=100,
                   help="rows of the per-row merge sides whose instructions are counted (default 100)")
    p.add_argument("--scale", type=float, help="multiply the sizes of the drawings (default 1; quick 0.02)")
    p.add_argument("--small-scale", type=float,
                   help="multiply the number of small files (default 1; quick 0.04)")
    p.add_argument("--measure", default="cg,profile,rss,wall",
                   help="what to measure: cg, profile, rss, wall (default all)")
    p.add_argument("--no-cache", action="store_true",
                   help="count every run's instructions again instead of taking unchanged ones from the cache")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1),
                   help="parallel jobs for generating, checking and callgrind (default: cores - 1)")
    p.add_argument("--work", default=os.path.join(ROOT, "build", "bench"), help="work directory")
    p.add_argument("--out", help="where RESULTS.md and results.svg go (default: bench/ for a full run of "
                                 "all shapes and peers, else the work directory)")
    a = p.parse_args()
    if not a.svgfill:
        p.error("--svgfill is needed (bench/run.sh gives it)")
    a.svgfill = os.path.abspath(a.svgfill)
    if a.svgfill_merge:
        a.svgfill_merge = os.path.abspath(a.svgfill_merge)
    if a.pairs is None:
        a.pairs = 3 if a.quick else 11
    if a.merge_pairs is None:
        a.merge_pairs = 2 if a.quick else 3
    if a.merge_rows is None:
        a.merge_rows = 20 if a.quick else SHAPES["merge"]["rows"]
    if a.scale is None:
        a.scale = 0.02 if a.quick else 1.0
    if a.small_scale is None:
        a.small_scale = 0.04 if a.quick else 1.0
    a.explicit_shapes = bool(a.shape)
    partial = bool(a.shape or a.peer) or a.quick or a.merge_rows != SHAPES["merge"]["rows"] or a.scale != 1 or a.small_scale != 1 or a.measure != "cg,profile,rss,wall"
    shapes = []
    for x in a.shape or SHAPE_ORDER:
        for y in x.split(","):
            y = y.strip()
            if y in GROUPS:
                shapes += GROUPS[y]
            elif y in SHAPES:
                shapes.append(y)
            else:
                p.error("unknown shape %r" % y)
    a.shape = shapes
    if a.peer:
        peers = [y.strip() for x in a.peer for y in x.split(",")]
        for y in peers:
            if y not in PEER_ORDER and y != "svgfill":
                p.error("unknown peer %r" % y)
        a.peer = peers
    a.measure = [x.strip() for x in a.measure.split(",")]
    if a.out is None:
        a.out = os.path.join(a.work, "quick" if a.quick else "partial") if partial else HERE
    os.makedirs(a.out, exist_ok=True)
    return a


if __name__ == "__main__":
    Bench(parse_args()).main()
