#!/usr/bin/env python3
"""Print-ready output of svgfill-merge, read back by poppler's tools and compared with what
rsvg-convert draws from the SVG documents svgfill-merge writes: pages and their size (pdfinfo),
each page's values (pdftotext), equal pixels for a document drawn directly and one written as
SVG and drawn after (PNG decoded here; pdftoppm for PDFs), the same bytes on every run and on
any number of threads, shards, the manifest, a row the renderer refuses, a signal, and the
options' errors.

Usage: print_cases.py SVGFILL_MERGE
"""
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

NS = ('xmlns="http://www.w3.org/2000/svg" '
      'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
      'xmlns:xlink="http://www.w3.org/1999/xlink"')
# A page of 50 x 30 mm whose size a column may change, with a name and a linked image.
CARD = ('<svg %s inkscape:label="page" width="50mm" height="30mm" viewBox="0 0 50 30">'
        '<rect width="50" height="30" style="fill:#eeeeee"/>'
        '<text inkscape:label="name" x="3" y="12" style="font-family:\'DejaVu Sans\';font-size:6px">'
        '<tspan>NAME</tspan></text>'
        '<image inkscape:label="photo" x="36" y="3" width="10" height="10" xlink:href="dot.png"/>'
        '</svg>\n' % NS)


def png_bytes(width, height, rgba):
    """A PNG of one colour, for the image the card links."""
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_pixels(data):
    """(width, height, colour type, rows of bytes) of an 8-bit PNG, filters undone."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8, "depth %d" % depth
    channels = {2: 3, 6: 4}[colour]
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append(bytes(line))
        previous = line
    return width, height, colour, rows


def rgba_pixels(data):
    """(width, height, rows of RGBA bytes): an RGB image as opaque RGBA, to compare pixels."""
    width, height, colour, rows = png_pixels(data)
    if colour == 2:
        rows = [b"".join(row[i:i + 3] + b"\xff" for i in range(0, len(row), 3)) for row in rows]
    return width, height, rows


class Checker:
    def __init__(self):
        self.count, self.failures = 0, []

    def report(self, name, errors):
        self.count += 1
        if errors:
            self.failures.append(name)
            print("FAIL %s\n  %s" % (name, "\n  ".join(errors)))
        else:
            print("ok   %s" % name)


def run(merge, workdir, args, env=None, **kwargs):
    return subprocess.run(merge + args, cwd=workdir, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300, env=env, **kwargs)


def tool(args, workdir):
    return subprocess.run(args, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True, timeout=300).stdout


def files_of(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def make_workdir(rows):
    workdir = tempfile.mkdtemp(prefix="svgfill-print-e2e-")
    with open(os.path.join(workdir, "card.svg"), "w") as f:
        f.write(CARD)
    with open(os.path.join(workdir, "dot.png"), "wb") as f:
        f.write(png_bytes(4, 4, (200, 30, 30, 255)))
    with open(os.path.join(workdir, "rows.csv"), "w") as f:
        f.write("name\n" + "".join("Person %d\n" % i for i in range(1, rows + 1)))
    return workdir


def first_line(proc):
    return proc.stderr.decode("utf-8", "replace").split("\n")[0]


def status_errors(proc, status=0, stderr=""):
    errors = []
    if proc.returncode != status:
        errors.append("status %d, expected %d" % (proc.returncode, status))
    if first_line(proc) != stderr:
        errors.append("stderr %r, expected %r" % (first_line(proc), stderr))
    return errors


def pdf_facts(path, workdir):
    info = tool(["pdfinfo", path], workdir).decode()
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    return pages, (float(size.group(1)), float(size.group(2))), info


def page_texts(path, workdir):
    return tool(["pdftotext", "-layout", path, "-"], workdir).decode().split("\f")[:-1]


def book_and_pdfs(merge, checker):
    """One PDF of a page per row, and a PDF per row: pages, size, each page's name."""
    workdir = make_workdir(12)
    try:
        os.mkdir(os.path.join(workdir, "out"))
        proc = run(merge, workdir, ["--rows", "rows.csv", "--out", "book.pdf", "card.svg"])
        errors = status_errors(proc)
        if not errors:
            pages, size, _ = pdf_facts("book.pdf", workdir)
            # 50 x 30 mm in points.
            if pages != 12 or abs(size[0] - 141.73) > 0.01 or abs(size[1] - 85.04) > 0.01:
                errors.append("%d pages of %s" % (pages, size))
            texts = page_texts("book.pdf", workdir)
            for i, text in enumerate(texts):
                if text.split() != ["Person", str(i + 1)]:
                    errors.append("page %d shows %r" % (i + 1, text))
        checker.report("one PDF: a page per row, in order, of the template's size", errors)

        proc = run(merge, workdir, ["--rows", "rows.csv", "--out", "out/{n:02}.pdf", "card.svg"])
        errors = status_errors(proc)
        if not errors:
            names = sorted(os.listdir(os.path.join(workdir, "out")))
            if names != ["%02d.pdf" % i for i in range(1, 13)]:
                errors.append("files %s" % names)
            for name in names[:3] + names[-1:]:
                pages, size, _ = pdf_facts("out/" + name, workdir)
                text = page_texts("out/" + name, workdir)
                if pages != 1 or text[0].split() != ["Person", str(int(name[:2]))]:
                    errors.append("%s: %d pages, %r" % (name, pages, text))
        checker.report("a PDF per row, each with its row's values", errors)

        # Page sizes as Inkscape counts them: units and a viewBox alone.
        for width, height, points in [("2in", "1in", (144, 72)), ("100pt", "50pt", (100, 50)),
                                      ("96", "48px", (72, 36)), ("5cm", "2.54cm", (141.73, 72))]:
            with open(os.path.join(workdir, "sized.svg"), "w") as f:
                f.write(CARD.replace('width="50mm" height="30mm"',
                                     'width="%s" height="%s"' % (width, height)))
            proc = run(merge, workdir, ["-o", "sized.pdf", "sized.svg"])
            errors = status_errors(proc)
            if not errors:
                _, size, _ = pdf_facts("sized.pdf", workdir)
                if abs(size[0] - points[0]) > 0.01 or abs(size[1] - points[1]) > 0.01:
                    errors.append("page %s, expected %s" % (size, points))
            checker.report("page size from width %s and height %s" % (width, height), errors)
    finally:
        shutil.rmtree(workdir)


