#!/usr/bin/env python3
"""Runs svgfill-merge on templates as Inkscape saves them (tests/fixtures/inkscape) and checks
each form of filling in the documents' bytes and, rendered by rsvg-convert, in what they show:
pdftotext -layout gives each line of a multi-line value on a line of its own, in order; the
rendered PNG shows the photo and the colours set; zbarimg reads each code back.

Usage: inkscape_cases.py SVGFILL_MERGE FIXTURES_DIR [EMULATOR [ARG...]]

Each case compares the exit status and the first line of standard error. Without rsvg-convert,
pdftotext or zbarimg (Debian: librsvg2-bin, poppler-utils, zbar-tools) the rendered checks are
skipped, saying which; CI installs them.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

FAILURES = []
COUNT = [0]


def report(name, errors):
    COUNT[0] += 1
    if errors:
        FAILURES.append(name)
        print("FAIL " + name)
        for e in errors:
            print("  " + e)


def tool(name):
    return shutil.which(name)


def run(merge, cwd, args):
    return subprocess.run(merge + args, cwd=cwd, capture_output=True, timeout=120)


def first_line(data):
    text = data.decode("utf-8", "replace")
    return text.split("\n", 1)[0] if text else ""


def expect(proc, status, stderr_line):
    errors = []
    if proc.returncode != status:
        errors.append("status %d, expected %d" % (proc.returncode, status))
    if first_line(proc.stderr) != stderr_line:
        errors.append("stderr %r, expected %r" % (first_line(proc.stderr), stderr_line))
    return errors


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_pixels(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA or RGB PNG, as rsvg-convert writes."""
    data = read(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, kind = 8, b"", 0, 0, 6
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and kind in (2, 6)
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        f, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row) if channels == 4 else b"".join(
            bytes(row[k:k + 3]) + b"\xff" for k in range(0, stride, 3)))
        previous = row
    return width, height, rows


def pixel(image, x_fraction, y_fraction):
    width, height, rows = image
    x, y = int(width * x_fraction), int(height * y_fraction)
    return tuple(rows[y][4 * x:4 * x + 3])


def near(a, b):
    return all(abs(p - q) <= 8 for p, q in zip(a, b))


class Renderer:
    def __init__(self):
        self.missing = [t for t in ("rsvg-convert", "pdftotext", "zbarimg") if not tool(t)]
        if self.missing:
            print("skip the rendered checks: %s missing (Debian: librsvg2-bin, poppler-utils, "
                  "zbar-tools)" % ", ".join(self.missing))

    def ready(self, *tools):
        return not any(t in self.missing for t in tools)

    def lines(self, svg):
        pdf = svg[:-4] + ".pdf"
        subprocess.run(["rsvg-convert", "-f", "pdf", "-o", pdf, svg], check=True)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                              capture_output=True).stdout.decode()
        return [line.strip() for line in text.splitlines() if line.strip()]

    def png(self, svg, width=900):
        png = svg[:-4] + ".png"
        subprocess.run(["rsvg-convert", "-f", "png", "-w", str(width), "-o", png, svg], check=True)
        return png

    def codes(self, svg):
        png = self.png(svg, 1800)
        out = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sbinary", png],
                             capture_output=True)
        return out.stdout


def in_order(lines, wanted):
    """Each wanted text on a line of its own, in this order."""
    at = 0
    for text in wanted:
        while at < len(lines) and lines[at] != text:
            at += 1
        if at == len(lines):
            return False
        at += 1
    return True


def workdir(fixtures):
    root = tempfile.mkdtemp(prefix="svgfill-inkscape-")
    shutil.copytree(fixtures, os.path.join(root, "data"))
    os.mkdir(os.path.join(root, "out"))
    return root


