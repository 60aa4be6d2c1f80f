#!/usr/bin/env python3
"""Write deterministic Inkscape-style SVG drawings for the benchmark.

Two modes:

  gen_drawing.py [--size-mb 50] [-o drawing.svg]
      one large drawing of about the requested size (1 MB = 1,000,000 bytes):
      hundreds of layers of long paths, texts in several scripts, gradients,
      a CSS block in CDATA, and some elements labelled "foo".

  gen_drawing.py --small-files 500 --dir DIR
      N small drawings of a few KB each (small-0000.svg, ...), each with at
      least one element labelled "foo", for the per-process start-up workload.

The output depends only on the arguments and --seed: the same bytes every run,
on any machine (only random.Random.random() is used, whose sequence for an
integer seed is fixed, and float formatting is exact in CPython).
Python 3 standard library only.
"""

import argparse
import os
import random
import sys

NS_SVG = "http://www.w3.org/2000/svg"
NS_INKSCAPE = "http://www.inkscape.org/namespaces/inkscape"
NS_SODIPODI = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
NS_XLINK = "http://www.w3.org/1999/xlink"

DEFAULT_SEED = 20240611
MB = 1_000_000

# Text samples in several scripts; some carry characters that must be escaped.
TEXTS = [
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit",
    "Ärger über Öl – déjà vu, façade, naïve, smørrebrød",
    "Fish &amp; Chips &lt;hot&gt; “quoted” ‘single’",
    "Καλημέρα κόσμε",
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
    "Съешь же ещё этих мягких французских булок, да выпей чаю",
    "Широкая электрификация южных губерний",
    "我能吞下玻璃而不伤身体。",
    "いろはにほへと ちりぬるを わかよたれそ",
    "다람쥐 헌 쳇바퀴에 타고파",
    "أنا قادر على أكل الزجاج و هذا لا يؤلمني",
    "مرحبا بالعالم ١٢٣",
    "Ünïcödé ⊂ ∑ ∞ ≠ ≤ 🙂 𝄞",
    "Invoice № 4711 — total: 12,50 €",
]

FONTS = [
    "sans-serif",
    "'DejaVu Sans'",
    "'Noto Sans CJK JP'",
    "'Noto Naskh Arabic'",
    "Cantarell",
    "'Liberation Serif'",
]

# Labels for elements; "foo" is the one the tools rename, the others are
# near misses that must be left alone.
OTHER_LABELS = ["outline", "shadow", "Foo", "food", "foo2", " foo", "fo", "background", "title"]


