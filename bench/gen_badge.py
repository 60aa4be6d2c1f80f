#!/usr/bin/env python3
"""Write a deterministic Inkscape badge template and the CSV rows that fill it, for the merge
benchmark.

  gen_badge.py [--rows 10000] [--size-kb 100] [--dir DIR]

writes DIR/badge.svg (an A6 badge of about --size-kb kilobytes, 1 KB = 1000 bytes, as Inkscape
saves one: a named view, gradients, a layer of decorative paths and a pattern of small
rectangles, a photo frame with an image labelled "photo", and texts labelled "name", "title"
and "company", each in a tspan) and DIR/badge.csv (a header naming the three texts and the
photo's xlink:href, then --rows rows of names with commas, quotes and non-ASCII letters, so
that quoting is exercised).

The output depends only on the arguments and --seed: the same bytes on every machine (only
random.Random.random() is used, whose sequence for an integer seed is fixed). Python 3 standard
library only.
"""

import argparse
import os
import random

DEFAULT_SEED = 20261220

HEAD = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with Inkscape (http://www.inkscape.org/) -->

<svg
   width="105mm"
   height="148mm"
   viewBox="0 0 105 148"
   version="1.1"
   id="svg1"
   inkscape:version="1.2.2 (b0a8486541, 2022-12-01)"
   sodipodi:docname="badge.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview
     id="namedview1"
     pagecolor="#ffffff"
     bordercolor="#000000"
     borderopacity="0.25"
     inkscape:showpageshadow="2"
     inkscape:pageopacity="0.0"
     inkscape:pagecheckerboard="0"
     inkscape:deskcolor="#d1d1d1"
     inkscape:document-units="mm"
     inkscape:zoom="1.4"
     inkscape:cx="198.2"
     inkscape:cy="279.6"
     inkscape:window-width="1920"
     inkscape:window-height="1011"
     inkscape:window-x="0"
     inkscape:window-y="32"
     inkscape:window-maximized="1"
     inkscape:current-layer="layer1" />
"""

FIRST = ["Ada", "Grace", "Alan", "Edsger", "Barbara", "Donald", "Frances", "Ken", "Margaret",
         "Dennis", "Radia", "Niklaus", "Hedy", "Tim", "Karen", "Linus", "Jérôme", "Zoë", "Søren",
         "Łukasz", "Ñusta", "Çağla", "Björn", "Anaïs", "Dmitrij", "Yuki", "Mei", "Olúwásẹ́un"]
LAST = ["Lovelace", "Hopper", "Turing", "Dijkstra", "Liskov", "Knuth", "Allen", "Thompson",
        "Hamilton", "Ritchie", "Perlman", "Wirth", "Lamarr", "Berners-Lee", "Spärck Jones",
        "Torvalds", "Müller", "O'Brien", "García Márquez", "Nakamura", "Ngứ", "Ødegård"]
TITLES = ["Engineer", "Chief Engineer", "Speaker", "Volunteer", "Organiser", "Guest",
          "Research Fellow", "Head of R&D", "Sales, Europe", "\"Special\" Guest", "Student",
          "Keynote <Speaker>", "Staff"]
COMPANIES = ["Analytical Engines Ltd", "Compilers & Co", "Bletchley Park", "Mathematisch Centrum",
             "MIT", "Stanford", "Bell Labs", "ETH Zürich", "CERN", "Société Générale d'Édition",
             "Kabushiki-gaisha Nihon", "Northwind, Inc.", "Acme"]


def number(rng, low, high):
    return "%.3f" % (low + (high - low) * rng.random())


def path_data(rng, points):
    d = ["m %s,%s" % (number(rng, 0, 105), number(rng, 0, 148))]
    for _ in range(points):
        d.append("c %s,%s %s,%s %s,%s" % tuple(number(rng, -8, 8) for _ in range(6)))
    return " ".join(d) + " z"


def template(rng, size):
    parts = [HEAD]
    parts.append("""  <defs
     id="defs1">
    <linearGradient
       inkscape:collect="always"
       id="linearGradient1">
      <stop
         style="stop-color:#1b3a6b;stop-opacity:1;"
         offset="0"
         id="stop1" />
      <stop
         style="stop-color:#3d7cc9;stop-opacity:1;"
         offset="1"
         id="stop2" />
    </linearGradient>
    <linearGradient
       inkscape:collect="always"
       xlink:href="#linearGradient1"
       id="linearGradient2"
       x1="0"
       y1="0"
       x2="105"
       y2="40"
       gradientUnits="userSpaceOnUse" />
    <clipPath
       clipPathUnits="userSpaceOnUse"
       id="clipPath1">
      <circle
         style="fill:#ffffff"
         id="circle1"
         cx="52.5"
         cy="62"
         r="22" />
    </clipPath>
  </defs>
""")
    parts.append("""  <g
     inkscape:label="Background"
     inkscape:groupmode="layer"
     id="layer0"
     sodipodi:insensitive="true">
    <rect
       style="fill:url(#linearGradient2);stroke:none"
       id="rect0"
       width="105"
       height="40"
       x="0"
       y="0" />
""")
    tail = """  </g>
  <g
     inkscape:label="Layer 1"
     inkscape:groupmode="layer"
     id="layer1">
    <image
       width="44"
       height="44"
       preserveAspectRatio="xMidYMid slice"
       xlink:href="photos/placeholder.png"
       id="image1"
       x="30.5"
       y="40"
       clip-path="url(#clipPath1)"
       inkscape:label="photo" />
    <text
       xml:space="preserve"
       style="font-weight:bold;font-size:7.05556px;font-family:'DejaVu Sans';text-align:center;text-anchor:middle;fill:#1b3a6b"
       x="52.5"
       y="98"
       id="text1"
       inkscape:label="name"><tspan
         sodipodi:role="line"
         id="tspan1"
         style="stroke-width:0.264583"
         x="52.5"
         y="98">Firstname Lastname</tspan></text>
    <text
       xml:space="preserve"
       style="font-size:4.93889px;font-family:'DejaVu Sans';text-align:center;text-anchor:middle;fill:#333333"
       x="52.5"
       y="108"
       id="text2"
       inkscape:label="title"><tspan
         sodipodi:role="line"
         id="tspan2"
         x="52.5"
         y="108">Title</tspan></text>
    <text
       xml:space="preserve"
       style="font-size:4.23333px;font-family:'DejaVu Sans';text-align:center;text-anchor:middle;fill:#3d7cc9"
       x="52.5"
       y="116"
       id="text3"
       inkscape:label="company"><tspan
         sodipodi:role="line"
         id="tspan3"
         x="52.5"
         y="116">Company</tspan></text>
  </g>
</svg>
"""
    # Decorative paths and a dotted pattern until the drawing has its size.
    n = 0
    while sum(len(p) for p in parts) + len(tail) < size - 600:
        n += 1
        if n % 3:
            parts.append("""    <path
       style="fill:none;stroke:#%06x;stroke-width:0.%d;stroke-opacity:0.%d"
       d="%s"
       id="path%d"
       inkscape:connector-curvature="0" />
""" % (int(rng.random() * 0xFFFFFF), 1 + int(rng.random() * 8), 2 + int(rng.random() * 7),
                path_data(rng, 6 + int(rng.random() * 10)), n))
        else:
            parts.append("""    <rect
       style="fill:#ffffff;fill-opacity:0.%d;stroke:none"
       id="rect%d"
       width="%s"
       height="%s"
       x="%s"
       y="%s"
       ry="0.3" />
""" % (1 + int(rng.random() * 5), n, number(rng, 0.5, 2), number(rng, 0.5, 2),
                number(rng, 0, 104), number(rng, 0, 39)))
    parts.append(tail)
    return "".join(parts)


def csv_cell(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def rows(rng, count):
    lines = ["name,title,company,photo@xlink:href"]
    for i in range(1, count + 1):
        first = FIRST[int(rng.random() * len(FIRST))]
        last = LAST[int(rng.random() * len(LAST))]
        # Every seventh name is written "Last, First", which needs quotes.
        name = "%s, %s" % (last, first) if i % 7 == 0 else "%s %s" % (first, last)
        title = TITLES[int(rng.random() * len(TITLES))]
        company = COMPANIES[int(rng.random() * len(COMPANIES))]
        photo = "photos/%05d.jpg" % i
        lines.append(",".join(csv_cell(c) for c in (name, title, company, photo)))
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--size-kb", type=int, default=100)
    parser.add_argument("--dir", default=".")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    with open(os.path.join(args.dir, "badge.svg"), "w", encoding="utf-8", newline="") as f:
        f.write(template(rng, args.size_kb * 1000))
    with open(os.path.join(args.dir, "badge.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(rows(rng, args.rows))


if __name__ == "__main__":
    main()
