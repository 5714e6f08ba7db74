#!/usr/bin/env python3
"""Writes the music-font metadata of the font make_font.py built, with
FontForge's Python module.

    make_metadata.py TABLE ENGRAVING FONT.otf NAME_metadata.json

TABLE is the glyph table, ENGRAVING the font's settings (engraving defaults
in staff spaces, see glyph_table.py). Everything else comes from the font
itself, as notation programs will find it: fontName (its family),
fontVersion (its version, the programs'), glyphBBoxes (each glyph's bBoxNE
and bBoxSW in staff spaces, the exact box of its outline, a staff space a
quarter of the em), glyphsWithAnchors (stemUpSE and stemDownNW of every
notehead that takes a stem, see stem_anchors) and optionalGlyphs (the code
points of the glyphs in the range left for glyphs without a standard name).
Keys are sorted and the numbers rounded, so the same font always gives the
same bytes.
"""

import json
import os
import sys

# The modules of the workflow lie beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import curves  # noqa: E402
import glyph_table  # noqa: E402

# Staff spaces to a thousandth: a quarter of a font unit.
DIGITS = 3


def outline(glyph):
    """A FontForge glyph's outline as closed paths of segments (lines and
    cubic curves, see curves.py), in font units."""
    paths = []
    for contour in glyph.foreground:
        points = [((p.x, p.y), p.on_curve) for p in contour]
        while points and not points[0][1]:
            points = points[1:] + points[:1]
        segments = []
        count = len(points)
        i = 0
        while i < count:
            start = points[i][0]
            if points[(i + 1) % count][1]:
                segments.append((start, points[(i + 1) % count][0]))
                i += 1
            else:
                segments.append((start,) + tuple(points[(i + k) % count][0] for k in (1, 2, 3)))
                i += 3
        if segments:
            paths.append(segments)
    return paths


def winding(polygons, x, y):
    """The winding number of closed polygons about (X, Y): the ink is where it
    is not 0."""
    total = 0
    for points in polygons:
        for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
            if (ya <= y) != (yb <= y):
                crossing = xa + (y - ya) * (xb - xa) / (yb - ya)
                if crossing > x:
                    total += 1 if yb > ya else -1
    return total


def takes_stem(name):
    """Noteheads but the whole and double whole ones take stems."""
    return name.startswith("notehead") and "Whole" not in name


def extreme_point(paths, sign):
    """The point of the outline farthest right (SIGN 1) or left (-1); on a
    vertical edge there, its middle."""
    points = [p for path in paths for segment in path for p in curves.extremes(segment, 0)]
    best = max(sign * p[0] for p in points)
    ys = [p[1] for p in points if sign * p[0] >= best - 1e-6]
    return (sign * best, (min(ys) + max(ys)) / 2)


def stem_anchors(paths, stem_thickness, what):
    """stemUpSE and stemDownNW in the outline's units: the stem's outer edge
    on the notehead's outer extreme, right when up and left when down, and
    its end at the height where the outline reaches that extreme. There the
    stem meets the outline at its corner, covers the head's edge above (up)
    or below (down) it, and leaves no notch or corner outside the head. The
    stem's inner corner, a stem thickness in, must lie in the ink."""
    polygons = [curves.flattened(path) for path in paths]
    anchors = {}
    for key, sign in (("stemUpSE", 1), ("stemDownNW", -1)):
        x, y = extreme_point(paths, sign)
        if winding(polygons, x - sign * stem_thickness, y) == 0:
            space = glyph_table.UNITS_PER_SPACE
            raise glyph_table.TableError("%s: a stem of %g staff spaces at (%.3f, %.3f) would not "
                                         "join the notehead"
                                         % (what, stem_thickness / space, x / space, y / space))
        anchors[key] = (x, y)
    return anchors


def staff_spaces(units):
    # + 0.0 turns a rounded -0.0 into 0.0.
    return round(units / glyph_table.UNITS_PER_SPACE, DIGITS) + 0.0


def version_value(version):
    """A plain decimal version as a number, as the metadata usually has it;
    anything else as text."""
    parts = version.split(".")
    if len(parts) <= 2 and all(part.isdigit() for part in parts):
        return float(version)
    return version


def metadata(table, engraving, font):
    defaults = glyph_table.read_engraving_defaults(engraving)
    boxes = {}
    anchors = {}
    optional = {}
    for glyph in glyph_table.read_table(table):
        where = "%s:%d: %s" % (table, glyph.line, glyph.name)
        if glyph.name not in font or font[glyph.name].foreground.isEmpty():
            raise glyph_table.TableError("%s: not in the font, or empty" % where)
        found = font[glyph.name]
        x1, y1, x2, y2 = (staff_spaces(v) for v in found.boundingBox())
        boxes[glyph.name] = {"bBoxNE": [x2, y2], "bBoxSW": [x1, y1]}
        if takes_stem(glyph.name):
            thickness = defaults["stemThickness"] * glyph_table.UNITS_PER_SPACE
            points = stem_anchors(outline(found), thickness, where)
            anchors[glyph.name] = {key: [staff_spaces(v) for v in point] for key, point in points.items()}
        if (glyph_table.FIRST_PRIVATE_CODE_POINT <= glyph.code_point
                <= glyph_table.LAST_PRIVATE_CODE_POINT):
            optional[glyph.name] = {"codepoint": glyph_table.code_point_text(glyph.code_point)}
    return {
        "engravingDefaults": defaults,
        "fontName": font.familyname,
        "fontVersion": version_value(font.version),
        "glyphBBoxes": boxes,
        "glyphsWithAnchors": anchors,
        "optionalGlyphs": optional,
    }


def main(argv):
    import fontforge  # noqa: E402 (only where FontForge runs the script)
    import glyph_step  # noqa: E402

    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    table, engraving, font_path, out = argv[1:]
    try:
        data = metadata(table, engraving, fontforge.open(font_path))
    except (glyph_table.TableError, OSError, ValueError) as error:
        sys.stderr.write("make_metadata.py: %s\n" % error)
        return 1
    glyph_step.write_whole(out, (json.dumps(data, indent=2, sort_keys=True) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