def same_pixels(merge, checker):
    """A document drawn directly and one written as SVG and drawn by rsvg-convert after: the
    same pixels, for PNGs and, through pdftoppm, for PDFs."""
    workdir = make_workdir(3)
    try:
        for folder in ("svg", "png", "pdf", "ref"):
            os.mkdir(os.path.join(workdir, folder))
        # A page of whole pixels: rsvg-convert rounds a fraction up, svgfill to the nearest.
        with open(os.path.join(workdir, "card.svg"), "w") as f:
            f.write(CARD.replace('width="50mm" height="30mm"', 'width="2.5in" height="1.5in"'))
        errors = []
        # The SVG documents beside the image: rsvg-convert draws no image outside their folder.
        for args in (["--out", "{n}-filled.svg"], ["--out", "png/{n}.png", "--dpi", "192"],
                     ["--out", "pdf/{n}.pdf"]):
            errors += status_errors(run(merge, workdir, ["--rows", "rows.csv"] + args + ["card.svg"]))
        for n in (1, 3):
            tool(["rsvg-convert", "--dpi-x", "192", "--dpi-y", "192", "-f", "png", "-o",
                  "ref/%d.png" % n, "%d-filled.svg" % n], workdir)
            tool(["rsvg-convert", "-f", "pdf", "-o", "ref/%d.pdf" % n, "%d-filled.svg" % n], workdir)
            with open(os.path.join(workdir, "png/%d.png" % n), "rb") as f:
                direct = rgba_pixels(f.read())
            with open(os.path.join(workdir, "ref/%d.png" % n), "rb") as f:
                after = rgba_pixels(f.read())
            if direct[:2] != (480, 288):
                errors.append("row %d: %d x %d pixels" % ((n,) + direct[:2]))
            if direct != after:
                errors.append("row %d: the PNG's pixels differ from rsvg-convert's" % n)
            for source, prefix in (("pdf/%d.pdf" % n, "ppm-direct"), ("ref/%d.pdf" % n, "ppm-ref")):
                tool(["pdftoppm", "-r", "72", "-png", "-singlefile", source, prefix], workdir)
            with open(os.path.join(workdir, "ppm-direct.png"), "rb") as f:
                direct = rgba_pixels(f.read())
            with open(os.path.join(workdir, "ppm-ref.png"), "rb") as f:
                after = rgba_pixels(f.read())
            if direct != after:
                errors.append("row %d: pdftoppm shows the PDFs differently" % n)
        # The image is drawn: its red shows where it lies, 36 to 46 of 50 across.
        _, _, colour, rows = png_pixels(open(os.path.join(workdir, "png/1.png"), "rb").read())
        channels = 4 if colour == 6 else 3
        x, y = int(480 * 41 / 50), int(288 * 8 / 30)
        red = rows[y][x * channels:x * channels + 3]
        if tuple(red) != (200, 30, 30):
            errors.append("the linked image's pixel is %r" % (tuple(red),))
        checker.report("equal pixels drawn directly and drawn from the SVG written", errors)

        proc = run(merge, workdir, ["--text", "name=Ada", "-o", "white.png", "--background",
                                    "white", "--dpi", "48", "card.svg"])
        errors = status_errors(proc)
        if not errors:
            width, height, colour, rows = png_pixels(open(os.path.join(workdir, "white.png"), "rb").read())
            channels = 4 if colour == 6 else 3
            corner = rows[0][:channels]
            if (width, height) != (120, 72) or corner[:3] != b"\xee\xee\xee" or \
                    (channels == 4 and corner[3] != 255):
                errors.append("%d x %d, corner %r" % (width, height, corner))
        checker.report("--dpi and --background", errors)
    finally:
        shutil.rmtree(workdir)


