#!/usr/bin/env python3
"""Check that a tool's output is the input with the "foo" elements renamed.

  check_fill.py [--rename|--same] [--input-encoding ENC] [--output-encoding ENC] INPUT OUTPUT
  check_fill.py [--rename|--same] [--no-foo-ok] --list FILE
  check_fill.py --merge TEMPLATE CSV DIR [--every K]
  check_fill.py --stats FILE

Both files are parsed as XML (streaming, so large files are fine) and walked element by
element in document order.  With --rename (the default) every element whose inkscape:label is
"foo" must come out as "bar" in the same namespace, and everything else unchanged; with --same
the output must have the same elements as the input.  Names, attributes and text (including
text between elements) are compared; comments, the XML declaration and the way characters are
escaped are not.  Exits 1 with the first difference, or prints one summary line.

A file is read in the encoding its XML declaration names (Shift_JIS as CP932 and windows-1252,
ISO-8859-1 and US-ASCII as CP1252, as web browsers read them), or in the one given with
--input-encoding / --output-encoding, which overrides the declaration: a tool that decodes the
text but leaves the declaration as it was (iconv before a parser) is checked with
--output-encoding utf-8.

--list FILE checks many pairs in one process: one "INPUT<tab>OUTPUT" a line.  --no-foo-ok
accepts inputs without an element labelled foo (real drawings of the small-files workload).

--merge checks the merge workload's output: DIR/N.svg must be TEMPLATE with the values of
row N of CSV (header: LABEL for the text of the element labelled LABEL, LABEL@ATTR for its
attribute ATTR) and nothing else changed; every K-th row is checked (default 1: all).

--stats prints a line of JSON about FILE: its bytes (as they are, and in UTF-8), elements,
attributes, the bytes (in UTF-8) of its character data other than white space between elements,
and its elements labelled foo.

Python 3 standard library only.
"""

import argparse
import codecs
import csv
import itertools
import json
import os
import re
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat

LABEL = "{http://www.inkscape.org/namespaces/inkscape}label"
PREFIXES = {
    "inkscape": "http://www.inkscape.org/namespaces/inkscape",
    "sodipodi": "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd",
    "xlink": "http://www.w3.org/1999/xlink",
    "svg": "http://www.w3.org/2000/svg",
    "xml": "http://www.w3.org/XML/1998/namespace",
}
# Labels read as web browsers read them.
CODEC_OF_LABEL = {
    "shift_jis": "cp932", "shift-jis": "cp932", "sjis": "cp932", "ms_kanji": "cp932",
    "windows-31j": "cp932", "csshiftjis": "cp932", "x-sjis": "cp932",
    "windows-1252": "cp1252", "iso-8859-1": "cp1252", "latin1": "cp1252", "us-ascii": "cp1252",
    "ascii": "cp1252", "iso_8859-1": "cp1252", "l1": "cp1252",
}
DECL_ENCODING = re.compile(rb"""^(<\?xml[^>]*?\bencoding\s*=\s*)(["'])([A-Za-z0-9._:-]*)\2""")
CHUNK = 1 << 20


def codec_for(label):
    label = label.strip().lower()
    if label in CODEC_OF_LABEL:
        return CODEC_OF_LABEL[label]
    name = codecs.lookup(label).name
    return None if name in ("utf-8", "utf-16", "utf-16-le", "utf-16-be") else name


def chunks(path, encoding=None):
    """The bytes of PATH as UTF-8 (or as they are when already UTF-8 or UTF-16), with the XML
    declaration's encoding then saying UTF-8."""
    with open(path, "rb") as f:
        head = f.read(CHUNK)
        m = DECL_ENCODING.match(head)
        codec = None
        if encoding is not None:
            codec = codec_for(encoding)
        elif m:
            codec = codec_for(m.group(3).decode("ascii"))
        if codec is None:
            if encoding is not None and m:
                # Declared otherwise, but to be read as UTF-8.
                head = head[:m.start(3)] + b"UTF-8" + head[m.end(3):]
            yield head
            while True:
                b = f.read(CHUNK)
                if not b:
                    return
                yield b
        dec = codecs.getincrementaldecoder(codec)("strict")
        first = dec.decode(head).encode("utf-8")
        m = DECL_ENCODING.match(first)
        if m:
            first = first[:m.start(3)] + b"UTF-8" + first[m.end(3):]
        yield first
        while True:
            b = f.read(CHUNK)
            if not b:
                yield dec.decode(b"", True).encode("utf-8")
                return
            yield dec.decode(b).encode("utf-8")


