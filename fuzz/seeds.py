#!/usr/bin/env python3
"""Writes the seeds of a fill target into a directory (fuzz/README.md, .ci/fuzz.sh).

Usage: seeds.py OUT_DIR --max-size BYTES [--header] [--per-band N] [--made N]

The seeds are the documents of fuzz/corpus/fill, drawings of the Debian packages
inkscape-tutorials, inkscape-open-symbols and openclipart-svg (the clipart by size band: up to
1 KB, 4 KB, 16 KB, 64 KB and 300 KB, N files of each, spread over the sorted names), and
documents made by documents.py. Only documents of at most BYTES are taken, so that libFuzzer
never cuts one short. With --header each seed gets six bytes in front that choose its feeding,
as fill_fuzzer.cpp reads them: every kind of feeding, and now and then a failing source. A
package that is not installed is left out, with a line on standard error.
"""
import argparse
import os
import random
import sys

import documents

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE_DIRECTORIES = {
    "inkscape-tutorials": "/usr/share/inkscape/tutorials",
    "inkscape-open-symbols": "/usr/share/inkscape/symbols",
    "openclipart-svg": "/usr/share/openclipart/svg",
}
BANDS = [1 << 10, 4 << 10, 16 << 10, 64 << 10, 300 << 10]


def svg_files(directory):
    """(size, path) of the regular *.svg files below `directory`, sorted by path."""
    found = []
    for root, dirs, files in os.walk(directory):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.endswith(".svg") and os.path.isfile(path) and not os.path.islink(path):
                found.append((os.path.getsize(path), path))
    return sorted(found, key=lambda f: f[1])


def spread(files, n):
    """`n` of `files`, evenly spaced."""
    if len(files) <= n:
        return files
    return [files[i * len(files) // n] for i in range(n)]


def drawings(max_size, per_band):
    for package, directory in PACKAGE_DIRECTORIES.items():
        if not os.path.isdir(directory):
            print("seeds.py: %s is not installed, its drawings are left out" % package,
                  file=sys.stderr)
            continue
        files = [f for f in svg_files(directory) if f[0] <= max_size]
        if package == "openclipart-svg":
            low = 0
            for high in BANDS:
                yield from (p for _, p in spread([f for f in files if low < f[0] <= high],
                                                 per_band))
                low = high
        else:
            yield from (p for _, p in spread(files, per_band))


def header(rng, i):
    kind = i % 4 | (0x80 if i % 8 == 7 else 0)
    if kind & 3 == 1:  # two cuts inside the document
        return bytes([kind] + [rng.randrange(256) for _ in range(4)] + [0])
    if kind & 3 == 0:  # small pieces, mostly
        return bytes([kind] + [rng.choice([0, 1, 2, 6, 15, 63, 255]) for _ in range(5)])
    return bytes([kind] + [rng.randrange(256) for _ in range(5)])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--max-size", type=int, required=True)
    parser.add_argument("--header", action="store_true")
    parser.add_argument("--per-band", type=int, default=24)
    parser.add_argument("--made", type=int, default=200)
    args = parser.parse_args()
    room = args.max_size - (6 if args.header else 0)
    os.makedirs(args.out, exist_ok=True)

    sources = []
    kept = os.path.join(HERE, "corpus", "fill")
    for name in sorted(os.listdir(kept)):
        with open(os.path.join(kept, name), "rb") as f:
            sources.append(("kept-" + name, f.read()))
    for path in drawings(room, args.per_band):
        with open(path, "rb") as f:
            sources.append(("drawing-" + os.path.basename(path), f.read()))
    rng = random.Random(1)
    for i in range(args.made):
        limit = rng.choice([room, room, rng.randrange(64, room + 1)])
        sources.append(("made-%d.svg" % i, documents.document(i, limit)))

    written = 0
    for i, (name, data) in enumerate(sources):
        if args.header:
            data = header(rng, i) + data
        if len(data) > args.max_size:
            continue
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        written += 1
    print("seeds.py: %d seeds in %s" % (written, args.out))


if __name__ == "__main__":
    main()
