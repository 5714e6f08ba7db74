#!/usr/bin/env python3
"""Writes the music-font metadata of the font made from the traced EPS glyphs.

    make_metadata.py TABLE EPS_DIR VERSION_LINE > NAME_metadata.json

TABLE is the glyph table, EPS_DIR holds NAME.eps for every glyph as inktrace
wrote it, VERSION_LINE is what `inktrace -v` prints (the font takes the
programs' version). The file holds fontName, fontVersion, glyphBBoxes (each
glyph's bBoxNE and bBoxSW in staff spaces: the exact box of the traced lines
and curves in the EPS units, of which a staff space has a quarter of the
units per staff height) and optionalGlyphs (the code points of the glyphs in
the range left for glyphs without a standard name). Keys are sorted and the
numbers rounded, so the same outlines always give the same bytes.
"""

import json
import os
import sys

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402

# Staff spaces to a thousandth: a quarter of a font unit.
DIGITS = 3


def cubic_extremes(a, b, c, d):
    """The values of one coordinate of a cubic Bézier curve at t = 0, 1 and
    where its derivative vanishes inside (0, 1)."""
    values = [a, d]
    qa = d - 3 * c + 3 * b - a
    qb = 2 * (c - 2 * b + a)
    qc = b - a
    roots = []
    if abs(qa) < 1e-12:
        if abs(qb) > 1e-12:
            roots.append(-qc / qb)
    else:
        discriminant = qb * qb - 4 * qa * qc
        if discriminant >= 0:
            root = discriminant ** 0.5
            roots += [(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)]
    for t in roots:
        if 0 < t < 1:
            s = 1 - t
            values.append(s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d)
    return values


def eps_outline_box(path):
    """The exact bounding box of the paths of an EPS glyph file (not its
    %%BoundingBox, which is the bitmap's frame), or None without paths."""
    xs, ys = [], []
    current = None
    with open(path, encoding="ascii") as eps:
        for line in eps:
            words = line.split()
            if not words or words[0].startswith("%"):
                continue
            operator, numbers = words[-1], [float(w) for w in words[:-1]]
            if operator in ("moveto", "lineto"):
                current = (numbers[0], numbers[1])
                xs.append(current[0])
                ys.append(current[1])
            elif operator == "curveto":
                x1, y1, x2, y2, x3, y3 = numbers
                xs += cubic_extremes(current[0], x1, x2, x3)
                ys += cubic_extremes(current[1], y1, y2, y3)
                current = (x3, y3)
            elif operator in ("fill", "stroke"):
                break
    if not xs:
        return None
    return (min(xs), min(ys), max(xs), max(ys))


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


def metadata(table, eps_dir, version_line):
    per_space = glyph_table.units_per_staff_space()
    boxes = {}
    optional = {}
    for glyph in glyph_table.read_table(table):
        path = os.path.join(eps_dir, glyph.name + ".eps")
        box = eps_outline_box(path)
        if box is None:
            raise glyph_table.TableError("%s: no paths" % path)
        x1, y1, x2, y2 = (staff_spaces(v, per_space) for v in box)
        boxes[glyph.name] = {"bBoxNE": [x2, y2], "bBoxSW": [x1, y1]}
        if (glyph_table.FIRST_PRIVATE_CODE_POINT <= glyph.code_point
                <= glyph_table.LAST_PRIVATE_CODE_POINT):
            optional[glyph.name] = {"codepoint": glyph_table.code_point_text(glyph.code_point)}
    return {
        "fontName": glyph_table.FONT_FAMILY,
        "fontVersion": version_value(glyph_table.read_version(version_line)),
        "glyphBBoxes": boxes,
        "optionalGlyphs": optional,
    }


def main(argv):
    if len(argv) != 4:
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
