#!/usr/bin/env python3
"""Checks with FontForge that a font made by make_font.py holds the traced glyphs.

    check_font.py TABLE EPS_DIR FONT.otf

For every glyph of the table the font must have a glyph of that name with a
non-empty outline whose bounding box is that of the traced EPS outline (the
exact box of its lines and curves, not the EPS's %%BoundingBox, which is the
bitmap's frame), scaled by make_font.py's factor, within one font unit on
each side. Prints one line per glyph; exits with 1 when any glyph fails.
"""

import os
import sys

import fontforge

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402

SCALE = glyph_table.SCALE
TOLERANCE = 1.0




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
    """The exact bounding box of the paths of an EPS glyph file."""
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


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    table, eps_dir, font_path = argv[1:]
    font = fontforge.open(font_path)
    names = glyph_table.read_names(table)
    failures = 0
    for name in names:
        expected = eps_outline_box(os.path.join(eps_dir, name + ".eps"))
        if name not in font:
            problem = "missing from the font"
        elif font[name].foreground.isEmpty():
            problem = "empty outline"
        elif expected is None:
            problem = "the EPS file has no paths"
        else:
            box = font[name].boundingBox()
            wanted = tuple(v * SCALE for v in expected)
            worst = max(abs(a - b) for a, b in zip(box, wanted))
            shown = " ".join("%.2f" % v for v in box)
            problem = None if worst <= TOLERANCE else (
                "box %s, expected %s" % (shown, " ".join("%.2f" % v for v in wanted)))
        if problem is None:
            print("%s: ok, box %s" % (name, shown))
        else:
            print("%s: FAILED: %s" % (name, problem))
            failures += 1
    print("%s: %d of %d glyphs match" % (font_path, len(names) - failures, len(names)))
    return 1 if failures or not names else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
