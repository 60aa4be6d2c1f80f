#!/usr/bin/env python3
"""Writes the font of the render tests: family "Svgfill Test Boxes", whose every letter and
digit is a solid box, so that text in it is unmistakable next to any system font.

Usage: make_test_font.py OUTPUT.ttf   (needs fontTools, Debian's python3-fonttools)
The output is committed (tests/render/fixtures/fonts); run this only to change it.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "Svgfill Test Boxes"
UNITS = 1000
ADVANCE = 600


def box_glyph(filled):
    pen = TTGlyphPen(None)
    if filled:
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((550, 700))
        pen.lineTo((550, 0))
        pen.closePath()
    return pen.glyph()


def main(output):
    characters = [chr(c) for c in range(0x30, 0x3A)] + [chr(c) for c in range(0x41, 0x5B)] + \
        [chr(c) for c in range(0x61, 0x7B)]
    names = [".notdef", "space"] + ["box%04X" % ord(c) for c in characters]
    fb = FontBuilder(UNITS, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space"}
    cmap.update({ord(c): "box%04X" % ord(c) for c in characters})
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": box_glyph(False), "space": box_glyph(False)}
    glyphs.update({"box%04X" % ord(c): box_glyph(True) for c in characters})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (ADVANCE, 50) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                       "copyright": "Made for svgfill's tests; MIT licence, as svgfill"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.setupHead(unitsPerEm=UNITS, created=0, modified=0)
    fb.save(output)


if __name__ == "__main__":
    main(sys.argv[1])