def reproducible(merge, checker):
    """The same bytes on every run and on 1 or 8 threads; the PDF's date from SOURCE_DATE_EPOCH."""
    workdir = make_workdir(40)
    try:
        for name, pattern in (("SVG", "{n}.svg"), ("a PDF per row", "{n}.pdf"),
                              ("a PNG per row", "{n}.png"), ("one PDF", "all.pdf")):
            outputs, errors = [], []
            for jobs in ("1", "8", "8"):
                out = os.path.join(workdir, "j" + jobs)
                shutil.rmtree(out, ignore_errors=True)
                os.mkdir(out)
                proc = run(merge, workdir, ["-j", jobs, "--rows", "rows.csv", "--out",
                                            "j%s/%s" % (jobs, pattern), "card.svg"])
                errors += status_errors(proc)
                outputs.append(files_of(out))
            if outputs[0] != outputs[1] or outputs[1] != outputs[2]:
                errors.append("the files differ between runs")
            if len(outputs[0]) != (1 if pattern == "all.pdf" else 40):
                errors.append("%d files" % len(outputs[0]))
            checker.report("%s: the same bytes on -j 1 and -j 8, run after run" % name, errors)
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        proc = run(merge, workdir, ["--rows", "rows.csv", "--out", "dated.pdf", "card.svg"], env=env)
        errors = status_errors(proc)
        if not errors:
            info = pdf_facts("dated.pdf", workdir)[2]
            if "2023" not in re.search(r"^CreationDate:.*$", info, re.M).group(0):
                errors.append(re.search(r"^CreationDate:.*$", info, re.M).group(0))
        checker.report("the PDF's date is SOURCE_DATE_EPOCH's", errors)
    finally:
        shutil.rmtree(workdir)