def rows_case(merge, fixtures, render):
    """The badge from the rows: the grouped name, the title's lines, the photo, the hidden layer
    and the band's fill; written beside the data, so that the links stay as the rows give them."""
    root = workdir(fixtures)
    try:
        proc = run(merge, root, ["--rows", "data/people.csv", "--out", "data/{n}-{name:slug}.svg",
                                 "data/badge.svg"])
        errors = expect(proc, 0, "")
        ada = read(os.path.join(root, "data/1-Ada-Lovelace.svg")).decode()
        charles = read(os.path.join(root, "data/2-Charles-Babbage.svg")).decode()
        for wanted in [
                # The group's text goes into Inkscape's line of its text, not between elements.
                'y="23.5">Ada Lovelace</tspan></text>\n    </g>',
                # Two lines: the first line's copy, y a line height (4.93889 * 1.25) lower; the
                # template's second line is gone.
                'y="34">Analyst</tspan><tspan sodipodi:role="line" id="tspan2-2" '
                'style="stroke-width:0.264583" x="37" y="40.173613">of Engines</tspan></text>',
                # The image's xlink:href is set, and no href is added.
                'preserveAspectRatio="none" xlink:href="photos/ada.png" id="image1"',
                'inkscape:label="Draft" style="display:none"',
                'style="fill:#c01c28;fill-opacity:1;stroke:none',
        ]:
            if wanted not in ada:
                errors.append("row 1 lacks %r" % wanted)
        if "Department" in ada or " href=" in ada:
            errors.append("row 1 keeps the template's second line or has a second link")
        for wanted in ['y="46.347225">Cambridge</tspan>', 'inkscape:label="Draft" style="display:inline"',
                       'style="fill:#1a5fb4;']:
            if wanted not in charles:
                errors.append("row 2 lacks %r" % wanted)
        if render.ready("rsvg-convert", "pdftotext"):
            for path, wanted, draft in [
                    ("data/1-Ada-Lovelace.svg", ["Ada Lovelace", "Analyst", "of Engines"], False),
                    ("data/2-Charles-Babbage.svg",
                     ["Charles Babbage", "Professor", "of Mathematics", "Cambridge"], True)]:
                lines = render.lines(os.path.join(root, path))
                if not in_order(lines, wanted):
                    errors.append("%s shows %r, not the lines %r" % (path, lines, wanted))
                if ("DRAFT" in lines) != draft:
                    errors.append("%s: the Draft layer %s" % (path, "is hidden" if draft else "shows"))
            image = png_pixels(render.png(os.path.join(root, "data/1-Ada-Lovelace.svg")))
            # The photo (x 4-32 of 90, y 16-51 of 60) and the band (y 0-12).
            if not near(pixel(image, 18 / 90, 33 / 60), (224, 27, 36)):
                errors.append("row 1's photo is not shown: %r" % (pixel(image, 18 / 90, 33 / 60),))
            if not near(pixel(image, 0.5, 6 / 60), (0xc0, 0x1c, 0x28)):
                errors.append("row 1's band is not red: %r" % (pixel(image, 0.5, 6 / 60),))
        report("rows: group text, lines, photo, layer and style", errors)
    finally:
        shutil.rmtree(root)