class Gen:
    def __init__(self, seed, small=False):
        self.rnd = random.Random(seed).random
        self.small = small
        self.ids = {}
        self.gradients = []

    # --- small helpers on top of random() only -------------------------------
    def int(self, lo, hi):
        """An integer in [lo, hi]."""
        return lo + int(self.rnd() * (hi - lo + 1))

    def pick(self, seq):
        return seq[int(self.rnd() * len(seq))]

    def chance(self, p):
        return self.rnd() < p

    def num(self, lo, hi, prec=3):
        return "%.*f" % (prec, lo + (hi - lo) * self.rnd())

    def new_id(self, kind):
        n = self.ids.get(kind, 0) + 1
        self.ids[kind] = n
        return "%s%d" % (kind, n)

    def color(self):
        return "#%06x" % int(self.rnd() * 0x1000000)

    # --- attribute values ----------------------------------------------------
    def path_d(self, segments):
        rnd = self.rnd
        prec = self.pick((3, 4, 5, 6))
        f = "%.*f,%.*f"
        parts = ["m", f % (prec, 300 * rnd(), prec, 200 * rnd())]
        last = "m"
        for _ in range(segments):
            r = rnd()
            if r < 0.55:
                cmd = "c"
                coords = " ".join(
                    f % (prec, 40 * rnd() - 20, prec, 40 * rnd() - 20) for _ in range(3)
                )
            elif r < 0.75:
                cmd = "l"
                coords = f % (prec, 30 * rnd() - 15, prec, 30 * rnd() - 15)
            elif r < 0.85:
                cmd = "s"
                coords = f % (prec, 20 * rnd() - 10, prec, 20 * rnd() - 10) + " " + f % (
                    prec, 20 * rnd() - 10, prec, 20 * rnd() - 10)
            elif r < 0.92:
                cmd = "h"
                coords = "%.*f" % (prec, 50 * rnd() - 25)
            else:
                cmd = "v"
                coords = "%.*f" % (prec, 50 * rnd() - 25)
            if cmd != last:
                parts.append(cmd)
                last = cmd
            parts.append(coords)
        if rnd() < 0.6:
            parts.append("z")
        return " ".join(parts)

    def shape_style(self):
        if self.gradients and self.chance(0.2):
            fill = "url(#%s)" % self.pick(self.gradients)
        elif self.chance(0.15):
            fill = "none"
        else:
            fill = self.color()
        items = [
            "fill:" + fill,
            "fill-opacity:" + self.num(0.2, 1, 2),
            "fill-rule:" + self.pick(("evenodd", "nonzero")),
            "stroke:" + self.color(),
            "stroke-width:" + self.num(0.1, 2.5, 6),
            "stroke-linecap:" + self.pick(("butt", "round", "square")),
            "stroke-linejoin:" + self.pick(("miter", "round", "bevel")),
            "stroke-miterlimit:4",
            "stroke-dasharray:none",
            "stroke-opacity:1",
        ]
        if self.chance(0.3):
            items.append("paint-order:markers fill stroke")
        if self.chance(0.2):
            items.append("filter:none;mix-blend-mode:normal")
        return ";".join(items)

    def label_attr(self, ind):
        """An inkscape:label attribute line, or nothing."""
        r = self.rnd()
        if r < 0.02:
            return '\n%sinkscape:label="foo"' % ind
        if r < 0.05:
            return '\n%sinkscape:label="%s"' % (ind, self.pick(OTHER_LABELS))
        return ""

    # --- elements, as text at a given indentation ----------------------------
    def path(self, depth):
        ind = "  " * depth
        a = ind + "   "
        if self.small:
            segs = self.int(4, 40)
        else:
            segs = self.int(10, 200) if self.chance(0.95) else self.int(200, 600)
        s = "%s<path\n%sstyle=\"%s\"\n%sd=\"%s\"\n%sid=\"%s\"" % (
            ind, a, self.shape_style(), a, self.path_d(segs), a, self.new_id("path"))
        s += self.label_attr(a)
        if self.chance(0.35):
            s += '\n%ssodipodi:nodetypes="%s"' % (a, "c" * self.int(4, 40))
        if self.chance(0.1):
            s += '\n%stransform="matrix(%s,%s,%s,%s,%s,%s)"' % (
                a, self.num(-1, 1, 6), self.num(-1, 1, 6), self.num(-1, 1, 6),
                self.num(-1, 1, 6), self.num(-50, 50), self.num(-50, 50))
        return s + " />\n"

    def rect(self, depth):
        ind = "  " * depth
        a = ind + "   "
        s = "%s<rect\n%sstyle=\"%s\"\n%sid=\"%s\"\n%swidth=\"%s\"\n%sheight=\"%s\"\n%sx=\"%s\"\n%sy=\"%s\"" % (
            ind, a, self.shape_style(), a, self.new_id("rect"), a, self.num(1, 100),
            a, self.num(1, 100), a, self.num(0, 200), a, self.num(0, 200))
        if self.chance(0.3):
            s += '\n%sry="%s"' % (a, self.num(0, 5))
        s += self.label_attr(a)
        return s + " />\n"

    def ellipse(self, depth):
        ind = "  " * depth
        a = ind + "   "
        s = "%s<ellipse\n%sstyle=\"%s\"\n%sid=\"%s\"\n%scx=\"%s\"\n%scy=\"%s\"\n%srx=\"%s\"\n%sry=\"%s\"" % (
            ind, a, self.shape_style(), a, self.new_id("ellipse"), a, self.num(0, 300),
            a, self.num(0, 200), a, self.num(1, 50), a, self.num(1, 50))
        s += self.label_attr(a)
        return s + " />\n"

    def use(self, depth):
        ind = "  " * depth
        a = ind + "   "
        target = self.ids.get("path", 0)
        if target == 0:
            return self.path(depth)
        s = '%s<use\n%sx="0"\n%sy="0"\n%sxlink:href="#path%d"\n%sid="%s"\n%stransform="translate(%s,%s)"' % (
            ind, a, a, a, self.int(1, target), a, self.new_id("use"), a,
            self.num(-30, 30), self.num(-30, 30))
        s += self.label_attr(a)
        return s + " />\n"

    def text(self, depth):
        ind = "  " * depth
        a = ind + "   "
        t = ind + "  "
        ta = t + "   "
        size = self.num(2, 12, 4)
        font = self.pick(FONTS)
        x, y = self.num(0, 280), self.num(10, 200)
        s = ("%s<text\n%sxml:space=\"preserve\"\n%sstyle=\"font-style:normal;font-weight:normal;"
             "font-size:%spx;line-height:1.25;font-family:%s;font-variant:normal;font-stretch:normal;"
             "text-align:start;text-anchor:start;fill:%s;stroke:none;stroke-width:0.264583\"\n"
             "%sx=\"%s\"\n%sy=\"%s\"\n%sid=\"%s\"") % (
            ind, a, a, size, font, self.color(), a, x, a, y, a, self.new_id("text"))
        s += self.label_attr(a)
        s += ">"
        lines = self.int(1, 4)
        for i in range(lines):
            s += '<tspan\n%ssodipodi:role="line"\n%sid="%s"\n%sx="%s"\n%sy="%s"' % (
                ta, ta, self.new_id("tspan"), ta, x, ta, "%.3f" % (float(y) + i * 1.25 * float(size)))
            if self.chance(0.3):
                s += '\n%sstyle="stroke-width:0.264583"' % ta
            s += ">" + self.pick(TEXTS) + "</tspan>"
        return s + "</text>\n"

    def group(self, depth, budget):
        ind = "  " * depth
        a = ind + "   "
        s = '%s<g\n%sid="%s"' % (ind, a, self.new_id("g"))
        if self.chance(0.6):
            s += '\n%stransform="translate(%s,%s)"' % (a, self.num(-40, 40), self.num(-40, 40))
        s += self.label_attr(a)
        s += ">\n"
        out = [s]
        for _ in range(self.int(2, 8)):
            out.append(self.element(depth + 1, budget - 1))
        out.append("%s</g>\n" % ind)
        return "".join(out)

    def element(self, depth, budget=3):
        r = self.rnd()
        if r < 0.70:
            return self.path(depth)
        if r < 0.78:
            return self.text(depth)
        if r < 0.84:
            return self.rect(depth)
        if r < 0.88:
            return self.ellipse(depth)
        if r < 0.91:
            return self.use(depth)
        if budget > 0 and not self.small:
            return self.group(depth, budget)
        return self.path(depth)

    # --- document parts --------------------------------------------------------
    def head(self, docname):
        return (
            '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
            "<!-- Created with Inkscape (http://www.inkscape.org/) -->\n"
            "\n"
            "<svg\n"
            '   width="297mm"\n'
            '   height="210mm"\n'
            '   viewBox="0 0 297 210"\n'
            '   version="1.1"\n'
            '   id="svg1"\n'
            '   inkscape:version="1.2.2 (b0a8486541, 2022-12-01)"\n'
            '   sodipodi:docname="%s"\n'
            '   xmlns:inkscape="%s"\n'
            '   xmlns:sodipodi="%s"\n'
            '   xmlns:xlink="%s"\n'
            '   xmlns="%s"\n'
            '   xmlns:svg="%s">\n'
            "  <sodipodi:namedview\n"
            '     id="namedview1"\n'
            '     pagecolor="#ffffff"\n'
            '     bordercolor="#666666"\n'
            '     borderopacity="1.0"\n'
            '     inkscape:showpageshadow="2"\n'
            '     inkscape:pageopacity="0.0"\n'
            '     inkscape:pagecheckerboard="0"\n'
            '     inkscape:deskcolor="#d1d1d1"\n'
            '     inkscape:document-units="mm"\n'
            '     showgrid="false"\n'
            '     inkscape:zoom="0.73086039"\n'
            '     inkscape:cx="396.79374"\n'
            '     inkscape:cy="561.25143"\n'
            '     inkscape:window-width="1920"\n'
            '     inkscape:window-height="1011"\n'
            '     inkscape:window-x="0"\n'
            '     inkscape:window-y="32"\n'
            '     inkscape:window-maximized="1"\n'
            '     inkscape:current-layer="layer1">\n'
            "    <inkscape:grid\n"
            '       type="xygrid"\n'
            '       id="grid1"\n'
            '       originx="0"\n'
            '       originy="0"\n'
            '       spacingy="1"\n'
            '       spacingx="1"\n'
            '       units="mm" />\n'
            "  </sodipodi:namedview>\n"
        ) % (docname, NS_INKSCAPE, NS_SODIPODI, NS_XLINK, NS_SVG, NS_SVG)

    def defs(self, count):
        out = ["  <defs\n     id=\"defs1\">\n"]
        for _ in range(count):
            gid = self.new_id("linearGradient")
            out.append('    <linearGradient\n       inkscape:collect="always"\n       id="%s">\n' % gid)
            for i in range(self.int(2, 4)):
                out.append(
                    '      <stop\n         style="stop-color:%s;stop-opacity:%s;"\n'
                    '         offset="%s"\n         id="%s" />\n'
                    % (self.color(), self.num(0, 1, 2), "%.2f" % (i / 3), self.new_id("stop")))
            out.append("    </linearGradient>\n")
            # A second gradient that points at the first, as Inkscape writes them.
            uid = self.new_id("linearGradient")
            out.append(
                '    <linearGradient\n       inkscape:collect="always"\n       xlink:href="#%s"\n'
                '       id="%s"\n       x1="%s"\n       y1="%s"\n       x2="%s"\n       y2="%s"\n'
                '       gradientUnits="userSpaceOnUse" />\n'
                % (gid, uid, self.num(0, 300), self.num(0, 200), self.num(0, 300), self.num(0, 200)))
            self.gradients.append(uid)
        out.append("  </defs>\n")
        return "".join(out)

    def style_block(self):
        return (
            "  <style\n"
            '     id="style1"\n'
            '     type="text/css"><![CDATA[\n'
            "    .frame { fill: none; stroke: #000000; stroke-width: 0.5 }\n"
            "    .label > tspan { font-family: 'DejaVu Sans', sans-serif; font-size: 4px }\n"
            "    /* a < b && c > d: CDATA keeps markup characters literal */\n"
            '    text[lang="ar"] { direction: rtl; unicode-bidi: embed }\n'
            "    .highlight::after { content: \"<&>\" }\n"
            "  ]]></style>\n"
        )

    def layer_open(self, n):
        label = "foo" if self.chance(0.01) else ("Layer %d" % n)
        s = '  <g\n     inkscape:label="%s"\n     inkscape:groupmode="layer"\n     id="layer%d"' % (label, n)
        if self.chance(0.2):
            s += '\n     style="display:inline"'
        return s + ">\n"


