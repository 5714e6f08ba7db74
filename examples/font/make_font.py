#!/usr/bin/env python3
"""Builds an OpenType font from the traced EPS glyphs with FontForge's Python module.

    make_font.py TABLE EPS_DIR UNITS VERSION_LINE FONT.otf

TABLE is the glyph table (see glyph_table.py); EPS_DIR holds NAME.eps for
every name, as inktrace wrote it; UNITS is the file in which glyph_step.py
noted inktrace's units per staff height; VERSION_LINE is what `inktrace -v`
prints (the font takes the programs' version).

The font follows the usual convention of music fonts, one em = one staff
height, with an em of 1000 units, so every outline is scaled by 1000 / the
units about its origin. The origin stays the centre given to inktrace; the
advance width is the right edge of the outline. Each glyph carries the
table's name and sits at the code point the table gives it. A glyph that
reaches farther from its origin than the font's coordinates hold is refused
with its line in the table.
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
    if len(argv) != 6:
        sys.exit(__doc__)
    table, eps_dir, units, version_line, font_path = argv[1:]
    try:
        glyphs = glyph_table.read_table(table)
        version = glyph_table.read_version(version_line)
        scale = EM / glyph_table.read_units(units)
    except glyph_table.TableError as error:
        sys.exit("make_font.py: %s" % error)
    font = fontforge.font()
    font.em = EM
    font.ascent = 800
    font.descent = 200
    font.encoding = "UnicodeFull"
    font.fontname = glyph_table.FONT_NAME
    font.familyname = glyph_table.FONT_FAMILY
    font.fullname = glyph_table.FONT_FAMILY + " Regular"
    font.version = version
    # An explicit, empty .notdef: the one FontForge adds on its own is wider
    # than the advance maximum it writes.
    font.createChar(-1, ".notdef").width = EM // 4
    for entry in glyphs:
        glyph = font.createChar(entry.code_point, entry.name)
        glyph.importOutlines(os.path.join(eps_dir, entry.name + ".eps"))
        glyph.foreground = without_repeated_start(glyph.foreground)
        glyph.transform(psMat.scale(scale))
        glyph.correctDirection()
        if glyph.foreground.isEmpty():
            sys.exit("%s: the outline is empty" % entry.name)
        reach = max(abs(v) for v in glyph.boundingBox())
        if reach > glyph_table.FONT_REACH * EM:
            sys.exit("%s:%d: %s reaches %.0f font units from its origin, %g staff heights; the "
                     "font holds %g" % (table, entry.line, entry.name, reach, reach / EM,
                                        glyph_table.FONT_REACH))
        glyph.width = max(0, math.ceil(glyph.boundingBox()[2]))
    font.generate(font_path)
    print("%s: %d glyphs" % (font_path, len(glyphs)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