def shards_and_manifest(merge, checker):
    """Four shards write exactly the files of one merge; the manifest tells each file."""
    workdir = make_workdir(10)
    try:
        os.mkdir(os.path.join(workdir, "one"))
        os.mkdir(os.path.join(workdir, "four"))
        errors = status_errors(run(merge, workdir, ["--rows", "rows.csv", "--out", "one/{n}.png",
                                                    "--manifest", "one.tsv", "card.svg"]))
        for i in range(1, 5):
            errors += status_errors(run(merge, workdir, [
                "--shard", "%d/4" % i, "--rows", "rows.csv", "--out", "four/{n}.png",
                "--manifest", "four-%d.tsv" % i, "card.svg"]))
            errors += status_errors(run(merge, workdir, [
                "--shard", "%d/4" % i, "--rows", "rows.csv", "--out", "part-%d.pdf" % i, "card.svg"]))
        if files_of(os.path.join(workdir, "one")) != files_of(os.path.join(workdir, "four")):
            errors.append("the shards' files differ from one merge's")
        read = lambda name: open(os.path.join(workdir, name)).read()
        joined = "".join(read("four-%d.tsv" % i) for i in range(1, 5))
        if joined != read("one.tsv").replace("one/", "four/"):
            errors.append("the shards' manifests differ from one merge's")
        # Slices of 10 rows in 4: 2, 3, 2, 3 rows, contiguous and in order.
        pages = []
        for i in range(1, 5):
            pages += [t.split()[-1] for t in page_texts("part-%d.pdf" % i, workdir)]
        if pages != [str(n) for n in range(1, 11)]:
            errors.append("the shards' pages: %s" % pages)
        checker.report("four shards write the files and pages of one merge", errors)

        errors = []
        lines = read("one.tsv").splitlines()
        if len(lines) != 10:
            errors.append("%d lines" % len(lines))
        for line in lines:
            row, path, size, digest = line.split("\t")
            data = open(os.path.join(workdir, path), "rb").read()
            if path != "one/%s.png" % row or int(size) != len(data) or \
                    digest != hashlib.sha256(data).hexdigest():
                errors.append("line %r" % line)
        errors += status_errors(run(merge, workdir, ["--rows", "rows.csv", "--out", "all.pdf",
                                                     "--manifest", "all.tsv", "card.svg"]))
        data = open(os.path.join(workdir, "all.pdf"), "rb").read()
        expected = "".join("%d\tall.pdf\t%d\t%s\n" % (n, len(data), hashlib.sha256(data).hexdigest())
                           for n in range(1, 11))
        if read("all.tsv") != expected:
            errors.append("the book's manifest: %r" % read("all.tsv")[:200])
        checker.report("--manifest: each row's path, size and SHA-256", errors)
    finally:
        shutil.rmtree(workdir)