def drawing(gen, target_bytes, docname, per_layer, gradients):
    """Yield the document as UTF-8 chunks until about target_bytes are written."""
    closing = b"  </g>\n</svg>\n"
    size = 0
    for part in (gen.head(docname), gen.defs(gradients), gen.style_block()):
        b = part.encode("utf-8")
        size += len(b)
        yield b
    layer = 0
    foo_seen = False
    while True:
        layer += 1
        b = gen.layer_open(layer).encode("utf-8")
        size += len(b)
        yield b
        for _ in range(gen.int(*per_layer)):
            el = gen.element(2)
            if not foo_seen and 'inkscape:label="foo"' in el:
                foo_seen = True
            b = el.encode("utf-8")
            size += len(b)
            yield b
            if size + len(closing) >= target_bytes:
                break
        if size + len(closing) >= target_bytes:
            break
        yield b"  </g>\n"
        size += 7
    if not foo_seen:
        # Every drawing has at least one element to rename.
        el = '    <path\n       d="m 0,0 h 1 v 1 z"\n       id="pathfoo"\n       inkscape:label="foo" />\n'
        yield el.encode("utf-8")
    yield closing


def write_big(path, size_mb, seed):
    gen = Gen(seed)
    target = int(size_mb * MB)
    out = sys.stdout.buffer if path == "-" else open(path, "wb")
    try:
        buf = []
        n = 0
        for chunk in drawing(gen, target, "drawing.svg", (8, 50), 40):
            buf.append(chunk)
            n += len(chunk)
            if n > 1 << 20:
                out.write(b"".join(buf))
                buf, n = [], 0
        out.write(b"".join(buf))
    finally:
        if out is not sys.stdout.buffer:
            out.close()


def write_small(directory, count, seed):
    os.makedirs(directory, exist_ok=True)
    width = max(4, len(str(count - 1)))
    for i in range(count):
        gen = Gen(seed * 1000 + i, small=True)
        name = "small-%0*d.svg" % (width, i)
        target = gen.int(2000, 6000)
        data = b"".join(drawing(gen, target, name, (2, 6), 1))
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--size-mb", type=float, default=50.0, help="size of the drawing in MB (default 50)")
    p.add_argument("-o", "--output", default="drawing.svg", help="output file, '-' for stdout")
    p.add_argument("--small-files", type=int, metavar="N", nargs="?", const=500,
                   help="write N small files (default 500) into --dir instead")
    p.add_argument("--dir", default="small", help="directory for --small-files")
    p.add_argument("--seed", type=int, default=DEFAULT_SEED, help="random seed (default fixed)")
    args = p.parse_args()
    if args.small_files is not None:
        if args.small_files < 1:
            p.error("--small-files needs N >= 1")
        write_small(args.dir, args.small_files, args.seed)
    else:
        if args.size_mb <= 0:
            p.error("--size-mb must be positive")
        write_big(args.output, args.size_mb, args.seed)


if __name__ == "__main__":
    main()