def links_case(merge, fixtures, render):
    """Links from another folder: the row's photo beside the data, the template's placeholder
    beside the template, both reached from out/; --embed-images holds them whole."""
    root = workdir(fixtures)
    try:
        os.mkdir(os.path.join(root, "rows"))
        shutil.move(os.path.join(root, "data/people.csv"), os.path.join(root, "rows/people.csv"))
        shutil.move(os.path.join(root, "data/photos"), os.path.join(root, "rows/photos"))
        os.mkdir(os.path.join(root, "data/photos"))
        shutil.copy(os.path.join(root, "rows/photos/placeholder.png"), os.path.join(root, "data/photos"))
        proc = run(merge, root, ["--rows", "rows/people.csv", "--out", "out/{n}.svg", "data/badge.svg"])
        errors = expect(proc, 0, "")
        one = read(os.path.join(root, "out/1.svg")).decode()
        if 'xlink:href="../rows/photos/ada.png"' not in one:
            errors.append("row 1's photo is not linked from out/: %s" %
                          re.findall(r'xlink:href="[^"]*"', one))
        # The template's own link, with -o into out/.
        proc = run(merge, root, ["-o", "out/plain.svg", "data/badge.svg"])
        errors += expect(proc, 0, "")
        plain = read(os.path.join(root, "out/plain.svg")).decode()
        if 'xlink:href="../data/photos/placeholder.png"' not in plain:
            errors.append("the template's link is not rewritten: %s" %
                          re.findall(r'xlink:href="[^"]*"', plain))
        # Standard output is written nowhere known: the links stay as they are.
        proc = run(merge, root, ["data/badge.svg"])
        errors += expect(proc, 0, "")
        if b'xlink:href="photos/placeholder.png"' not in proc.stdout:
            errors.append("standard output changed the template's link")
        proc = run(merge, root, ["--embed-images", "--rows", "rows/people.csv", "--out",
                                 "out/e{n}.svg", "data/badge.svg"])
        errors += expect(proc, 0, "")
        embedded = read(os.path.join(root, "out/e2.svg")).decode()
        if 'xlink:href="data:image/png;base64,iVBORw0KGgo' not in embedded:
            errors.append("--embed-images wrote no data: URI")
        if render.ready("rsvg-convert"):
            image = png_pixels(render.png(os.path.join(root, "out/e2.svg")))
            if not near(pixel(image, 18 / 90, 33 / 60), (46, 194, 126)):
                errors.append("the embedded photo is not shown: %r" % (pixel(image, 18 / 90, 33 / 60),))
        report("links: from where each document is written, and embedded", errors)
    finally:
        shutil.rmtree(root)


def option_cases(merge, fixtures, render):
    """Each form on the command line, and what the checks refuse before writing."""
    root = workdir(fixtures)
    try:
        for name, args, status, stderr_line, wanted in [
            ("--text with line feeds, -o", ["--text", "title=One\nTwo\nThree", "-o", "data/t.svg",
                                            "data/badge.svg"], 0, "",
             ['x="37" y="46.347225">Three</tspan></text>']),
            ("--hide a layer", ["--hide", "Draft", "-o", "data/h.svg", "data/badge.svg"], 0, "",
             ['inkscape:label="Draft" style="display:none"']),
            ("--attr LABEL@style:PROP", ["--attr", "band@style:fill-opacity=0.5", "-o", "data/s.svg",
                                         "data/badge.svg"], 0, "",
             ['style="fill:#1a5fb4;fill-opacity:0.5;stroke:none;stroke-width:0.264583"']),
            ("--attr LABEL@visible", ["--attr", "photo@visible=false", "-o", "data/v.svg",
                                      "data/badge.svg"], 0, "",
             ['inkscape:label="photo" style="display:none"']),
            ("a flowRoot's flowParas", ["--text", "note=a\nb", "-o", "data/f.svg", "data/flowed.svg"],
             0, "", ['<flowPara id="flowPara1">a</flowPara><flowPara id="flowPara1-2">b</flowPara>'
                     '</flowRoot>']),
            ("an attribute that the style overrides", ["--attr", "band@fill=red", "data/badge.svg"],
             2, 'svgfill-merge: --attr "band@fill": the style of the <rect> labelled "band" sets fill, '
             'which wins over the attribute: "fill:#1a5fb4;fill-opacity:1;stroke:none;stroke-width:'
             '0.264583"; set the style instead (band@style:fill)', []),
            ("a declaration broken by a semicolon", ["--attr", "band@style:fill=red;x", "data/badge.svg"],
             2, 'svgfill-merge: the value of style property "fill" for label "band" holds a ";", which '
             'would end the declaration: "red;x"', []),
            ("a quote not closed", ["--attr", "band@style:font-family='Sans", "data/badge.svg"],
             2, 'svgfill-merge: the value of style property "font-family" for label "band" holds a quote '
             'that is not closed: "\'Sans"', []),
            ("a visibility that is no yes or no", ["--attr", "Draft@visible=maybe", "data/badge.svg"],
             2, 'svgfill-merge: the visibility of label "Draft" is yes, no, true, false, 1, 0 or empty, '
             'not "maybe"', []),
            ("--hide of a label nobody carries", ["--hide", "Drafts", "data/badge.svg"], 2,
             'svgfill-merge: --hide "Drafts": data/badge.svg has no element labelled "Drafts"; the '
             'closest label is "Draft" (svgfill-merge --check data/badge.svg lists them all)', []),
            ("an image that is not there", ["--attr", "photo@href=photos/none.png", "data/badge.svg"], 2,
             'svgfill-merge: --attr "photo@href": the image "photos/none.png" cannot be read: open '
             'photos/none.png: no such file or directory', []),
        ]:
            proc = run(merge, root, args)
            errors = expect(proc, status, stderr_line)
            if wanted:
                out = read(os.path.join(root, args[args.index("-o") + 1])).decode()
                errors += ["lacks %r" % w for w in wanted if w not in out]
            report("options: " + name, errors)
        if render.ready("rsvg-convert", "pdftotext"):
            lines = render.lines(os.path.join(root, "data/t.svg"))
            report("options: the lines rendered", [] if in_order(lines, ["One", "Two", "Three"])
                   else ["shows %r" % lines])
    finally:
        shutil.rmtree(root)


