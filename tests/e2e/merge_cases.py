#!/usr/bin/env python3
"""Runs the built svgfill-merge command and compares, for each case, standard output, the first
line of standard error, the exit status and every file left in the working directory.

Usage: merge_cases.py SVGFILL_MERGE SVGFILL EXAMPLES_DIR VERSION [EMULATOR [ARG...]]

SVGFILL is the first command, whose output `--rename foo=bar` must give byte for byte. With an
emulator (for a cross build), every run of either command goes through it.
"""
import os
import pty
import re
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

DECL = b'<?xml version="1.0"?>'
NS = (b' xmlns="http://www.w3.org/2000/svg"'
      b' xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'
      b' xmlns:xlink="http://www.w3.org/1999/xlink"')

# A badge as Inkscape draws one: texts in tspans, a photo, a layer around them.
BADGE = (b'<svg' + NS + b'>\n<g inkscape:label="Layer 1">'
         b'<text inkscape:label="name" x="10"><tspan x="10" style="font-weight:bold">NAME</tspan></text>'
         b'<text inkscape:label="title"><tspan>TITLE</tspan><tspan>second line</tspan></text>'
         b'<image inkscape:label="photo" width="20"/></g>\n</svg>\n')


def badge(name=b"NAME", title=b"TITLE", second=b"second line", photo=None):
    """BADGE as written back with the given texts and photo."""
    image = b'<image inkscape:label="photo" width="20"'
    if photo is not None:
        image += b' xlink:href="' + photo + b'"'
    return (DECL + b'<svg' + NS + b'>\n<g inkscape:label="Layer 1">'
            b'<text inkscape:label="name" x="10"><tspan x="10" style="font-weight:bold">' + name +
            b'</tspan></text><text inkscape:label="title"><tspan>' + title + b'</tspan><tspan>' +
            second + b'</tspan></text>' + image + b'></image></g>\n</svg>\n\n')


def row_badge(name, title, photo):
    return badge(name=name, title=title, second=b"", photo=photo)


HEADER = b"name,title,photo@xlink:href\r\n"

# A drawing in windows-1252 and another in Shift_JIS, as the first command's cases have them.
WINDOWS_1252 = (b'<?xml version="1.0" encoding="windows-1252"?>\n<svg' + NS + b'>\n'
                b'<g inkscape:label="Caf\xe9"><text inkscape:label="foo">na\xefve \x93q\x94</text></g></svg>')
SHIFT_JIS = (b'<?xml version="1.0" encoding="Shift_JIS"?>\n<svg' + NS + b'>'
             b'<g inkscape:label="\x90\x7d\x8c\x60"><text inkscape:label="foo">\x93\xfa\x96\x7b</text></g></svg>')
NESTED = (b'<svg' + NS + b'><svg:g xmlns:svg="http://www.w3.org/2000/svg" inkscape:label="foo">'
          b'<text inkscape:label="foo">a<![CDATA[b]]><tspan inkscape:label="foo"/></text></svg:g>'
          b'<?pi x="1"?><!-- c --></svg>')


NS2 = (b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:ns2="http://www.inkscape.org/namespaces/inkscape">'
       b'<text ns2:label="name"><tspan>N</tspan></text></svg>')
# A box with a fill in its style, and one with an id where a label was meant.
BOX = (b'<svg' + NS + b'><rect inkscape:label="box" style="stroke:none;fill:#000000"/>'
       b'<rect id="card" width="1"/></svg>')
GROUP = b'<svg' + NS + b'><g inkscape:label="card"><rect/><text><tspan>N</tspan></text></g></svg>'
CHECK_REPORT = (b'b.svg: 4 labels\n  "Layer 1": 1 element: g\n  "name": 1 element: text\n'
                b'  "title": 1 element: text\n  "photo": 1 element: image\n'
                b'rows.csv: column "name": the text of "name" (1 element: text)\n'
                b'rows.csv: column "id": only the paths: no element is labelled "id"\n'
                b'rows.csv: CSV, delimiter ",", utf-8, 2 columns, 2 rows\n'
                b'paths: "01-7.svg" to "02-8.svg"\na merge would write 2 files\n')