def end_events(path, encoding):
    parser = ET.XMLPullParser(events=("end",))
    for c in chunks(path, encoding):
        parser.feed(c)
        for _, elem in parser.read_events():
            yield elem
    parser.close()
    for _, elem in parser.read_events():
        yield elem


def expected_name(elem, rename):
    if rename and elem.get(LABEL) == "foo":
        tag = elem.tag
        ns = tag[: tag.index("}") + 1] if tag.startswith("{") else ""
        return ns + "bar", True
    return elem.tag, False


def where(elem):
    return "element %s id=%r" % (elem.tag, elem.get("id"))


def check(input_path, output_path, rename, in_enc=None, out_enc=None, no_foo_ok=False):
    """None and counts when the output is right, else a message."""
    try:
        elements = renamed = 0
        for a, b in itertools.zip_longest(end_events(input_path, in_enc), end_events(output_path, out_enc)):
            if a is None:
                return "output has more elements than the input"
            if b is None:
                return "output ends early, after %d elements" % elements
            elements += 1
            tag, is_foo = expected_name(a, rename)
            renamed += is_foo
            if b.tag != tag:
                return "%s: expected name %s, got %s" % (where(a), tag, b.tag)
            if a.attrib != b.attrib:
                return "%s: attributes differ" % where(a)
            if (a.text or "") != (b.text or ""):
                return "%s: text differs: %r vs %r" % (where(a), (a.text or "")[:60], (b.text or "")[:60])
            if len(a) != len(b):
                return "%s: %d children, expected %d" % (where(a), len(b), len(a))
            for ca, cb in zip(a, b):
                if (ca.tail or "") != (cb.tail or ""):
                    return "text after %s differs" % where(ca)
            # The children are done with (their text after them is only known now); drop them
            # so that big files stay small in memory.
            del a[:]
            del b[:]
    except (ET.ParseError, UnicodeDecodeError, LookupError) as e:
        return "not well-formed XML: %s" % e
    except OSError as e:
        return str(e)
    if rename and renamed == 0 and not no_foo_ok:
        return "the input has no element labelled foo: nothing was checked"
    return None, elements, renamed


def qualified(name):
    prefix, _, local = name.rpartition(":")
    return "{%s}%s" % (PREFIXES[prefix], local) if prefix else local


def linked(value, attr, rows_csv, directory):
    """A column's value as svgfill-merge writes it: a relative link names a file beside the rows'
    file, and each document links it from the folder it is written in."""
    if attr not in (qualified("xlink:href"), "href") or not value or "://" in value or \
            value.startswith(("#", "/", "data:")):
        return value
    beside = os.path.join(os.path.dirname(os.path.abspath(rows_csv)), value)
    return os.path.relpath(beside, os.path.abspath(directory))