def row_refusals(merge, fixtures):
    """A row's missing image or bad visibility names the row and the column; nothing is
    written; --check lists every form."""
    root = workdir(fixtures)
    try:
        people = os.path.join(root, "data/people.csv")
        with open(people, "ab") as f:
            f.write(b'Grace Hopper,Admiral,photos/grace.png,yes,\r\nAnne,Clerk,,perhaps,\r\n')
        proc = run(merge, root, ["--rows", "data/people.csv", "--out", "out/{n}.svg", "data/badge.svg"])
        errors = expect(proc, 2, 'svgfill-merge: data/people.csv: row 3 (line 7): column '
                        '"photo@href": the image "photos/grace.png" cannot be read: open '
                        'data/photos/grace.png: no such file or directory')
        if b'row 4 (line 8): column "Draft@visible": the visibility of label "Draft" is yes, no' not in proc.stderr:
            errors.append("the second refused row is not named: %r" % proc.stderr)
        if os.listdir(os.path.join(root, "out")):
            errors.append("files written: %s" % os.listdir(os.path.join(root, "out")))
        report("rows: a missing image and a bad visibility", errors)

        proc = run(merge, root, ["--check", "--show", "name", "--rows", "data/people.csv",
                                 "data/badge.svg"])
        text = proc.stdout.decode()
        errors = []
        for wanted in ['--show "name": the visibility of "name" (1 element: g)',
                       'data/people.csv: column "photo@href": attribute href of "photo" (1 element: '
                       'image), images beside data/people.csv',
                       'data/people.csv: column "band@style:fill": style property fill of "band" '
                       '(1 element: rect)']:
            if wanted not in text:
                errors.append("--check lacks %r" % wanted)
        proc = run(merge, root, ["--check", "--json", "--hide", "Draft", "data/badge.svg"])
        if b'"kind":"visibility","label":"Draft"' not in proc.stdout or \
                b'"imageLinks":[{"link":"photos/placeholder.png","element":"image"}]' not in proc.stdout:
            errors.append("--check --json: %r" % proc.stdout[-400:])
        report("--check lists the new forms", errors)
    finally:
        shutil.rmtree(root)