def refused_row(merge, checker):
    """A row whose page the renderer refuses stops the merge at that row, on any number of
    threads: the files before it whole, none after, no temporary, the row named."""
    workdir = make_workdir(0)
    try:
        with open(os.path.join(workdir, "rows.csv"), "w") as f:
            f.write("name,page@width\n" + "".join(
                "P%d,%s\n" % (i, "0mm" if i == 25 else "50mm") for i in range(1, 61)))
        expected = ('svgfill-merge: rows.csv: row 25 (line 26): the page\'s width "0mm" is zero '
                    'or negative')
        results = []
        for jobs in ("1", "8"):
            out = os.path.join(workdir, "j" + jobs)
            os.mkdir(out)
            proc = run(merge, workdir, ["-j", jobs, "--rows", "rows.csv", "--out",
                                        "j%s/{n:02}.png" % jobs, "card.svg"])
            errors = []
            if proc.returncode != 2 or not first_line(proc).startswith("svgfill-merge: rows.csv: row 25 (line 26): "):
                errors.append("status %d, %r" % (proc.returncode, first_line(proc)))
            names = sorted(os.listdir(out))
            if names != ["%02d.png" % i for i in range(1, 25)]:
                errors.append("files %s" % names)
            results.append((first_line(proc), files_of(out)))
            checker.report("-j %s: a refused page stops at its row" % jobs, errors)
        errors = [] if results[0] == results[1] else ["-j 1 and -j 8 differ: %r" % results[1][0]]
        proc = run(merge, workdir, ["-j", "8", "--rows", "rows.csv", "--out", "book.pdf", "card.svg"])
        if proc.returncode != 2 or os.path.exists(os.path.join(workdir, "book.pdf")) or \
                any(n.startswith(".") for n in os.listdir(workdir)):
            errors.append("one PDF: status %d, files %s" % (proc.returncode, os.listdir(workdir)))
        if first_line(proc) != results[0][0]:
            errors.append("one PDF: %r" % first_line(proc))
        checker.report("a refused page: the same on any thread count, no PDF of all rows", errors)
        del expected
    finally:
        shutil.rmtree(workdir)


