#!/usr/bin/env python3
"""Checks with FontForge a font made by make_font.py against the table and
the metadata that make_metadata.py wrote from the traced outlines.

    check_font.py TABLE METADATA.json FONT.otf

For every glyph of the table the font must have a glyph of that name at the
table's code point, and only that one there, with a non-empty outline whose
bounding box is the metadata's box (staff spaces, scaled to font units: a
quarter of the em per space) within one font unit on each side. The metadata
must name the font and its version and hold a box for every glyph and no
other. Prints one line per glyph with its code point and its box in staff
spaces; exits with 1 when anything fails.
"""

import json
import os
import sys

import fontforge

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402
import make_metadata  # noqa: E402

TOLERANCE = 1.0
UNITS_PER_SPACE = glyph_table.EM / 4


def point_text(point):
    return "(%.3f, %.3f)" % tuple(point)


def glyph_problem(font, glyph, boxes):
    """What is wrong with GLYPH in the font, or None."""
    if glyph.name not in font:
        return "missing from the font"
    found = font[glyph.name]
    if found.unicode != glyph.code_point:
        return "at %s in the font" % (
            "no code point" if found.unicode < 0 else glyph_table.code_point_text(found.unicode))
    if glyph.code_point in font and font[glyph.code_point].glyphname != glyph.name:
        return "%s is %s in the font" % (glyph_table.code_point_text(glyph.code_point),
                                         font[glyph.code_point].glyphname)
    if found.foreground.isEmpty():
        return "empty outline"
    if glyph.name not in boxes:
        return "no box in the metadata"
    south_west, north_east = boxes[glyph.name]["bBoxSW"], boxes[glyph.name]["bBoxNE"]
    wanted = [v * UNITS_PER_SPACE for v in south_west + north_east]
    box = found.boundingBox()
    if max(abs(a - b) for a, b in zip(box, wanted)) > TOLERANCE:
        return "font box %s, the metadata's %s (font units)" % (
            " ".join("%.2f" % v for v in box), " ".join("%.2f" % v for v in wanted))
    return None


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    table, metadata_path, font_path = argv[1:]
    try:
        glyphs = glyph_table.read_table(table)
    except glyph_table.TableError as error:
        sys.exit("check_font.py: %s" % error)
    with open(metadata_path, encoding="utf-8") as file:
        metadata = json.load(file)
    font = fontforge.open(font_path)
    failures = 0
    problems = []
    boxes = metadata.get("glyphBBoxes", {})
    for glyph in glyphs:
        where = "%s %s" % (glyph.name, glyph_table.code_point_text(glyph.code_point))
        problem = glyph_problem(font, glyph, boxes)
        if problem is None:
            box = boxes[glyph.name]
            print("%s: ok, bBoxSW %s bBoxNE %s" % (where, point_text(box["bBoxSW"]),
                                                    point_text(box["bBoxNE"])))
        else:
            print("%s: FAILED: %s" % (where, problem))
            failures += 1
    extra = sorted(set(boxes) - {glyph.name for glyph in glyphs})
    if extra:
        problems.append("boxes of glyphs the table lacks: %s" % " ".join(extra))
    if metadata.get("fontName") != font.familyname:
        problems.append("fontName %r, the font's family %r" % (metadata.get("fontName"),
                                                               font.familyname))
    if metadata.get("fontVersion") != make_metadata.version_value(font.version):
        problems.append("fontVersion %r, the font's version %r" % (metadata.get("fontVersion"),
                                                                    font.version))
    for problem in problems:
        print("%s: FAILED: %s" % (metadata_path, problem))
    print("%s: %d of %d glyphs match" % (font_path, len(glyphs) - failures, len(glyphs)))
    return 1 if failures or problems or not glyphs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
