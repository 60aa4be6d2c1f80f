"""Documents made by a small grammar of drawings, as seeds for the fill targets (seeds.py).

Drawings repeat their start tags: many <path> or <rect> elements with the same attributes in
the same order, where the reader's fast paths expect the attributes of the last such element.
The grammar makes such runs, with the variations that break the expectation (an attribute left
out, one more, two swapped, a prefix, a value that is long, empty or holds references, the white
space and line feeds that Inkscape puts between attributes), and comments, texts, CDATA sections
and processing instructions whose lengths lie on either side of the sizes the reader works in:
16-byte scans, the 31-byte names and 64 bytes of room of the expected attributes, and the
4096-byte input block. Everything comes from one seed, so a run can be made again.
"""
import random

NAMESPACES = (' xmlns="http://www.w3.org/2000/svg"'
              ' xmlns:svg="http://www.w3.org/2000/svg"'
              ' xmlns:xlink="http://www.w3.org/1999/xlink"'
              ' xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'
              ' xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"')

# Start tags as drawings write them: a name and its attributes, in their usual order.
PATTERNS = [
    ("path", ["id", "style", "d", "inkscape:connector-curvature", "sodipodi:nodetypes"]),
    ("path", ["d", "fill", "stroke", "stroke-width"]),
    ("rect", ["id", "x", "y", "width", "height", "style"]),
    ("rect", ["x", "y", "width", "height", "fill"]),
    ("circle", ["cx", "cy", "r", "style"]),
    ("use", ["xlink:href", "x", "y", "width", "height", "transform"]),
    ("stop", ["offset", "style", "id"]),
    ("g", ["id", "inkscape:label", "inkscape:groupmode", "transform"]),
    ("text", ["xml:space", "x", "y", "style", "id"]),
    ("svg:rect", ["id", "x", "y"]),
]

# Lengths on either side of the sizes the reader works in.
EDGES = [0, 1, 2, 15, 16, 17, 30, 31, 32, 33, 47, 48, 49, 63, 64, 65, 127, 128, 129]
BLOCK_EDGES = [4094, 4095, 4096, 4097, 4098, 8190, 8191, 8192, 8193]


def length(rng, limit):
    """A length near an edge, or any below `limit`."""
    edges = [e + rng.choice((-1, 0, 0, 1)) for e in EDGES + BLOCK_EDGES]
    edges = [e for e in edges if 0 <= e < limit]
    if edges and rng.random() < 0.7:
        return rng.choice(edges)
    return rng.randrange(max(1, min(limit, 300)))


def filler_text(rng, n, alphabet="abcdefghij 0123456789"):
    return "".join(rng.choice(alphabet) for _ in range(n))


def value(rng, name, i, limit):
    kind = rng.random()
    if kind < 0.05:
        return ""
    if kind < 0.12:
        return filler_text(rng, length(rng, limit), "0123456789.,-MLCZ ")
    if kind < 0.17:
        return rng.choice(["a&amp;b", "&#34;q&#34;", "&lt;", "&#x20AC;", "x&apos;y"])
    if name == "inkscape:label":
        return rng.choice(["foo", "a", "layer%d" % i, "foo "])
    if name == "id":
        return "%s%d" % (rng.choice(["path", "rect", "g", "stop"]), i)
    if name in ("style", "fill", "stroke"):
        return rng.choice(["fill:#ff0000;stroke:none", "#000000", "none",
                           "fill:none;stroke:#000000;stroke-width:0.26458332px;stroke-opacity:1"])
    if name == "d":
        return "m %d,%d c 1.5,2 3,-4 5,6 z" % (i, 2 * i)
    if name == "xml:space":
        return rng.choice(["preserve", "default"])
    return str(rng.choice([i, 0, 1.5, 10, -3, 100]))


def separator(rng):
    return rng.choice([" ", " ", " ", "\n     ", "\n\t", "  ", "\r\n "])


def start_tag(rng, name, attributes, i, limit, empty):
    parts = ["<" + name]
    for a in attributes:
        quote = '"' if rng.random() < 0.9 else "'"
        parts.append("%s%s=%s%s%s" % (separator(rng), a, quote, value(rng, a, i, limit), quote))
    return "".join(parts) + (" />" if empty and rng.random() < 0.3 else "/>" if empty else ">")


def varied(rng, attributes):
    """The pattern's attributes, now and then with one left out, added, swapped or prefixed."""
    a = list(attributes)
    kind = rng.random()
    if kind < 0.08 and len(a) > 1:
        del a[rng.randrange(len(a))]
    elif kind < 0.16:
        a.insert(rng.randrange(len(a) + 1), rng.choice(["class", "opacity", "inkscape:label",
                                                        "sodipodi:type", "a" * 31, "b" * 32]))
    elif kind < 0.24 and len(a) > 1:
        j = rng.randrange(len(a) - 1)
        a[j], a[j + 1] = a[j + 1], a[j]
    elif kind < 0.28:
        j = rng.randrange(len(a))
        if ":" not in a[j]:
            a[j] = "inkscape:" + a[j]
    return list(dict.fromkeys(a))  # a name twice would only make a refusal


def run_of_elements(rng, limit, start):
    name, attributes = rng.choice(PATTERNS)
    out = []
    for i in range(rng.choice([2, 3, 5, 8, 20])):
        tag = start_tag(rng, name, varied(rng, attributes), start + i, limit, True)
        out.append(tag + rng.choice(["\n", "\n    ", ""]))
    return "".join(out)


def comment(rng, limit):
    body = filler_text(rng, length(rng, limit), "abc -xyz\n").replace("--", "- ")
    return "<!--" + body + (" -->" if body.endswith("-") else "-->")


def text(rng, limit):
    body = filler_text(rng, length(rng, limit), "abcde fgh\n\t&")
    body = body.replace("&", rng.choice(["&amp;", "&#38;", "&lt;", "&#xE9;"]))
    return ('<text x="1" y="2"><tspan sodipodi:role="line" id="t%d">%s</tspan></text>'
            % (rng.randrange(100), body))


def cdata(rng, limit):
    return "<![CDATA[" + filler_text(rng, length(rng, limit), "ab]<>&c").replace("]]>", "]>") + "]]>"


def instruction(rng, limit):
    return "<?pi " + filler_text(rng, length(rng, limit), "abc xyz") + "?>"


def document(seed, limit):
    """One document of about `limit` bytes at most (it may stop short of it)."""
    rng = random.Random(seed)
    head = rng.choice(['<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n',
                       '<?xml version="1.0"?>\n', "", "<!-- Created with Inkscape -->\n"])
    out = [head, "<svg" + NAMESPACES + ' width="210mm" height="297mm" id="svg%d">\n' % seed]
    size = sum(map(len, out)) + len("</svg>\n")
    depth, count = 0, 0
    makers = [run_of_elements] * 6 + [comment, comment, text, text, cdata, instruction]
    while True:
        maker = rng.choice(makers)
        piece = (maker(rng, limit, count) if maker is run_of_elements else maker(rng, limit))
        if rng.random() < 0.1 and depth < 8:
            piece = '<g id="g%d" inkscape:label="%s">' % (count, rng.choice(["foo", "a", "x"])) + piece
            depth += 1
        elif rng.random() < 0.15 and depth:
            piece += "</g>"
            depth -= 1
        if size + len(piece) + 4 * depth > limit:
            break
        out.append(piece + "\n")
        size += len(piece) + 1
        count += 1
    out.append("</g>" * depth + "</svg>\n")
    return "".join(out).encode("utf-8")
