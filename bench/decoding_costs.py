#!/usr/bin/env python3
"""Instructions per encoded byte of svgfill's decoding, encoding by encoding, against iconv +
pugixml on the same text.

For each encoding, a text drawing (gen_shapes.py text, about 90% character data) in a script
that the encoding is written in, and its twin in UTF-8 (the same characters, declared UTF-8,
decoded by Python's codec).
Checks first that svgfill gives the same bytes for the two (the decoded declaration names
UTF-8 as the twin's does); then counts, with callgrind:

  svgfill          svgfill on the encoded drawing
  utf-8 twin       svgfill on the UTF-8 twin: the same work without the decoding
  iconv+pugixml    iconv -f ENC -t UTF-8 | pugixml_fill -, both processes (as bench.py counts it)

and prints each per encoded byte, svgfill's less the twin's (what the decoding costs), and the
ratio svgfill / (iconv + pugixml).  utf-16le drawings declare their encoding in ASCII and are
UTF-16LE after the declaration, as svgfill reads them; iconv gets the whole drawing in UTF-16LE.

  python3 bench/decoding_costs.py                          # every encoding, 4 MB drawings
  python3 bench/decoding_costs.py --encodings koi8-r,big5  # some of them
  python3 bench/decoding_costs.py --svgfill PATH --json before.json

Needs valgrind, iconv, a C++ compiler and libpugixml-dev (bench/run.sh installs them as
root).  Works under build/bench/decoding-costs/; the peers' counts are cached there.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

import gen_shapes

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# encoding: (gen_shapes.py script, iconv's name for it)
CASES = {
    "windows-1252": ("latin", "WINDOWS-1252"),
    "iso-8859-1": ("latin", "ISO-8859-1"),
    "iso-8859-2": ("central", "ISO-8859-2"),
    "koi8-r": ("cyrillic", "KOI8-R"),
    "shift_jis": ("japanese", "SHIFT_JIS"),
    "euc-jp": ("japanese", "EUC-JP"),
    "iso-2022-jp": ("japanese", "ISO-2022-JP"),
    "euc-kr": ("korean", "EUC-KR"),
    "big5": ("traditional", "BIG5"),
    "gb18030": ("chinese", "GB18030"),
    "utf-16le": ("latin", "UTF-16LE"),
}
ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}


def sha(paths, extra=""):
    h = hashlib.sha256(extra.encode())
    for p in paths:
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def generate(work, script, encoding, size):
    gen = os.path.join(HERE, "gen_shapes.py")
    key = sha([gen, os.path.join(HERE, "gen_drawing.py")], "%s %s %s" % (script, encoding, size))[:8]
    path = os.path.join(work, "text-%s-%s-%s-%s.svg" % (script, encoding, size, key))
    if not os.path.exists(path):
        subprocess.run([sys.executable, gen, "text", "--script", script, "--encoding", encoding,
                        "--size-mb", str(size), "-o", path], check=True)
    return path


def twin_of(path, encoding):
    """The drawing at PATH in UTF-8, declared UTF-8: the same characters."""
    out = path[:-len(".svg")] + ".utf-8-twin.svg"
    if not os.path.exists(out):
        with open(path, "rb") as f:
            data = f.read()
        end = data.index(b"?>") + 2
        label = gen_shapes.declared(encoding)
        head = data[:end].decode("ascii").replace('encoding="%s"' % label, 'encoding="UTF-8"', 1)
        text = head + data[end:].decode(gen_shapes.python_codec(encoding))
        with open(out + ".tmp", "wb") as f:
            f.write(text.encode("utf-8"))
        os.replace(out + ".tmp", out)
    return out


def iconv_input(path, encoding):
    """The drawing as iconv reads it: for utf-16le the declaration in UTF-16LE as well."""
    if encoding != "utf-16le":
        return path
    out = path + ".whole"
    if not os.path.exists(out):
        with open(path, "rb") as f:
            data = f.read()
        end = data.index(b"?>") + 2
        with open(out + ".tmp", "wb") as f:
            f.write(data[:end].decode("ascii").encode("utf-16-le") + data[end:])
        os.replace(out + ".tmp", out)
    return out


def callgrind(pipeline, tmp):
    """Total Ir of the processes of a pipeline, each under its own valgrind."""
    d = tempfile.mkdtemp(dir=tmp, prefix="cg-")
    try:
        procs = []
        prev = None
        for i, argv in enumerate(pipeline):
            last = i == len(pipeline) - 1
            p = subprocess.Popen(["valgrind", "--tool=callgrind", "-q",
                                  "--callgrind-out-file=%s/%d.out" % (d, i)] + argv,
                                 stdin=prev, stdout=subprocess.DEVNULL if last else subprocess.PIPE,
                                 env=ENV)
            if prev is not None:
                prev.close()
            prev = p.stdout
            procs.append(p)
        for p in procs:
            if p.wait() != 0:
                raise SystemExit("decoding_costs: %s failed" % " ".join(pipeline[0]))
        total = 0
        for i in range(len(pipeline)):
            with open(os.path.join(d, "%d.out" % i), errors="replace") as f:
                for line in f:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        total += int(line.split()[1])
                        break
        return total
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--svgfill", default=os.path.join(ROOT, "build", "release", "svgfill"))
    p.add_argument("--encodings", default=",".join(CASES), help="comma-separated (default: all)")
    p.add_argument("--size-mb", type=float, default=4.0, help="size of each drawing (default 4)")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    p.add_argument("--json", help="also write the counts to this file")
    p.add_argument("--work", default=os.path.join(ROOT, "build", "bench", "decoding-costs"))
    args = p.parse_args()
    encodings = [e for e in args.encodings.split(",") if e]
    for e in encodings:
        if e not in CASES:
            p.error("unknown encoding %s (known: %s)" % (e, ", ".join(CASES)))
    work = os.path.abspath(args.work)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)

    pugixml = os.path.join(work, "pugixml_fill")
    src = os.path.join(HERE, "pugixml_fill.cpp")
    stamp = sha([src])
    if not os.path.exists(pugixml) or not os.path.exists(pugixml + ".stamp") or \
            open(pugixml + ".stamp").read() != stamp:
        subprocess.run(["c++", "-std=c++17", "-O2", "-o", pugixml, src, "-lpugixml"], check=True)
        with open(pugixml + ".stamp", "w") as f:
            f.write(stamp)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        made = {e: pool.submit(generate, work, CASES[e][0], e, args.size_mb) for e in encodings}
        inputs = {e: (made[e].result(), twin_of(made[e].result(), e)) for e in encodings}

    # The decoded drawing must give exactly the twin's output.
    for e in encodings:
        enc, twin = inputs[e]
        a = subprocess.run([args.svgfill, enc], capture_output=True, env=ENV)
        b = subprocess.run([args.svgfill, twin], capture_output=True, env=ENV)
        if a.returncode != 0 or b.returncode != 0 or a.stdout != b.stdout:
            raise SystemExit("decoding_costs: svgfill on %s differs from its UTF-8 twin (status %d, %d)"
                             % (os.path.basename(enc), a.returncode, b.returncode))

    cache_path = os.path.join(work, "cache.json")
    cache = json.load(open(cache_path)) if os.path.exists(cache_path) else {}
    peer_key = sha([pugixml, shutil.which("iconv"), shutil.which("valgrind")])
    tasks = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for e in encodings:
            enc, twin = inputs[e]
            tasks[(e, "svgfill")] = pool.submit(callgrind, [[args.svgfill, enc]], tmp)
            tasks[(e, "twin")] = pool.submit(callgrind, [[args.svgfill, twin]], tmp)
            key = peer_key + " " + sha([iconv_input(enc, e)])
            if key not in cache:
                tasks[(e, "peer")] = pool.submit(
                    callgrind, [["iconv", "-f", CASES[e][1], "-t", "UTF-8", iconv_input(enc, e)], [pugixml, "-"]], tmp)
        counts = {}
        for e in encodings:
            enc, _ = inputs[e]
            key = peer_key + " " + sha([iconv_input(enc, e)])
            if (e, "peer") in tasks:
                cache[key] = tasks[(e, "peer")].result()
            counts[e] = {"bytes": os.path.getsize(enc), "svgfill": tasks[(e, "svgfill")].result(),
                         "twin": tasks[(e, "twin")].result(), "peer": cache[key]}
    with open(cache_path + ".tmp", "w") as f:
        json.dump(cache, f)
    os.replace(cache_path + ".tmp", cache_path)

    print("%-13s %-12s %9s %9s %9s %9s %14s %7s" % (
        "encoding", "script", "MB", "svgfill", "twin", "decoding", "iconv+pugixml", "ratio"))
    for e in encodings:
        c = counts[e]
        n = c["bytes"]
        print("%-13s %-12s %9.2f %9.2f %9.2f %9.2f %14.2f %7.3f" % (
            e, CASES[e][0], n / 1e6, c["svgfill"] / n, c["twin"] / n, (c["svgfill"] - c["twin"]) / n,
            c["peer"] / n, c["svgfill"] / c["peer"]))
    print("(instructions per encoded byte; twin: svgfill on the same drawing in UTF-8; "
          "decoding: svgfill less twin; ratio: svgfill / iconv+pugixml)")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(counts, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