def cases():
    big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 200000 + b"</desc></svg>")
    return [
        # name, files {path: bytes}, arguments, stdin, stdout, first stderr line, status,
        # files expected afterwards besides the given ones {path: bytes}
        ("--text sets the tspan and empties the other text nodes", {"b.svg": BADGE},
         ["--text", "name=Ada & <Bob>", "--text", "title=Chief \"Engineer\"", "b.svg"], None,
         badge(b"Ada &amp; &lt;Bob&gt;", b"Chief &#34;Engineer&#34;", b""), "", 0, {}),
        ("--attr adds a prefixed attribute and sets one that is there", {"b.svg": BADGE, "ada.png": b""},
         ["--attr", "photo@xlink:href=ada.png", "--attr", "photo@width=30", "b.svg"], None,
         badge(photo=b"ada.png").replace(b'width="20"', b'width="30"'), "", 0, {}),
        ("--rename renames", {"b.svg": BADGE}, ["--rename", "photo=rect", "b.svg"], None,
         badge().replace(b"<image", b"<rect").replace(b"</image>", b"</rect>"), "", 0, {}),
        ("options after the template, with =", {"b.svg": BADGE}, ["b.svg", "--text=name=a=b"], None,
         badge(b"a=b"), "", 0, {}),
        ("a label with an at sign and an attribute", {"a.svg": b'<svg' + NS + b'><g inkscape:label="x@y"/></svg>'},
         ["--attr", "x@y@id=1=2", "a.svg"], None,
         DECL + b'<svg' + NS + b'><g inkscape:label="x@y" id="1=2"></g></svg>\n', "", 0, {}),
        ("a label nobody carries is refused", {"b.svg": BADGE}, ["--text", "nobody=x", "b.svg"], None,
         b"", 'svgfill-merge: --text "nobody": b.svg has no element labelled "nobody"; the closest '
         'label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("--allow-missing lets a label reach nothing", {"b.svg": BADGE},
         ["--allow-missing", "--text", "nobody=x", "b.svg"], None, badge(), "", 0, {}),
        ("an undeclared prefix is refused", {"b.svg": BADGE}, ["--attr", "photo@dc:title=x", "b.svg"],
         None, b"", 'svgfill-merge: the attribute "dc:title" for label "photo" cannot be '
         'added: its prefix "dc" is not declared on the element or an ancestor', 2, {}),
        ("a name with a colon is refused", {"b.svg": BADGE}, ["--rename", "photo=svg:rect", "b.svg"],
         None, b"", 'svgfill-merge: the value for label "photo" is not a valid XML name: '
         '"svg:rect"', 2, {}),
        ("a text that is not UTF-8 is refused", {"b.svg": BADGE}, [b"--text", b"name=\xe9", "b.svg"],
         None, b"", 'svgfill-merge: the text for label "name" is not UTF-8 XML text: "\\xe9"',
         2, {}),
        ("a namespace declaration is refused", {"b.svg": BADGE}, ["--attr", "photo@xmlns:a=u", "b.svg"],
         None, b"", 'svgfill-merge: the attribute "xmlns:a" for label "photo" is a namespace '
         'declaration, which is not set', 2, {}),
        ("-o writes the file", {"b.svg": BADGE}, ["--text", "name=Ada", "-o", "out.svg", "b.svg"], None,
         b"", "", 0, {"out.svg": badge(b"Ada")}),
        ("-o - is standard output", {"b.svg": BADGE}, ["-o", "-", "b.svg"], None, badge(), "", 0, {}),
        ("-o replaces a file", {"b.svg": BADGE, "out.svg": b"old"}, ["-o", "out.svg", "b.svg"], None,
         b"", "", 0, {"out.svg": badge()}),
        ("-o into a missing folder", {"b.svg": BADGE}, ["-o", "no/out.svg", "b.svg"], None,
         b"", "svgfill-merge: open no/out.svg: no such file or directory", 2, {}),
        ("-o on a folder", {"b.svg": BADGE, "d/x": b""}, ["-o", "d", "b.svg"], None,
         b"", "svgfill-merge: open d: is a directory", 2, {}),
        ("the template from standard input", {}, ["--text", "name=Ada", "-"], BADGE,
         badge(b"Ada"), "", 0, {}),
        ("the same file as template and -o", {"b.svg": BADGE}, ["--text", "name=Ada", "-o", "b.svg", "b.svg"],
         None, b"", "", 0, {"b.svg": badge(b"Ada")}),
        ("a missing template", {}, ["--text", "name=Ada", "missing.svg"], None,
         b"", "svgfill-merge: open missing.svg: no such file or directory", 2, {}),
        ("a template that is a folder", {"d/x": b""}, ["d"], None,
         b"", "svgfill-merge: read d: is a directory", 2, {}),
        ("a malformed template", {"u.svg": b"<svg>\n<g>\n"}, ["u.svg"], None,
         b"", "svgfill-merge: u.svg: line 3: unexpected EOF", 2, {}),
        ("an unknown character set", {"c.svg": b'<?xml version="1.0" encoding="foo"?><a/>'}, ["c.svg"],
         None, b"", 'svgfill-merge: c.svg: opening charset "foo": unsupported charset: "foo"', 2, {}),
        ("no output when the template is refused", {"u.svg": b"<svg>"}, ["-o", "out.svg", "u.svg"], None,
         b"", "svgfill-merge: u.svg: line 1: unexpected EOF", 2, {}),

        # Rows.
        ("rows with quotes, a BOM, CRLF, an empty cell and non-ASCII", {"b.svg": BADGE, "rows.csv":
         b"\xef\xbb\xbf" + HEADER + b'"Ada, Countess",Chief,ada.png\r\n'
         b'"Bob ""the"" Builder",,bob.png\r\n'
         b'J\xc3\xa9r\xc3\xb4me,"two\nlines",\r\n', "out/x": b"", "ada.png": b"", "bob.png": b""},
         ["--rows", "rows.csv", "--out", "out/{n}-{photo@xlink:href}.svg", "b.svg"], None, b"", "", 0,
         # A photo beside the rows is linked from the folder each document is written in.
         {"out/1-ada.png.svg": row_badge(b"Ada, Countess", b"Chief", b"../ada.png"),
          "out/2-bob.png.svg": row_badge(b"Bob &#34;the&#34; Builder", b"", b"../bob.png"),
          # A value's second line is a copy of the first line's tspan, a line height lower.
          "out/3-.svg": row_badge(b"J\xc3\xa9r\xc3\xb4me", b"two", b"").replace(
              b"<tspan></tspan></text><image", b'<tspan></tspan><tspan x="0" y="20">lines</tspan>'
              b"</text><image")}),
        ("command-line actions hold for every row", {"b.svg": BADGE, "rows.csv": b"name\nA\nB",
                                                      "x.png": b""},
         ["--text", "title=Guest", "--attr", "photo@xlink:href=x.png", "--rows", "rows.csv",
          "--out", "{name}.svg", "b.svg"], None, b"", "", 0,
         {"A.svg": badge(b"A", b"Guest", b"", b"x.png"), "B.svg": badge(b"B", b"Guest", b"", b"x.png")}),
        ("a column used only in the path", {"b.svg": BADGE, "rows.csv": b"id,name\n7,A\n"},
         ["--rows", "rows.csv", "--out", "badge-{id}.svg", "b.svg"], None, b"", "", 0,
         {"badge-7.svg": badge(b"A")}),
        ("rows from standard input", {"b.svg": BADGE}, ["--rows", "-", "--out", "{n}.svg", "b.svg"],
         b"name\nA\n", b"", "", 0, {"1.svg": badge(b"A")}),
        ("the template from standard input, rows from a file", {"rows.csv": b"name\nA\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "-"], BADGE, b"", "", 0, {"1.svg": badge(b"A")}),
        ("a CSV with only a header", {"b.svg": BADGE, "rows.csv": HEADER},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0, {}),
        ("an empty CSV", {"b.svg": BADGE, "rows.csv": b""},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: no header row: the file is empty", 2, {}),
        ("a missing CSV", {"b.svg": BADGE}, ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None,
         b"", "svgfill-merge: open rows.csv: no such file or directory", 2, {}),
        ("a column the pattern names is missing", {"b.svg": BADGE, "rows.csv": HEADER + b"A,B,C\n"},
         ["--rows", "rows.csv", "--out", "{n}-{surname}.svg", "b.svg"], None, b"",
         'svgfill-merge: --out: the rows have no column "surname" for {surname}', 2, {}),
        ("a row with too many cells", {"b.svg": BADGE, "rows.csv": HEADER + b"A,B,C\nD,E,F,G\nH,I,J\n",
                                       "C": b"", "J": b""},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: row 2 (line 3): 4 cells, but the header has 3", 2, {}),
        ("a row with too few cells", {"b.svg": BADGE, "rows.csv": HEADER + b"A,B\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: row 1 (line 2): 2 cells, but the header has 3", 2, {}),
        ("a blank line is a row of one cell", {"b.svg": BADGE, "rows.csv": HEADER + b"A,B,C\n\n", "C": b""},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: row 2 (line 3): 1 cell, but the header has 3", 2, {}),
        ("a header naming one action twice", {"b.svg": BADGE, "rows.csv": b"name,title,name\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: two actions set the text of label "name"', 2, {}),
        ("a column and an option naming one action", {"b.svg": BADGE, "rows.csv": b"photo@xlink:href\n"},
         ["--attr", "photo@xlink:href=a", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: two actions set the attribute "xlink:href" of label "photo"', 2, {}),
        ("a header cell without a name", {"b.svg": BADGE, "rows.csv": b"name,,title\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: column 2 of the header has no name", 2, {}),
        ("a bad attribute name in the header", {"b.svg": BADGE, "rows.csv": b"photo@a b\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: the attribute name for label "photo" is not a valid XML name with '
         'at most one colon: "a b"', 2, {}),
        ("a malformed CSV", {"b.svg": BADGE, "rows.csv": HEADER + b'A,B,C\n"D,E,F\n'},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: line 3: a quoted cell is not closed before the end of the file", 2,
         {}),
        ("a header of a million cells", {"b.svg": BADGE, "rows.csv": b"," * 1000000 + b"\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: rows.csv: line 1: more than 16384 cells in one row", 2, {}),
        ("binary junk as CSV", {"b.svg": BADGE, "rows.csv": b"name\n\x00\x01\x02\xff\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 1 (line 2): byte 9: "\\xff" is not UTF-8 (a file saved in '
         'another encoding needs it named, as in --rows-encoding windows-1252)', 2, {}),
        ("a row refused after good rows: nothing is written", {"b.svg": BADGE, "rows.csv": b"name\nA\n-x\nB\n"},
         ["--rows", "rows.csv", "--out", "{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 2 (line 3): column "name": the value "-x" begins with "-", '
         'which a path of --out may not', 2, {}),
        ("a value with a slash", {"b.svg": BADGE, "rows.csv": b"name\n../escaped\n", "out/x": b""},
         ["--rows", "rows.csv", "--out", "out/{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 1 (line 2): column "name": the value "../escaped" holds a '
         '"/", which a path of --out may not', 2, {}),
        ("a value of two dots", {"b.svg": BADGE, "rows.csv": b"name,g\nA,..\n", "out/x": b""},
         ["--rows", "rows.csv", "--out", "out/{g}/{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 1 (line 2): column "g": the value makes a name of the path '
         '"..": "out/../A.svg"', 2, {}),
        ("an absolute path as a value", {"b.svg": BADGE, "rows.csv": b"name\n/abs/x\n"},
         ["--rows", "rows.csv", "--out", "{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 1 (line 2): column "name": the value "/abs/x" holds a "/", '
         'which a path of --out may not', 2, {}),
        ("the template is read after the header", {"rows.csv": b"name,\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "missing.svg"], None, b"",
         "svgfill-merge: rows.csv: column 2 of the header has no name", 2, {}),

        # Checked before the first write.
        ("a label under another prefix bound to Inkscape's namespace", {"n.svg": NS2},
         ["--text", "name=Ada", "n.svg"], None, DECL + NS2.replace(b">N<", b">Ada<") + b"\n", "", 0, {}),
        ("a misspelled column names the closest label", {"b.svg": BADGE, "rows.csv": b"nmae\nAda\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: column "nmae": b.svg has no element labelled "nmae"; the closest '
         'label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("a soft hyphen in a header is written out", {"b.svg": BADGE, "rows.csv": b"name\xc2\xad\nAda\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: column "name\\u00ad": b.svg has no element labelled "name\\u00ad" '
         '(it holds a soft hyphen (\\u00ad)); the closest label is "name" (svgfill-merge --check b.svg '
         'lists them all)', 2, {}),
        ("a space at the end of a header", {"b.svg": BADGE, "rows.csv": b"title,name \nA,B\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: column "name ": b.svg has no element labelled "name " (it ends with '
         'a space); the closest label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("a no-break space inside a label", {"b.svg": BADGE}, [b"--text", b"Layer\xc2\xa01=x", "b.svg"], None,
         b"", 'svgfill-merge: --text "Layer\\u00a01": b.svg has no element labelled "Layer\\u00a01" (it '
         'holds a no-break space (\\u00a0)); the closest label is "Layer 1" (svgfill-merge --check b.svg '
         'lists them all)', 2, {}),
        ("an id given for a label", {"r.svg": BOX}, ["--attr", "card@fill=red", "r.svg"], None, b"",
         'svgfill-merge: --attr "card@fill": r.svg has no element labelled "card"; a <rect> has it as '
         'its id, but actions select by inkscape:label (Inkscape\'s Label), not by id; the closest '
         'label is "box" (svgfill-merge --check r.svg lists them all)', 2, {}),
        ("an attribute that the style overrides", {"r.svg": BOX}, ["--attr", "box@fill=red", "r.svg"],
         None, b"", 'svgfill-merge: --attr "box@fill": the style of the <rect> labelled "box" sets '
         'fill, which wins over the attribute: "stroke:none;fill:#000000"; set the style instead '
         '(box@style:fill)', 2, {}),
        ("an attribute the style leaves alone", {"r.svg": BOX}, ["--attr", "box@stroke-width=2", "r.svg"],
         None, DECL + BOX.replace(b'#000000"/>', b'#000000" stroke-width="2"></rect>').replace(
             b'"1"/>', b'"1"></rect>') + b"\n", "", 0, {}),
        ("a text for an image", {"b.svg": BADGE}, ["--text", "photo=x", "b.svg"], None, b"",
         'svgfill-merge: --text "photo": the element labelled "photo" is an <image>, with no text '
         'element in or under it to take a text', 2, {}),
        ("a text for a group holding a text", {"g.svg": GROUP}, ["--text", "card=Ada", "g.svg"], None,
         DECL + GROUP.replace(b"N<", b"Ada<").replace(b"<rect/>", b"<rect></rect>") + b"\n", "", 0, {}),
        ("--allow-missing hides no other check", {"b.svg": BADGE},
         ["--allow-missing", "--text", "photo=x", "b.svg"], None, b"",
         'svgfill-merge: --text "photo": the element labelled "photo" is an <image>, with no text '
         'element in or under it to take a text', 2, {}),
        ("an empty template", {"e.svg": b""}, ["e.svg"], None, b"", "svgfill-merge: e.svg: the file is empty", 2, {}),
        ("a slash in the 32nd row: nothing is written", {"b.svg": BADGE, "rows.csv": b"name\n" + b"".join(
            b"R%d\n" % i for i in range(31)) + b"a/b\n"},
         ["--rows", "rows.csv", "--out", "{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 32 (line 33): column "name": the value "a/b" holds a "/", which '
         'a path of --out may not', 2, {}),
        ("two rows writing one file", {"b.svg": BADGE, "rows.csv": b"name,title\nA,x\nB,y\nA,z\n"},
         ["--rows", "rows.csv", "--out", "{name}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 3 (line 4) and row 1 (line 2) would both write "A.svg"', 2, {}),
        ("a folder that is not there", {"b.svg": BADGE, "rows.csv": b"name\nA\n"},
         ["--rows", "rows.csv", "--out", "no/{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 1 (line 2): open no/1.svg: no such file or directory', 2,
         {}),
        ("{n:03} and {COLUMN:slug}", {"b.svg": BADGE, "rows.csv": "name\nJérôme O'Neil / Ünal\n--\n".encode()},
         ["--rows", "rows.csv", "--out", "{n:03}-{name:slug}.svg", "b.svg"], None, b"", "", 0,
         {"001-Jérôme-O-Neil-Ünal.svg": badge("Jérôme O&#39;Neil / Ünal".encode()), "002-.svg": badge(b"--")}),
        ("a control character names row, column and value", {"b.svg": BADGE, "rows.csv": b"name\nA\na\x01b\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 2 (line 3): column "name": the text for label "name" is not '
         'UTF-8 XML text: "a\\x01b"', 2, {}),
        ("--keep-going writes the other rows", {"b.svg": BADGE, "rows.csv": b"name\nA\na\x01b\nB\n"},
         ["--keep-going", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 2 (line 3): column "name": the text for label "name" is not '
         'UTF-8 XML text: "a\\x01b"', 2, {"1.svg": badge(b"A"), "3.svg": badge(b"B")}),
        ("--keep-going still stops at a column that reaches nothing", {"b.svg": BADGE, "rows.csv": b"nmae\nA\n"},
         ["--keep-going", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: column "nmae": b.svg has no element labelled "nmae"; the closest '
         'label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("--only 2-3,5", {"b.svg": BADGE, "rows.csv": b"name\nA\nB\nC\nD\nE\n"},
         ["--only", "2-3,5", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"2.svg": badge(b"B"), "3.svg": badge(b"C"), "5.svg": badge(b"E")}),
        ("--only past the last row", {"b.svg": BADGE, "rows.csv": b"name\nA\n"},
         ["--only", "1,3", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: --only: row 3 is past the last row, 1", 2, {}),
        ("--only skips a bad row it does not name", {"b.svg": BADGE, "rows.csv": b"name\n-x\nB\n"},
         ["--only", "2", "--rows", "rows.csv", "--out", "{name}.svg", "b.svg"], None, b"", "", 0,
         {"B.svg": badge(b"B")}),

        # Data as people have it.
        ("semicolons found from the header", {"b.svg": BADGE, "rows.csv": b"name;title\n\"Ada; C\";x,y\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge(b"Ada; C", b"x,y", b"")}),
        ("a .tsv file is tab-separated", {"b.svg": BADGE, "rows.tsv": b"name\ttitle\nA,1\tB;2\n"},
         ["--rows", "rows.tsv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge(b"A,1", b"B;2", b"")}),
        ("tabs and pipes found from the header", {"b.svg": BADGE, "t.csv": b"name\ttitle\nA\tB\n",
                                                  "p.txt": b"name|title\nC|D\n"},
         ["--rows", "t.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge(b"A", b"B", b"")}),
        ("--delimiter wins over the header", {"b.svg": BADGE, "rows.csv": b"name;x\nA;B\n"},
         ["--delimiter", ",", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: column "name;x": b.svg has no element labelled "name;x"; the closest '
         'label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("--rows-encoding windows-1252", {"b.svg": BADGE, "rows.csv": b"name\nJ\xe9r\xf4me \x93x\x94\n"},
         ["--rows-encoding", "windows-1252", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None,
         b"", "", 0, {"1.svg": badge("Jérôme “x”".encode())}),
        ("a windows-1252 file without --rows-encoding", {"b.svg": BADGE, "rows.csv": b"name\nA\nJ\xe9r\xf4me\n"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 2 (line 3): byte 9: "\\xe9" is not UTF-8 (a file saved in '
         'another encoding needs it named, as in --rows-encoding windows-1252)', 2, {}),
        ("an unknown --rows-encoding", {"b.svg": BADGE, "rows.csv": b"name\nA\n"},
         ["--rows-encoding", "nope", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: --rows-encoding: unsupported charset: "nope"', 2, {}),
        ("a UTF-16LE file with its mark", {"b.svg": BADGE, "rows.csv": b"\xff\xfe" + "name,title\r\nZoë,1\r\n".encode("utf-16-le")},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge("Zoë".encode(), b"1", b"")}),
        ("a UTF-16BE file with its mark", {"b.svg": BADGE, "rows.csv": b"\xfe\xff" + "name\nZoë\n".encode("utf-16-be")},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge("Zoë".encode())}),
        ("a UTF-16 file with a lone surrogate", {"b.svg": BADGE, "rows.csv": b"\xff\xfe" + "name\nA\n".encode("utf-16-le") + b"\x00\xd8B\x00\n\x00"},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: rows.csv: row 2 (line 3): byte 17: "\\x00\\xd8" is not valid utf-16le', 2, {}),
        ("a U+FFFD written in UTF-16 is text", {"b.svg": BADGE, "rows.csv": b"\xff\xfe" + "name\n\ufffd\n".encode("utf-16-le")},
         ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, b"", "", 0, {"1.svg": badge("\ufffd".encode())}),
        ("JSON rows", {"b.svg": BADGE, "p.json": b'[{"name": "Ada \\"A\\" \\u00e9", "title": 1.50, "photo@xlink:href": null},\n'
                                                   b' {"photo@xlink:href": "b.png", "title": true, "name": "Bob"}]\n',
                      "b.png": b""},
         ["--rows", "p.json", "--out", "{n}-{name:slug}.svg", "b.svg"], None, b"", "", 0,
         {"1-Ada-A-é.svg": row_badge("Ada &#34;A&#34; é".encode(), b"1.50", b""),
          "2-Bob.svg": row_badge(b"Bob", b"true", b"b.png")}),
        ("JSON Lines rows", {"b.svg": BADGE, "p.jsonl": b'{"name": "A"}\n\n{"name": "B"}\n'},
         ["--rows", "p.jsonl", "--out", "{n}.svg", "b.svg"], None, b"", "", 0,
         {"1.svg": badge(b"A"), "2.svg": badge(b"B")}),
        ("a nested JSON value", {"b.svg": BADGE, "p.json": b'[{"name": "A"}, {"name": {"first": "B"}}]'},
         ["--rows", "p.json", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: p.json: row 2 (byte 26): the value of "name" is an object; a cell takes a '
         'string, a number, true, false or null', 2, {}),
        ("a JSON syntax error", {"b.svg": BADGE, "p.json": b'[{"name": "A"},\n {"name" "B"}]'},
         ["--rows", "p.json", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: p.json: row 2 (byte 26): JSON syntax error: a missing or extra comma, brace or '
         'bracket', 2, {}),
        ("a JSON row without a key of the first", {"b.svg": BADGE, "p.jsonl": b'{"name": "A", "title": "T"}\n{"name": "B"}\n'},
         ["--rows", "p.jsonl", "--out", "{n}.svg", "b.svg"], None, b"",
         'svgfill-merge: p.jsonl: row 2 (line 2): no key "title", which row 1 has', 2, {}),
        ("JSON from standard input", {"b.svg": BADGE}, ["--rows", "-", "--out", "{n}.svg", "b.svg"],
         b' [{"name": "S"}]', b"", "", 0, {"1.svg": badge(b"S")}),
        ("JSON that is no array", {"b.svg": BADGE, "p.json": b'{"name": "A"}'},
         ["--rows", "p.json", "--out", "{n}.svg", "b.svg"], None, b"",
         "svgfill-merge: p.json: the file holds no array; JSON rows are an array of objects", 2, {}),

        # Seeing what would happen.
        ("--check writes nothing and tells", {"b.svg": BADGE, "rows.csv": b"name,id\nAda,7\nBob,8\n"},
         ["--check", "--rows", "rows.csv", "--out", "{n:02}-{id}.svg", "b.svg"], None, CHECK_REPORT, "", 0, {}),
        ("--check with a mistake", {"b.svg": BADGE, "rows.csv": b"nmae\nAda\n"},
         ["--check", "--rows", "rows.csv", "--out", "{n}.svg", "b.svg"], None, None,
         'svgfill-merge: rows.csv: column "nmae": b.svg has no element labelled "nmae"; the closest '
         'label is "name" (svgfill-merge --check b.svg lists them all)', 2, {}),
        ("--check of one document", {"b.svg": BADGE}, ["--check", "--text", "name=x", "b.svg"], None,
         b'b.svg: 4 labels\n  "Layer 1": 1 element: g\n  "name": 1 element: text\n  "title": 1 element: '
         b'text\n  "photo": 1 element: image\n--text "name": the text of "name" (1 element: text)\n'
         b'a merge would write the document\n', "", 0, {}),
        ("--json needs --check", {}, ["--json", "b.svg"], None, b"", "svgfill-merge: --json goes with --check", 2, {}),
        ("-oFILE and --output=FILE", {"b.svg": BADGE}, ["-oa.svg", "b.svg"], None, b"", "", 0, {"a.svg": badge()}),
        ("--output=FILE", {"b.svg": BADGE}, ["--output=a.svg", "b.svg"], None, b"", "", 0, {"a.svg": badge()}),
        ("-h", {}, ["-h"], None, None, "", 0, {}),
        ("an unknown short option", {}, ["-x", "a.svg"], None, b"",
         'svgfill-merge: unknown option "-x" (svgfill-merge --help lists them)', 2, {}),
        ("--only with a bad list", {}, ["--only", "3-1", "--rows", "r.csv", "--out", "x", "a.svg"], None, b"",
         'svgfill-merge: --only wants row numbers from 1 such as 2-10,15, not "3-1"', 2, {}),

        # Help, version and usage.
        ("--help", {}, ["--help"], None, None, "", 0, {}),
        ("--help wins over bad arguments", {}, ["--bogus", "--help"], None, None, "", 0, {}),
        ("--version", {}, ["--version"], None, None, "", 0, {}),
        ("no template", {}, [], None, b"",
         "svgfill-merge: no TEMPLATE given (svgfill-merge --help tells how to name one)", 2, {}),
        ("two templates", {}, ["a.svg", "b.svg"], None, b"",
         'svgfill-merge: one TEMPLATE only: "a.svg" and "b.svg"', 2, {}),
        ("an unknown option", {}, ["--txt", "a=b", "a.svg"], None, b"",
         'svgfill-merge: unknown option "--txt" (svgfill-merge --help lists them)', 2, {}),
        ("an option without its value", {}, ["a.svg", "--text"], None, b"",
         "svgfill-merge: --text needs a value", 2, {}),
        ("--text without =", {}, ["--text", "name", "a.svg"], None, b"",
         'svgfill-merge: --text wants LABEL=TEXT, not "name"', 2, {}),
        ("--attr without @", {}, ["--attr", "name=x", "a.svg"], None, b"",
         'svgfill-merge: --attr wants LABEL@NAME=VALUE, not "name=x"', 2, {}),
        ("--rows without --out", {}, ["--rows", "r.csv", "a.svg"], None, b"",
         "svgfill-merge: --rows needs --out PATTERN to name the files", 2, {}),
        ("--out without --rows", {}, ["--out", "{n}", "a.svg"], None, b"",
         "svgfill-merge: --out needs --rows DATA.csv", 2, {}),
        ("-o with --rows", {}, ["--rows", "r.csv", "--out", "{n}", "-o", "x", "a.svg"], None, b"",
         "svgfill-merge: -o writes one document; with --rows, --out names the files", 2, {}),
        ("-o twice", {}, ["-o", "x", "-o", "y", "a.svg"], None, b"", "svgfill-merge: -o is given twice",
         2, {}),
        ("both from standard input", {}, ["--rows", "-", "--out", "{n}", "-"], None, b"",
         "svgfill-merge: the template and the rows cannot both be read from standard input", 2, {}),
        ("-- ends the options", {"-t.svg": BADGE}, ["--text", "name=A", "--", "-t.svg"], None,
         badge(b"A"), "", 0, {}),
        ("a big document through a pipe", {"big.svg": big}, ["big.svg"], None,
         big_expected(big), "", 0, {}),
    ]


def big_expected(big):
    return DECL + big.replace(b"<image inkscape:label=\"photo\" width=\"20\"/>",
                              b"<image inkscape:label=\"photo\" width=\"20\"></image>") + b"\n"


def run(command, workdir, args, stdin, **kwargs):
    return subprocess.run(command + args, cwd=workdir, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, input=stdin if stdin is not None else b"",
                          timeout=120, **kwargs)


def files_in(workdir):
    found = {}
    for folder, _, names in os.walk(workdir):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, workdir)] = f.read()
    return found


class Checker:
    def __init__(self):
        self.failures = []
        self.count = 0

    def report(self, name, errors):
        self.count += 1
        if errors:
            self.failures.append(name)
            print("FAIL %s\n  %s" % (name, "\n  ".join(errors)))
        else:
            print("ok   %s" % name)

    def compare(self, proc, stdout, stderr_line, status):
        errors = []
        if stdout is not None and proc.stdout != stdout:
            errors.append("stdout %r, expected %r" % (proc.stdout[:400], stdout[:400]))
        lines = proc.stderr.decode("utf-8", "replace").split("\n")
        if lines[0] != stderr_line:
            errors.append("stderr first line %r, expected %r" % (lines[0], stderr_line))
        # Each error is one line, and nothing is said on success.
        if not stderr_line and proc.stderr:
            errors.append("stderr: %r" % proc.stderr[:400])
        if proc.returncode != status:
            errors.append("status %d, expected %d" % (proc.returncode, status))
        return errors


def make_workdir(files):
    workdir = tempfile.mkdtemp(prefix="svgfill-merge-e2e-")
    for path, data in files.items():
        full = os.path.join(workdir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    return workdir


def run_cases(merge, version, checker):
    without_json = os.environ.get("SVGFILL_JSON") == "OFF"
    for name, files, args, stdin, stdout, stderr_line, status, produced in cases():
        if without_json and "JSON" in name:
            print("skip %s: svgfill-merge is built without JSON rows" % name)
            continue
        workdir = make_workdir(files)
        try:
            proc = run(merge, workdir, args, stdin)
            errors = checker.compare(proc, stdout, stderr_line, status)
            if (name.startswith("--help") or name == "-h") and not proc.stdout.startswith(
                    b"usage: svgfill-merge [ACTION]... [-o OUT] TEMPLATE\n"):
                errors.append("help text %r" % proc.stdout[:200])
            # The version, then whether rendering is built in and with what.
            if name == "--version" and not re.match(
                    rb"svgfill-merge " + re.escape(version.encode()) +
                    rb"\nrendering: (librsvg [0-9.]+, cairo [0-9.]+|not built in \(\.pdf and "
                    rb"\.png are refused\))\ncodes: (zint|not built in \(LABEL@code: is "
                    rb"refused\))\n$", proc.stdout):
                errors.append("version %r, expected %r" % (proc.stdout, version))
            # Every file given stays as it was unless it is expected to change; nothing else
            # (no temporary file) is left behind.
            expected = dict(files)
            expected.update(produced)
            found = files_in(workdir)
            if found != expected:
                extra = sorted(set(found) - set(expected))
                missing = sorted(set(expected) - set(found))
                changed = sorted(p for p in expected if p in found and found[p] != expected[p])
                errors.append("files: extra %s, missing %s, differing %s%s" % (
                    extra, missing, changed,
                    "".join("\n    %s: %r\n    expected %r" % (p, found[p][:300], expected[p][:300])
                            for p in changed)))
            checker.report(name, errors)
        finally:
            shutil.rmtree(workdir)


def same_as_first_command(merge, svgfill, examples, checker):
    """--rename foo=bar gives exactly what the first command gives, on several drawings."""
    with open(os.path.join(examples, "template.svg"), "rb") as f:
        template = f.read()
    drawings = {"example template": template, "badge": BADGE, "windows-1252": WINDOWS_1252,
                "Shift_JIS": SHIFT_JIS, "nested labels, CDATA and a prefix": NESTED,
                "no label": b"<a>\n<b/></a>"}
    for name, data in drawings.items():
        workdir = make_workdir({"t.svg": data})
        try:
            first = run(svgfill, workdir, ["t.svg"], None)
            second = run(merge, workdir, ["--allow-missing", "--rename", "foo=bar", "t.svg"], None)
            errors = checker.compare(second, first.stdout, "", 0)
            if first.returncode != 0:
                errors.append("the first command failed: %r" % first.stderr[:200])
            checker.report("--rename foo=bar as the first command: " + name, errors)
        finally:
            shutil.rmtree(workdir)


def output_cases(merge, checker):
    """Writes that fail, devices that stay devices, pipes and descriptors."""
    workdir = make_workdir({"b.svg": BADGE})
    try:
        with open("/dev/full", "wb") as full:
            proc = subprocess.run(merge + ["b.svg"], cwd=workdir, stdout=full,
                                  stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        proc.stdout = None
        checker.report("standard output on /dev/full", checker.compare(
            proc, None, "svgfill-merge: write standard output: no space left on device", 2))

        for device in ("/dev/null", "/dev/full"):
            proc = run(merge, workdir, ["-o", device, "b.svg"], None)
            expected = (("", 0) if device == "/dev/null" else
                        ("svgfill-merge: write /dev/full: no space left on device", 2))
            errors = checker.compare(proc, b"", *expected)
            if not stat.S_ISCHR(os.stat(device).st_mode):
                errors.append("%s is no longer a device" % device)
            if sorted(os.listdir(workdir)) != ["b.svg"]:
                errors.append("files left: %s" % os.listdir(workdir))
            checker.report("-o %s is written, not replaced" % device, errors)

        # A closed standard output: the write fails, and so does the command.
        proc = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + merge + ["b.svg"], cwd=workdir,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60)
        proc.stdout = b""
        checker.report("closed standard output", checker.compare(
            proc, b"", "svgfill-merge: write standard output: bad file descriptor", 2))

        # A pipe whose reader leaves: the broken-pipe signal ends the command, or it fails.
        big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 4000000 + b"</desc></svg>")
        with open(os.path.join(workdir, "big.svg"), "wb") as f:
            f.write(big)
        reader = subprocess.Popen(merge + ["big.svg"], cwd=workdir, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        reader.stdout.read(10)
        reader.stdout.close()
        reader.wait(timeout=60)
        errors = []
        if reader.returncode not in (-13, 2):
            errors.append("status %d, expected the broken-pipe signal or 2" % reader.returncode)
        checker.report("a closed pipe ends the command", errors)

        # A fifo given to -o is written to, and stays a fifo.
        fifo = os.path.join(workdir, "fifo")
        os.mkfifo(fifo)
        writer = subprocess.Popen(merge + ["--text", "name=F", "-o", "fifo", "b.svg"], cwd=workdir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with open(fifo, "rb") as f:
            received = f.read()
        writer.wait(timeout=60)
        errors = []
        if received != badge(b"F") or writer.returncode != 0:
            errors.append("read %r, status %d" % (received[:200], writer.returncode))
        if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
            errors.append("the fifo was replaced")
        checker.report("-o on a fifo", errors)
        os.unlink(fifo)

        # A replaced file keeps its permission bits; a symbolic link stays, its target changes.
        target = os.path.join(workdir, "target.svg")
        with open(target, "wb") as f:
            f.write(b"old")
        os.chmod(target, 0o640)
        os.symlink("target.svg", os.path.join(workdir, "link.svg"))
        proc = run(merge, workdir, ["--text", "name=L", "-o", "link.svg", "b.svg"], None)
        errors = checker.compare(proc, b"", "", 0)
        if not os.path.islink(os.path.join(workdir, "link.svg")):
            errors.append("the link was replaced")
        with open(target, "rb") as f:
            if f.read() != badge(b"L"):
                errors.append("the target was not written")
        if stat.S_IMODE(os.stat(target).st_mode) != 0o640:
            errors.append("mode %o, expected 640" % stat.S_IMODE(os.stat(target).st_mode))
        if sorted(os.listdir(workdir)) != ["b.svg", "big.svg", "link.svg", "target.svg"]:
            errors.append("files left: %s" % sorted(os.listdir(workdir)))
        checker.report("-o through a symbolic link, keeping the mode", errors)
    finally:
        shutil.rmtree(workdir)


def tree_of(workdir):
    """Every file, folder and symbolic link under `workdir`, links not followed: {path: bytes},
    "folder" or ("link", target)."""
    found = {}
    for folder, dirs, names in os.walk(workdir):
        for name in dirs + names:
            path = os.path.join(folder, name)
            key = os.path.relpath(path, workdir)
            if os.path.islink(path):
                found[key] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[key] = "folder"
            else:
                with open(path, "rb") as f:
                    found[key] = f.read()
    return found


def links_below_the_pattern(merge, checker):
    """--out follows no symbolic link below the pattern's own folder: not as a folder, not as
    the file. The folder the pattern names may be a link; a real folder below it is fine."""
    secret = b"not to be replaced"
    for (name, links, rows, pattern, stderr_line, status, produced) in [
        # name, links {path: target}, rows, pattern, first stderr line, status, files made
        ("the file is a link to a file outside", {"out/evil.svg": "../outside/secret.svg"},
         b"name\nA\nevil\n", "out/{name}.svg",
         "svgfill-merge: rows.csv: row 2 (line 3): open out/evil.svg: is a symbolic link, which "
         "--out does not follow", 2, {"out/A.svg": badge(b"A")}),
        ("the file is a link to a file not there yet", {"out/new.svg": "../outside/new.svg"},
         b"name\nnew\n", "out/{name}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/new.svg: is a symbolic link, which "
         "--out does not follow", 2, {}),
        ("the file is a link inside the folder", {"out/B.svg": "A.svg"},
         b"name\nA\nB\n", "out/{name}.svg",
         "svgfill-merge: rows.csv: row 2 (line 3): open out/B.svg: is a symbolic link, which "
         "--out does not follow", 2, {"out/A.svg": badge(b"A")}),
        ("a folder is a link to a folder outside", {"out/d": "../outside/dir"},
         b"g,name\nd,A\n", "out/{g}/{name}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/d/A.svg: out/d is a symbolic link, "
         "which --out does not follow", 2, {}),
        ("a fixed name after a placeholder is a link", {"out/real/sub": "../../outside/dir"},
         b"g,name\nreal,A\n", "out/{g}/sub/{name}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/real/sub/A.svg: out/real/sub is a "
         "symbolic link, which --out does not follow", 2, {}),
        ("the file of a pattern without placeholders is a link", {"out/all.svg": "../outside/secret.svg"},
         b"name\nA\n", "out/all.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/all.svg: is a symbolic link, which "
         "--out does not follow", 2, {}),
        # The other side: the pattern's own folder is followed, and real folders below it.
        ("the pattern's folder is a link", {"linked": "out"}, b"name\nA\n", "linked/{name}.svg",
         "", 0, {"out/A.svg": badge(b"A")}),
        ("the pattern's folder ends in a link", {"out/inner": "../outside/dir"}, b"name\nA\n",
         "out/inner/{name}.svg", "", 0, {"outside/dir/A.svg": badge(b"A")}),
        ("real folders below the pattern's", {}, b"g,name\nreal,A\n", "out/{g}/deep/{name}.svg",
         "", 0, {"out/real/deep/A.svg": badge(b"A")}),
        ("a file where a folder should be", {}, b"g,name\nf.svg,A\n", "out/{g}/{name}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/f.svg/A.svg: not a directory", 2, {}),
        ("a folder where the file should be", {}, b"g\ndir\n", "out/{g}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/dir.svg: is a directory", 2, {}),
        ("a missing folder", {}, b"g,name\nnone,A\n", "out/{g}/{name}.svg",
         "svgfill-merge: rows.csv: row 1 (line 2): open out/none/A.svg: no such file or directory",
         2, {}),
    ]:
        workdir = make_workdir({"b.svg": BADGE, "rows.csv": rows, "outside/secret.svg": secret,
                                "out/f.svg": b"f", "out/real/deep/x": b"", "out/dir.svg/x": b""})
        try:
            os.mkdir(os.path.join(workdir, "outside", "dir"))
            for path, target in links.items():
                os.symlink(target, os.path.join(workdir, path))
            before = tree_of(workdir)
            proc = run(merge, workdir, ["--rows", "rows.csv", "--out", pattern, "b.svg"], None)
            errors = checker.compare(proc, b"", stderr_line, status)
            expected = dict(before)
            expected.update(produced)
            after = tree_of(workdir)
            if after != expected:
                errors.append("files: extra %s, missing %s, differing %s" % (
                    sorted(set(after) - set(expected)), sorted(set(expected) - set(after)),
                    sorted(p for p in expected if p in after and after[p] != expected[p])))
            checker.report("--out: " + name, errors)
        finally:
            shutil.rmtree(workdir)


def full_file_system(merge, checker):
    """-o and --out on a file system too small for the document: no file, whole or partial."""
    name = "a full file system leaves no partial file"
    workdir = make_workdir({})
    mount = os.path.join(workdir, "small")
    os.mkdir(mount)
    try:
        if os.geteuid() != 0 or shutil.which("mount") is None or subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            print("skip %s: cannot mount a small tmpfs here (needs root)" % name)
            return
        try:
            big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 200000 + b"</desc></svg>")
            with open(os.path.join(workdir, "big.svg"), "wb") as f:
                f.write(big)
            with open(os.path.join(mount, "old.svg"), "wb") as f:
                f.write(b"old")
            errors = []
            proc = run(merge, workdir, ["-o", "small/old.svg", "big.svg"], None)
            errors += checker.compare(proc, b"",
                                      "svgfill-merge: write small/old.svg: no space left on device", 2)
            proc = run(merge, workdir, ["-o", "small/new.svg", "big.svg"], None)
            errors += checker.compare(proc, b"",
                                      "svgfill-merge: write small/new.svg: no space left on device", 2)
            with open(os.path.join(workdir, "rows.csv"), "wb") as f:
                f.write(b"name\nA\nB\n")
            proc = run(merge, workdir, ["--rows", "rows.csv", "--out", "small/{name}.svg", "big.svg"],
                       None)
            errors += checker.compare(proc, b"",
                                      "svgfill-merge: write small/A.svg: no space left on device", 2)
            left = {n: open(os.path.join(mount, n), "rb").read() for n in os.listdir(mount)}
            if left != {"old.svg": b"old"}:
                errors.append("left in the file system: %r" % {n: d[:40] for n, d in left.items()})
            checker.report(name, errors)
        finally:
            subprocess.run(["umount", mount])
    finally:
        shutil.rmtree(workdir)


def interrupted_merge(merge, checker):
    """A merge ended by a signal leaves whole files only, and no temporary one."""
    big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 3000000 + b"</desc></svg>")
    workdir = make_workdir({"big.svg": big, "rows.csv": b"name\n" + b"".join(
        b"R%d\n" % i for i in range(2000))})
    try:
        os.mkdir(os.path.join(workdir, "out"))
        proc = subprocess.Popen(merge + ["--rows", "rows.csv", "--out", "out/{n}.svg", "big.svg"],
                                cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Once some files are there, the merge is in the middle of one.
        deadline = time.monotonic() + 30
        while len(os.listdir(os.path.join(workdir, "out"))) < 3 and time.monotonic() < deadline:
            time.sleep(0.005)
        proc.send_signal(signal.SIGTERM)
        proc.communicate(timeout=60)
        errors = []
        if proc.returncode != -signal.SIGTERM:
            errors.append("status %d, expected the signal" % proc.returncode)
        left = os.listdir(os.path.join(workdir, "out"))
        temporary = [n for n in left if n.startswith(".")]
        if temporary:
            errors.append("temporary files left: %s" % temporary)
        # Row N fills the name with "R(N-1)" where the template has "NAME".
        for n in sorted(set(left) - set(temporary)):
            with open(os.path.join(workdir, "out", n), "rb") as f:
                data = f.read()
            value = b"R%d" % (int(n.split(".")[0]) - 1)
            if data != big_expected(big).replace(b">NAME<", b">" + value + b"<"):
                errors.append("%s is not whole: %d bytes" % (n, len(data)))
        checker.report("a merge ended by a signal leaves no partial file", errors)
    finally:
        shutil.rmtree(workdir)


def ending_signals(emulated):
    """Every signal whose default action ends the process and that can be caught. With the
    sanitizers, whose own handlers take the signals of faults, those are left out; through an
    emulator (qemu's user mode), which takes the signals of faults and some real-time signals
    for itself, those are."""
    names = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE",
             "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT",
             "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGSYS"]
    faults = ("SIGSEGV", "SIGBUS", "SIGFPE") + (("SIGILL",) if emulated else ())
    if os.environ.get("SVGFILL_SANITIZED") == "1" or emulated:
        names = [n for n in names if n not in faults]
    found = [(n, getattr(signal, n)) for n in names if hasattr(signal, n)]
    if emulated:
        return found
    # The first and the last real-time signal.
    return found + [("SIGRTMIN", signal.SIGRTMIN), ("SIGRTMAX", signal.SIGRTMAX)]


def no_core_dumps():
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def signal_while_writing(merge, emulated, checker):
    """Each ending signal, sent while a file is being written: the merge ends by that signal,
    and the folder holds whole files only, no temporary one. The merge is stopped when its
    temporary is seen, so that the signal meets it in the middle of writing a file."""
    big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 3000000 + b"</desc></svg>")
    whole = big_expected(big)
    workdir = make_workdir({"big.svg": big, "rows.csv": b"name\n" + b"".join(
        b"R%d\n" % i for i in range(200))})
    out = os.path.join(workdir, "out")
    try:
        for name, number in ending_signals(emulated):
            os.mkdir(out)
            proc = subprocess.Popen(
                merge + ["--rows", "rows.csv", "--out", "out/{n}.svg", "big.svg"], cwd=workdir,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=no_core_dumps)
            errors, caught = [], False
            deadline = time.monotonic() + 60
            while not caught and proc.poll() is None and time.monotonic() < deadline:
                if not any(n.startswith(".svgfill-merge.") for n in os.listdir(out)):
                    continue
                os.kill(proc.pid, signal.SIGSTOP)
                os.waitpid(proc.pid, os.WUNTRACED)
                caught = any(n.startswith(".svgfill-merge.") for n in os.listdir(out))
                if caught:
                    os.kill(proc.pid, number)
                os.kill(proc.pid, signal.SIGCONT)
            if not caught:
                proc.kill()
                errors.append("no temporary file seen while the merge ran")
            proc.communicate(timeout=60)
            if caught and proc.returncode != -number:
                errors.append("status %d, expected the signal (%d)" % (proc.returncode, -number))
            left = sorted(os.listdir(out))
            temporary = [n for n in left if n.startswith(".")]
            if temporary:
                errors.append("temporary files left: %s" % temporary)
            for n in sorted(set(left) - set(temporary)):
                with open(os.path.join(out, n), "rb") as f:
                    data = f.read()
                value = b"R%d" % (int(n.split(".")[0]) - 1)
                if data != whole.replace(b">NAME<", b">" + value + b"<"):
                    errors.append("%s is not whole: %d bytes" % (n, len(data)))
            shutil.rmtree(out)
            checker.report("%s while a file is written removes it" % name, errors)
    finally:
        shutil.rmtree(workdir)


def file_size_limit(merge, checker):
    """A file larger than the process may write: the system's signal (SIGXFSZ) ends the merge
    and removes the file begun; with the signal ignored, the write fails instead. A file within
    the limit is written."""
    big = BADGE.replace(b"</svg>", b"<desc>" + b"x" * 300000 + b"</desc></svg>")
    whole = big_expected(big)
    for limit, ignored, status, stderr_line in [
            (len(whole), False, 0, ""),
            (len(whole) - 1, False, -signal.SIGXFSZ, ""),
            (len(whole) - 1, True, 2, "svgfill-merge: write out/1.svg: file too large")]:
        workdir = make_workdir({"big.svg": big, "rows.csv": b"name\nNAME\n", "out/x": b""})
        try:
            def limited(size=limit, ignore=ignored):
                import resource
                no_core_dumps()
                resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
                if ignore:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            proc = subprocess.run(merge + ["--rows", "rows.csv", "--out", "out/{n}.svg", "big.svg"],
                                  cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  preexec_fn=limited, timeout=60)
            errors = checker.compare(proc, b"", stderr_line, status)
            expected = {"x": b""}
            if status == 0:
                expected["1.svg"] = whole
            found = {n: open(os.path.join(workdir, "out", n), "rb").read()
                     for n in os.listdir(os.path.join(workdir, "out"))}
            if found != expected:
                errors.append("left %s, expected %s" % (sorted(found), sorted(expected)))
            checker.report("a file size limit of %d bytes%s" % (
                limit, ", SIGXFSZ ignored" if ignored else ""), errors)
        finally:
            shutil.rmtree(workdir)


def ignored_signal_stays_ignored(merge, checker):
    """A signal the merge was started ignoring (as nohup does with SIGHUP) does not end it."""
    workdir = make_workdir({"b.svg": BADGE, "rows.csv": b"name\n" + b"".join(
        b"R%d\n" % i for i in range(3000))})
    try:
        proc = subprocess.Popen(merge + ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"],
                                cwd=workdir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        deadline = time.monotonic() + 30
        while not os.path.exists(os.path.join(workdir, "2.svg")) and time.monotonic() < deadline:
            time.sleep(0.001)
        sent = proc.poll() is None
        if sent:
            proc.send_signal(signal.SIGHUP)
        proc.communicate(timeout=60)
        errors = []
        if proc.returncode != 0:
            errors.append("status %d, expected 0" % proc.returncode)
        if not sent:
            print("note: the merge ended before SIGHUP was sent")
        if len([n for n in os.listdir(workdir) if n.endswith(".svg")]) != 3001:
            errors.append("not every row was written")
        checker.report("an ignored SIGHUP stays ignored", errors)
    finally:
        shutil.rmtree(workdir)


def progress_on_a_terminal(merge, checker):
    """On a terminal standard error shows the rows done; elsewhere it says nothing (the cases
    above check that)."""
    workdir = make_workdir({"b.svg": BADGE, "rows.csv": b"name\n" + b"".join(
        b"R%d\n" % i for i in range(300))})
    try:
        leader, follower = pty.openpty()
        proc = subprocess.Popen(merge + ["--rows", "rows.csv", "--out", "{n}.svg", "b.svg"],
                                cwd=workdir, stdout=subprocess.DEVNULL, stderr=follower,
                                stdin=subprocess.DEVNULL)
        # Read while the command runs and after it, with the follower kept open here, so that
        # the terminal never hangs up and drops what is left to read.
        shown = b""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            ready, _, _ = select.select([leader], [], [], 0.2)
            if ready:
                shown += os.read(leader, 65536)
            elif proc.poll() is not None:
                break
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(follower)
        os.close(leader)
        errors = []
        if proc.returncode != 0:
            errors.append("status %d" % proc.returncode)
        last = shown.replace(b"\r\n", b"\n").split(b"\r")[-1]
        if not re.match(rb"svgfill-merge: 300 rows in [0-9.]+ s, [0-9]+ rows/s\x1b\[K\n$", last):
            errors.append("terminal showed %r" % shown[-200:])
        checker.report("progress on a terminal", errors)
    finally:
        shutil.rmtree(workdir)


def main():
    emulator = sys.argv[5:]
    merge = emulator + [os.path.abspath(sys.argv[1])]
    svgfill = emulator + [os.path.abspath(sys.argv[2])]
    examples, version = sys.argv[3], sys.argv[4]
    checker = Checker()
    run_cases(merge, version, checker)
    same_as_first_command(merge, svgfill, examples, checker)
    output_cases(merge, checker)
    links_below_the_pattern(merge, checker)
    full_file_system(merge, checker)
    interrupted_merge(merge, checker)
    signal_while_writing(merge, bool(emulator), checker)
    file_size_limit(merge, checker)
    ignored_signal_stays_ignored(merge, checker)
    progress_on_a_terminal(merge, checker)
    print("%d passed, %d failed" % (checker.count - len(checker.failures), len(checker.failures)))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