def interrupted(merge, checker):
    """SIGTERM while 8 threads draw: the merge ends by the signal, leaving whole files only."""
    workdir = make_workdir(3000)
    try:
        os.mkdir(os.path.join(workdir, "ref"))
        os.mkdir(os.path.join(workdir, "out"))
        proc = subprocess.Popen(merge + ["-j", "8", "--rows", "rows.csv", "--out",
                                         "out/{n}.png", "card.svg"], cwd=workdir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while len(os.listdir(os.path.join(workdir, "out"))) < 50 and time.monotonic() < deadline:
            time.sleep(0.002)
        proc.send_signal(signal.SIGTERM)
        proc.communicate(timeout=60)
        errors = []
        if proc.returncode != -signal.SIGTERM:
            errors.append("status %d, expected the signal" % proc.returncode)
        left = files_of(os.path.join(workdir, "out"))
        temporary = [n for n in left if n.startswith(".")]
        if temporary:
            errors.append("temporary files left: %s" % temporary)
        names = sorted(int(n.split(".")[0]) for n in left if not n.startswith("."))
        if names != list(range(1, len(names) + 1)) or len(names) >= 3000:
            errors.append("files %d to %d of %d" % (names[0], names[-1], len(names)))
        # Each file as a merge of its row alone writes it.
        for n in names[-3:]:
            run(merge, workdir, ["--only", str(n), "--rows", "rows.csv", "--out", "ref/{n}.png",
                                 "card.svg"])
            if left["%d.png" % n] != open(os.path.join(workdir, "ref/%d.png" % n), "rb").read():
                errors.append("%d.png is not whole" % n)
        checker.report("a signal while 8 threads draw leaves whole files only", errors)
    finally:
        shutil.rmtree(workdir)


def usage_cases(merge, checker):
    """Each option's errors, refused before anything is written."""
    missing_font = CARD.replace("DejaVu Sans", "No Such Family 12345")
    cases = [
        # name, arguments, status, first line of standard error
        ("an extension of no kind", ["--rows", "rows.csv", "--out", "{n}.jpg", "card.svg"], 2,
         'svgfill-merge: --out "{n}.jpg": the extension names what to write, .svg, .pdf or .png '
         '(or --format svg|pdf|png)'),
        ("a pattern without an extension", ["--rows", "rows.csv", "--out", "{n}", "card.svg"], 2,
         'svgfill-merge: --out "{n}": the extension names what to write, .svg, .pdf or .png (or '
         '--format svg|pdf|png)'),
        ("-o with an extension of no kind", ["-o", "x.txt", "card.svg"], 2,
         'svgfill-merge: -o "x.txt": the extension names what to write, .svg, .pdf or .png (or '
         '--format svg|pdf|png)'),
        ("--format names the kind", ["--format", "png", "--rows", "rows.csv", "--out", "out/{n}.img",
                                     "card.svg"], 0, ""),
        ("an extension in capitals", ["--rows", "rows.csv", "--out", "out/{n}.PNG", "card.svg"], 0, ""),
        ("--format of no kind", ["--format", "jpeg", "-o", "x.svg", "card.svg"], 2,
         'svgfill-merge: --format wants svg, pdf or png, not "jpeg"'),
        ("--dpi of zero", ["--dpi", "0", "-o", "x.png", "card.svg"], 2,
         'svgfill-merge: --dpi wants a number of pixels per inch above 0, such as 300, not "0"'),
        ("--dpi not a number", ["--dpi", "3e2", "-o", "x.png", "card.svg"], 2,
         'svgfill-merge: --dpi wants a number of pixels per inch above 0, such as 300, not "3e2"'),
        ("--dpi with a PDF", ["--dpi", "300", "-o", "x.pdf", "card.svg"], 2,
         "svgfill-merge: --dpi goes with PNG output (.png or --format png): a PDF page has the "
         "template's size and no background"),
        ("--background with SVG", ["--background", "white", "-o", "x.svg", "card.svg"], 2,
         "svgfill-merge: --background goes with PNG output (.png or --format png)"),
        ("--background of no colour", ["--background", "whiteish", "-o", "x.png", "card.svg"], 2,
         None),
        ("a PNG too large", ["--dpi", "100000", "-o", "x.png", "card.svg"], 2, None),
        ("-j 0", ["-j", "0", "-o", "x.png", "card.svg"], 2,
         'svgfill-merge: -j wants a number of threads from 1 to 256, not "0"'),
        ("-j 256, the most", ["-j", "256", "--rows", "rows.csv", "--out", "out/{n}.png", "card.svg"],
         0, ""),
        ("-j 257", ["-j", "257", "-o", "x.png", "card.svg"], 2,
         'svgfill-merge: -j wants a number of threads from 1 to 256, not "257"'),
        ("--shard 0/4", ["--shard", "0/4", "--rows", "rows.csv", "--out", "{n}.png", "card.svg"], 2,
         'svgfill-merge: --shard wants I/N, the I-th of N slices from 1/N to N/N, such as 2/4, not "0/4"'),
        ("--shard 5/4", ["--shard", "5/4", "--rows", "rows.csv", "--out", "{n}.png", "card.svg"], 2,
         'svgfill-merge: --shard wants I/N, the I-th of N slices from 1/N to N/N, such as 2/4, not "5/4"'),
        ("--shard 4/4, the last", ["--shard", "4/4", "--rows", "rows.csv", "--out", "out/{n}.png",
                                   "card.svg"], 0, ""),
        ("--shard without --rows", ["--shard", "1/2", "-o", "x.png", "card.svg"], 2,
         "svgfill-merge: --shard needs --rows DATA"),
        ("--manifest without --rows", ["--manifest", "m.tsv", "-o", "x.png", "card.svg"], 2,
         "svgfill-merge: --manifest needs --rows DATA"),
        ("--manifest into a missing folder", ["--manifest", "no/m.tsv", "--rows", "rows.csv",
                                              "--out", "out/{n}.png", "card.svg"], 2,
         "svgfill-merge: --manifest: open no/m.tsv: no such file or directory"),
        ("--fonts of an empty folder", ["--fonts", "empty", "-o", "x.pdf", "card.svg"], 2, None),
        ("a font no one has", ["-o", "x.pdf", "missing-font.svg"], 2,
         'svgfill-merge: "missing-font.svg": no installed font has the family "No Such Family '
         '12345" that the template asks for, so another would take its place (--fonts DIR adds '
         'a folder of fonts)'),
        ("a font no one has, for SVG", ["-o", "x.svg", "missing-font.svg"], 0, ""),
        ("a PNG to standard output", ["--format", "png", "card.svg"], 0, ""),
    ]
    for name, args, status, stderr in cases:
        workdir = make_workdir(3)
        try:
            os.mkdir(os.path.join(workdir, "out"))
            os.mkdir(os.path.join(workdir, "empty"))
            with open(os.path.join(workdir, "missing-font.svg"), "w") as f:
                f.write(missing_font)
            before = set(files_of(workdir))
            proc = run(merge, workdir, args)
            errors = []
            if proc.returncode != status:
                errors.append("status %d, expected %d" % (proc.returncode, status))
            if stderr is not None and first_line(proc) != stderr:
                errors.append("stderr %r, expected %r" % (first_line(proc), stderr))
            if stderr is None and not first_line(proc).startswith("svgfill-merge: "):
                errors.append("stderr %r" % first_line(proc))
            made = set(files_of(workdir)) - before
            if status != 0 and made:
                errors.append("files written: %s" % sorted(made))
            if name == "a PNG to standard output" and not proc.stdout.startswith(b"\x89PNG"):
                errors.append("stdout %r" % proc.stdout[:20])
            checker.report(name, errors)
        finally:
            shutil.rmtree(workdir)


def check_reports(merge, checker):
    """--check tells the kind, one PDF, the fonts missing, and draws the first row."""
    workdir = make_workdir(3)
    try:
        with open(os.path.join(workdir, "missing-font.svg"), "w") as f:
            f.write(CARD.replace("DejaVu Sans", "No Such Family 12345"))
        errors = []
        proc = run(merge, workdir, ["--check", "--rows", "rows.csv", "--out", "all.pdf", "card.svg"])
        text = proc.stdout.decode()
        if proc.returncode != 0 or 'one PDF: "all.pdf", a page per row' not in text or \
                "a merge would write one PDF of 3 pages" not in text:
            errors.append("text: %r" % text[-300:])
        proc = run(merge, workdir, ["--check", "--json", "--rows", "rows.csv", "--out", "{n}.png",
                                    "missing-font.svg"])
        out = proc.stdout
        if proc.returncode != 2 or b'"output":{"kind":"png","onePdf":false}' not in out or \
                b'"missingFonts":["No Such Family 12345"]' not in out:
            errors.append("json: %r" % out[-300:])
        proc = run(merge, workdir, ["--check", "--shard", "2/3", "--rows", "rows.csv", "--out",
                                    "{n}.png", "card.svg"])
        if b"--shard: rows 2 to 2 of the 3 selected" not in proc.stdout or \
                b'paths: "2.png"\n' not in proc.stdout:
            errors.append("shard: %r" % proc.stdout[-300:])
        with open(os.path.join(workdir, "wide.csv"), "w") as f:
            f.write("name,page@width\nA,-5mm\n")
        proc = run(merge, workdir, ["--check", "--rows", "wide.csv", "--out", "{n}.pdf", "card.svg"])
        if proc.returncode != 2 or b"1 error" not in proc.stdout or \
                not first_line(proc).startswith("svgfill-merge: wide.csv: row 1 (line 2): "):
            errors.append("first row drawn: %r %r" % (proc.stdout[-100:], first_line(proc)))
        checker.report("--check: the output, the fonts, the shard, the first row drawn", errors)
    finally:
        shutil.rmtree(workdir)


def main():
    merge = [os.path.abspath(sys.argv[1])]
    checker = Checker()
    book_and_pdfs(merge, checker)
    same_pixels(merge, checker)
    reproducible(merge, checker)
    shards_and_manifest(merge, checker)
    refused_row(merge, checker)
    interrupted(merge, checker)
    usage_cases(merge, checker)
    check_reports(merge, checker)
    print("%d passed, %d failed" % (checker.count - len(checker.failures), len(checker.failures)))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