def code_cases(merge, fixtures, render):
    """A code per row and per option in the place of the labelled rectangle, read back from the
    rendered PNG; a payload that the kind cannot encode names the row and the column."""
    root = workdir(fixtures)
    try:
        proc = run(merge, root, ["--version"])
        if b"\ncodes: not built in" in proc.stdout:
            # Without zint a code is refused before anything is written.
            proc = run(merge, root, ["--rows", "data/codes.csv", "--out", "out/{n}.svg",
                                     "data/badge.svg"])
            if proc.returncode != 2 or b"built without codes" not in proc.stderr:
                raise SystemExit("a code without zint: status %d, %r" % (proc.returncode,
                                                                         proc.stderr[:200]))
            print("the codes are not built in: refused, as they must be")
            return
        proc = run(merge, root, ["--rows", "data/codes.csv", "--out", "out/{n}.svg", "data/badge.svg"])
        errors = expect(proc, 0, "")
        one = read(os.path.join(root, "out/1.svg")).decode()
        # The rectangle's place: a group with its id and label, the page's colour under one path
        # of the rectangle's fill.
        if not re.search(r'<g id="rect3" inkscape:label="code"><rect x="71" y="44" width="15" '
                         r'height="15" style="fill:#ffffff;stroke:none"></rect><path d="M[0-9.HVMZ ]+" '
                         r'style="fill:#000000;stroke:none"></path></g>', one):
            errors.append("no code where the rectangle was: %r" % re.findall(r'<g id="rect3".{0,200}', one))
        if render.ready("rsvg-convert", "zbarimg"):
            for n, payload in [(1, b"https://example.org/badge/ada"), (2, "Zo\u00eb 1815".encode())]:
                read_back = render.codes(os.path.join(root, "out/%d.svg" % n))
                if read_back.strip() != payload:
                    errors.append("row %d's code reads %r, not %r" % (n, read_back, payload))
        report("codes: one per row", errors)
        for kind, payload, reads in [("code128", "ADA-1815", b"ADA-1815"),
                                     ("ean13", "400638133393", b"4006381333931"),
                                     ("datamatrix", "Ada", None)]:
            proc = run(merge, root, ["--attr", "code@code:%s=%s" % (kind, payload), "-o",
                                     "out/%s.svg" % kind, "data/badge.svg"])
            errors = expect(proc, 0, "")
            if not errors and b'<path d="M' not in read(os.path.join(root, "out/%s.svg" % kind)):
                errors.append("no path drawn")
            # zbarimg reads no Data Matrix: its drawing is checked by the codes library's tests.
            if not errors and reads is not None and render.ready("rsvg-convert", "zbarimg"):
                read_back = render.codes(os.path.join(root, "out/%s.svg" % kind))
                if read_back.strip() != reads:
                    errors.append("reads %r, not %r" % (read_back, reads))
            report("codes: " + kind, errors)
        with open(os.path.join(root, "data/bad.csv"), "wb") as f:
            f.write(b"code@code:ean13\n400638133393\n12345\n")
        proc = run(merge, root, ["--rows", "data/bad.csv", "--out", "out/b{n}.svg", "data/badge.svg"])
        errors = expect(proc, 2, 'svgfill-merge: data/bad.csv: row 2 (line 3): column "code@code:ean13": '
                        'the code for label "code": ean13: the payload must be 12 or 13 digits, not "12345"')
        proc = run(merge, root, ["--attr", "name@code:qr=x", "data/badge.svg"])
        errors += expect(proc, 2, 'svgfill-merge: --attr "name@code:qr": the element labelled "name" is '
                         'a <g>; a code takes the place of a <rect>')
        proc = run(merge, root, ["--attr", "code@code:qrcode=x", "data/badge.svg"])
        if proc.returncode != 2 or b"qrcode" not in proc.stderr:
            errors.append("an unknown kind: %r" % proc.stderr)
        report("codes: payloads, elements and kinds refused", errors)
    finally:
        shutil.rmtree(root)


def main():
    emulator = sys.argv[3:]
    merge = emulator + [os.path.abspath(sys.argv[1])]
    fixtures = os.path.abspath(sys.argv[2])
    render = Renderer()
    rows_case(merge, fixtures, render)
    links_case(merge, fixtures, render)
    option_cases(merge, fixtures, render)
    row_refusals(merge, fixtures)
    code_cases(merge, fixtures, render)
    print("%d passed, %d failed" % (COUNT[0] - len(FAILURES), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
