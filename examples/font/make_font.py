#!/usr/bin/env python3
"""Builds an OpenType font from the traced EPS glyphs with FontForge's Python module.

    make_font.py TABLE EPS_DIR FONT.otf

TABLE is the glyph table (name, staff height, centre x, centre y; tab separated,
one header line); EPS_DIR holds NAME.eps for every name, as inktrace wrote it.

Units: inktrace writes 400 units per staff height. The font follows the usual
convention of music fonts, one em = one staff height, with an em of 1000
units, so every outline is scaled by 1000 / 400 = 2.5 about its origin. The
origin stays the centre given to inktrace; the advance width is the right edge
of the outline. Glyphs are encoded from U+E000 (Private Use Area) in table
order and carry the table's names.
"""

import math
import os
import sys

import fontforge

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402
import psMat

EM = glyph_table.EM
SCALE = glyph_table.SCALE
FIRST_CODE_POINT = 0xE000




def without_repeated_start(layer):
    """inktrace closes every path by ending its last segment on the start point;
    FontForge keeps that point twice, which would leave a zero-length segment."""
    result = fontforge.layer()
    for contour in layer:
        if len(contour) > 1 and contour.closed:
            first, last = contour[0], contour[-1]
            if last.on_curve and first.on_curve and (last.x, last.y) == (first.x, first.y):
                points = [contour[i] for i in range(len(contour) - 1)]
                contour = fontforge.contour()
                for point in points:
                    contour += point
                contour.closed = True
        result += contour
    return result


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    table, eps_dir, font_path = argv[1:]
    font = fontforge.font()
    font.em = EM
    font.ascent = 800
    font.descent = 200
    font.encoding = "UnicodeFull"
    font.fontname = "InkGlyphs-Regular"
    font.familyname = "Ink Glyphs"
    font.fullname = "Ink Glyphs Regular"
    # An explicit, empty .notdef: the one FontForge adds on its own is wider
    # than the advance maximum it writes.
    font.createChar(-1, ".notdef").width = EM // 4
    names = glyph_table.read_names(table)
    for index, name in enumerate(names):
        glyph = font.createChar(FIRST_CODE_POINT + index, name)
        glyph.importOutlines(os.path.join(eps_dir, name + ".eps"))
        glyph.foreground = without_repeated_start(glyph.foreground)
        glyph.transform(psMat.scale(SCALE))
        glyph.correctDirection()
        if glyph.foreground.isEmpty():
            sys.exit("%s: the outline is empty" % name)
        glyph.width = max(0, math.ceil(glyph.boundingBox()[2]))
    font.generate(font_path)
    print("%s: %d glyphs" % (font_path, len(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