def check_merge(template, rows_csv, directory, every, links_as_given=False):
    with open(rows_csv, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = list(reader)
    columns = []
    for h in header:
        label, _, attr = h.partition("@")
        columns.append((h, label, qualified(attr) if attr else None))
    base = ET.parse(template).getroot()
    checked = 0
    for n in range(1, len(rows) + 1, every):
        values = dict(zip(header, rows[n - 1]))
        path = os.path.join(directory, "%d.svg" % n)
        try:
            out = ET.parse(path).getroot()
        except (ET.ParseError, OSError) as e:
            return "%s: %s" % (path, e)
        want_text = {label: values[h] for h, label, attr in columns if attr is None}
        want_attr = {(label, attr): values[h] if links_as_given else
                     linked(values[h], attr, rows_csv, directory)
                     for h, label, attr in columns if attr is not None}
        seen = set()

        def walk(a, b):
            if a.tag != b.tag:
                return "%s: expected %s" % (where(b), a.tag)
            label = a.get(LABEL)
            attrs = dict(a.attrib)
            for (lab, attr), v in want_attr.items():
                if lab == label:
                    attrs[attr] = v
                    seen.add(lab + "@" + attr)
            if attrs != b.attrib:
                return "%s: attributes differ" % where(b)
            if label in want_text:
                seen.add(label)
                if "".join(b.itertext()) != want_text[label]:
                    return "%s: text %r, expected %r" % (where(b), "".join(b.itertext()), want_text[label])
                return None
            if (a.text or "") != (b.text or "") or len(a) != len(b):
                return "%s: content differs" % where(b)
            for ca, cb in zip(a, b):
                if (ca.tail or "") != (cb.tail or ""):
                    return "text after %s differs" % where(cb)
                msg = walk(ca, cb)
                if msg:
                    return msg
            return None

        msg = walk(base, out)
        if msg:
            return "%s: %s" % (path, msg)
        missing = [h for h, label, attr in columns if (label if attr is None else label + "@" + attr) not in seen]
        if missing:
            return "%s: the template has no element for %s" % (path, ", ".join(missing))
        checked += 1
    return None, checked


def stats(path):
    counts = {"bytes": os.path.getsize(path), "utf8_bytes": 0, "elements": 0, "attributes": 0,
              "text_bytes": 0, "foo": 0}
    p = xml.parsers.expat.ParserCreate()
    p.buffer_text = True

    def start(name, attrs):
        counts["elements"] += 1
        counts["attributes"] += len(attrs)
        if attrs.get("inkscape:label") == "foo":
            counts["foo"] += 1

    def text(s):
        if s.strip():
            counts["text_bytes"] += len(s.encode("utf-8"))

    p.StartElementHandler = start
    p.CharacterDataHandler = text
    for c in chunks(path):
        counts["utf8_bytes"] += len(c)
        p.Parse(c, False)
    p.Parse(b"", True)
    return counts


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    g = p.add_mutually_exclusive_group()
    g.add_argument("--rename", dest="rename", action="store_true", default=True,
                   help="expect the foo elements renamed to bar (default)")
    g.add_argument("--same", dest="rename", action="store_false",
                   help="expect the same elements as the input")
    p.add_argument("--input-encoding", metavar="ENC")
    p.add_argument("--output-encoding", metavar="ENC")
    p.add_argument("--no-foo-ok", action="store_true", help="inputs need no element labelled foo")
    p.add_argument("--list", metavar="FILE", help="check the INPUT<tab>OUTPUT pairs of FILE")
    p.add_argument("--merge", nargs=3, metavar=("TEMPLATE", "CSV", "DIR"))
    p.add_argument("--links-as-given", action="store_true",
                   help="with --merge: image links as the rows give them (the peers), not from "
                        "each document's folder (svgfill-merge)")
    p.add_argument("--every", type=int, default=1, metavar="K")
    p.add_argument("--stats", metavar="FILE")
    p.add_argument("files", nargs="*", metavar="INPUT OUTPUT")
    args = p.parse_args()

    if args.stats:
        print(json.dumps(stats(args.stats)))
        return 0
    if args.merge:
        res = check_merge(*args.merge, max(1, args.every), args.links_as_given)
        if isinstance(res, str):
            print("check_fill: %s" % res, file=sys.stderr)
            return 1
        print("ok: %s: %d badges checked" % (args.merge[2], res[1]))
        return 0
    if args.list:
        with open(args.list, encoding="utf-8") as f:
            pairs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    elif len(args.files) == 2:
        pairs = [args.files]
    else:
        p.error("give INPUT and OUTPUT, or --list, --merge or --stats")
    elements = renamed = 0
    for inp, out in pairs:
        res = check(inp, out, args.rename, args.input_encoding, args.output_encoding, args.no_foo_ok)
        if isinstance(res, str):
            print("check_fill: %s (input %s): %s" % (out, inp, res), file=sys.stderr)
            return 1
        elements += res[1]
        renamed += res[2]
    what = "%d renamed to bar" % renamed if args.rename else "same elements"
    name = pairs[0][1] if len(pairs) == 1 else "%d files" % len(pairs)
    print("ok: %s: %d elements, %s" % (name, elements, what))
    return 0


if __name__ == "__main__":
    sys.exit(main())
