#!/usr/bin/env python3
"""Check that a tool's output is the input with the "foo" elements renamed.

  check_fill.py [--rename|--same] INPUT OUTPUT

Both files are parsed as XML (streaming, so large files are fine) and walked
element by element in document order.  With --rename (the default) every
element whose inkscape:label is "foo" must come out as "bar" in the same
namespace, and everything else unchanged; with --same the output must have the
same elements as the input.  Names, attributes and text (including text
between elements) are compared; comments, the XML declaration and the way
characters are escaped are not.  Exits 1 with the first difference, or prints
one summary line.  Python 3 standard library only.
"""

import argparse
import itertools
import sys
import xml.etree.ElementTree as ET

LABEL = "{http://www.inkscape.org/namespaces/inkscape}label"


def expected_name(elem, rename):
    if rename and elem.get(LABEL) == "foo":
        tag = elem.tag
        ns = tag[: tag.index("}") + 1] if tag.startswith("{") else ""
        return ns + "bar", True
    return elem.tag, False


def where(elem):
    return "element %s id=%r" % (elem.tag, elem.get("id"))


def check(input_path, output_path, rename):
    try:
        ins = ET.iterparse(input_path, events=("end",))
        outs = ET.iterparse(output_path, events=("end",))
        elements = renamed = 0
        for pair in itertools.zip_longest(ins, outs):
            if pair[0] is None:
                return "output has more elements than the input"
            if pair[1] is None:
                return "output ends early, after %d elements" % elements
            a, b = pair[0][1], pair[1][1]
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
            # The children are done with (their text after them is only known
            # now); drop them so that big files stay small in memory.
            del a[:]
            del b[:]
    except ET.ParseError as e:
        return "not well-formed XML: %s" % e
    except OSError as e:
        return str(e)
    if rename and renamed == 0:
        return "the input has no element labelled foo: nothing was checked"
    return None, elements, renamed


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    g = p.add_mutually_exclusive_group()
    g.add_argument("--rename", dest="rename", action="store_true", default=True,
                   help="expect the foo elements renamed to bar (default)")
    g.add_argument("--same", dest="rename", action="store_false",
                   help="expect the same elements as the input")
    p.add_argument("input")
    p.add_argument("output")
    args = p.parse_args()
    res = check(args.input, args.output, args.rename)
    if isinstance(res, str):
        print("check_fill: %s: %s" % (args.output, res), file=sys.stderr)
        return 1
    _, elements, renamed = res
    what = "%d renamed to bar" % renamed if args.rename else "same elements"
    print("ok: %s: %d elements, %s" % (args.output, elements, what))
    return 0


if __name__ == "__main__":
    sys.exit(main())
