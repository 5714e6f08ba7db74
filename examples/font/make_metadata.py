#!/usr/bin/env python3
"""Writes the music-font metadata of the font made from the traced EPS glyphs.

    make_metadata.py TABLE ENGRAVING EPS_DIR VERSION_LINE > NAME_metadata.json

TABLE is the glyph table, ENGRAVING the font's settings (engraving defaults
in staff spaces, see glyph_table.py), EPS_DIR holds NAME.eps for every glyph
as inktrace wrote it, VERSION_LINE is what `inktrace -v` prints (the font
takes the programs' version). The file holds fontName, fontVersion,
engravingDefaults (those of ENGRAVING), glyphBBoxes (each glyph's bBoxNE and
bBoxSW in staff spaces: the exact box of the traced lines and curves in the
EPS units, of which a staff space has a quarter of the units per staff
height), glyphsWithAnchors (stemUpSE and stemDownNW of every notehead that
takes a stem, see stem_anchors) and optionalGlyphs (the code points of the
glyphs in the range left for glyphs without a standard name). Keys are
sorted and the numbers rounded, so the same outlines always give the same
bytes.
"""

import json
import os
import sys

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402

# Staff spaces to a thousandth: a quarter of a font unit.
DIGITS = 3


def cubic_point(a, b, c, d, t):
    s = 1 - t
    return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d


def eps_paths(path):
    """The paths of an EPS glyph file as lists of segments ((x0, y0), then
    either the end point or the three points of a cubic curve)."""
    paths = []
    current = None
    with open(path, encoding="ascii") as eps:
        for line in eps:
            words = line.split()
            if not words or words[0].startswith("%"):
                continue
            operator, numbers = words[-1], [float(w) for w in words[:-1]]
            if operator == "moveto":
                current = (numbers[0], numbers[1])
                paths.append([])
            elif operator == "lineto":
                paths[-1].append((current, (numbers[0], numbers[1])))
                current = (numbers[0], numbers[1])
            elif operator == "curveto":
                points = ((numbers[0], numbers[1]), (numbers[2], numbers[3]), (numbers[4], numbers[5]))
                paths[-1].append((current,) + points)
                current = points[2]
            elif operator in ("fill", "stroke"):
                break
    return paths


def segment_extremes(segment, axis):
    """The points of SEGMENT where its coordinate AXIS (0 = x, 1 = y) is
    extreme: its ends, and inside a curve where that coordinate turns."""
    if len(segment) == 2:
        return list(segment)
    values = [p[axis] for p in segment]
    ts = [0.0, 1.0]
    qa = values[3] - 3 * values[2] + 3 * values[1] - values[0]
    qb = 2 * (values[2] - 2 * values[1] + values[0])
    qc = values[1] - values[0]
    if abs(qa) < 1e-12:
        if abs(qb) > 1e-12:
            ts.append(-qc / qb)
    else:
        discriminant = qb * qb - 4 * qa * qc
        if discriminant >= 0:
            root = discriminant ** 0.5
            ts += [(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)]
    return [(cubic_point(*(p[0] for p in segment), t), cubic_point(*(p[1] for p in segment), t))
            for t in ts if 0 <= t <= 1]


def eps_outline_box(path):
    """The exact bounding box of the paths of an EPS glyph file (not its
    %%BoundingBox, which is the bitmap's frame), or None without paths."""
    points = [p for contour in eps_paths(path) for segment in contour
              for axis in (0, 1) for p in segment_extremes(segment, axis)]
    if not points:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))


def flattened(paths, steps=64):
    """The paths as closed polygons, each curve cut into STEPS lines."""
    polygons = []
    for contour in paths:
        points = []
        for segment in contour:
            if len(segment) == 2:
                points.append(segment[1])
            else:
                points += [(cubic_point(*(p[0] for p in segment), i / steps),
                            cubic_point(*(p[1] for p in segment), i / steps))
                           for i in range(1, steps + 1)]
        polygons.append(points)
    return polygons


def winding(polygons, x, y):
    """The winding number of the paths about (X, Y): the ink is where it is
    not 0."""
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
    points = [p for contour in paths for segment in contour for p in segment_extremes(segment, 0)]
    best = max(sign * p[0] for p in points)
    ys = [p[1] for p in points if sign * p[0] >= best - 1e-6]
    return (sign * best, (min(ys) + max(ys)) / 2)


def stem_anchors(path, stem_thickness):
    """stemUpSE and stemDownNW in outline units: the stem's outer edge on the
    notehead's outer extreme, right when up and left when down, and its end
    at the height where the outline reaches that extreme. There the stem
    meets the outline at its corner, covers the head's edge above (up) or
    below (down) it, and leaves no notch or corner outside the head. The
    stem's inner corner, a stem thickness in, must lie in the ink."""
    paths = eps_paths(path)
    polygons = flattened(paths)
    anchors = {}
    for key, sign in (("stemUpSE", 1), ("stemDownNW", -1)):
        x, y = extreme_point(paths, sign)
        if winding(polygons, x - sign * stem_thickness, y) == 0:
            raise glyph_table.TableError("%s: a stem of %s units at (%.1f, %.1f) would not join "
                                         "the notehead" % (path, stem_thickness, x, y))
        anchors[key] = (x, y)
    return anchors


def staff_spaces(units, per_space):
    # + 0.0 turns a rounded -0.0 into 0.0.
    return round(units / per_space, DIGITS) + 0.0


def version_value(version):
    """A plain decimal version as a number, as the metadata usually has it;
    anything else as text."""
    parts = version.split(".")
    if len(parts) <= 2 and all(part.isdigit() for part in parts):
        return float(version)
    return version


def metadata(table, engraving, eps_dir, version_line):
    per_space = glyph_table.units_per_staff_space()
    defaults = glyph_table.read_engraving_defaults(engraving)
    boxes = {}
    anchors = {}
    optional = {}
    for glyph in glyph_table.read_table(table):
        path = os.path.join(eps_dir, glyph.name + ".eps")
        box = eps_outline_box(path)
        if box is None:
            raise glyph_table.TableError("%s: no paths" % path)
        x1, y1, x2, y2 = (staff_spaces(v, per_space) for v in box)
        boxes[glyph.name] = {"bBoxNE": [x2, y2], "bBoxSW": [x1, y1]}
        if takes_stem(glyph.name):
            found = stem_anchors(path, defaults["stemThickness"] * per_space)
            anchors[glyph.name] = {key: [staff_spaces(v, per_space) for v in point]
                                   for key, point in found.items()}
        if (glyph_table.FIRST_PRIVATE_CODE_POINT <= glyph.code_point
                <= glyph_table.LAST_PRIVATE_CODE_POINT):
            optional[glyph.name] = {"codepoint": glyph_table.code_point_text(glyph.code_point)}
    return {
        "engravingDefaults": defaults,
        "fontName": glyph_table.FONT_FAMILY,
        "fontVersion": version_value(glyph_table.read_version(version_line)),
        "glyphBBoxes": boxes,
        "glyphsWithAnchors": anchors,
        "optionalGlyphs": optional,
    }


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    try:
        data = metadata(*argv[1:])
    except (glyph_table.TableError, OSError, ValueError) as error:
        sys.stderr.write("make_metadata.py: %s\n" % error)
        return 1
    sys.stdout.write(json.dumps(data, indent=2, sort_keys=True) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
