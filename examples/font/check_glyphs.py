#!/usr/bin/env python3
"""Checks the glyphs' bitmaps, outlines and metadata boxes against each other
and against the sizes of common engraving practice.

    check_glyphs.py TABLE METADATA.json SIZES PREVIEWS BITMAP ...

TABLE is the glyph table, METADATA the font's metadata (make_metadata.py),
SIZES the expected sizes (see read_sizes; '-' for none), PREVIEWS the folder
of inkrender's pictures of the traced outlines at the table's staff heights
(NAME.pgm, with NAME.origin, where glyph_step.py found the origin in it),
and the BITMAPs those that were traced, one per glyph in table order.

- Edges: a glyph whose ink touches its bitmap's edge has lost what lay
  beyond it, and its outline has a straight side there.
- Boxes: each glyph's box in the metadata (read from the font) must hold the
  ink of its preview, each side within a pixel of the preview and a font
  unit: so the font's outline is the one inktrace traced, at its place and
  its scale.
- Sizes: the width and height of a glyph's box in staff spaces may be at
  most SIZE_TOLERANCE off the expected ones; glyphs the sizes do not name
  are not compared.

Prints one line per glyph and check, and exits with 1 when any fails. Only
the standard library is used.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402
import netpbm  # noqa: E402

SIZE_TOLERANCE = 0.15


def read_sizes(path):
    """The expected sizes: name, width and height in staff spaces, tab
    separated, one header line."""
    sizes = {}
    for number, fields in glyph_table.read_rows(path):
        where = "%s:%d" % (path, number)
        if len(fields) != 3:
            raise glyph_table.TableError("%s: expected a name, a width and a height in staff "
                                         "spaces, tab separated" % where)
        name, width, height = fields
        glyph_table.check_name(name, where)
        if name in sizes:
            raise glyph_table.TableError("%s: %s is given twice" % (where, name))
        if not all(glyph_table.UNSIGNED.fullmatch(v) and float(v) > 0 for v in (width, height)):
            raise glyph_table.TableError("%s: %s %r x %r is no size in staff spaces"
                                         % (where, name, width, height))
        sizes[name] = (float(width), float(height))
    return sizes


def inked_edges(path):
    """The edges of a bitmap that its ink touches."""
    with open(path, "rb") as file:
        data = file.read()
    if data.startswith(b"P5"):
        # A grayscale scan: ink where it is darker than half.
        width, height, rows = netpbm.read_scan_ink(data, path)
        black = lambda row, column: row[column]  # noqa: E731
    else:
        width, height, rows = netpbm.read_pbm(data, path)
        black = netpbm.black
    if width == 0 or height == 0:
        return []
    touched = []
    if any(black(rows[0], c) for c in range(width)):
        touched.append("top")
    if any(black(rows[-1], c) for c in range(width)):
        touched.append("bottom")
    if any(black(row, 0) for row in rows):
        touched.append("left")
    if any(black(row, width - 1) for row in rows):
        touched.append("right")
    return touched


def preview_box(previews, glyph):
    """The box of a preview's ink in staff spaces about the glyph's origin,
    and the size of a pixel there."""
    base = os.path.join(previews, glyph.name)
    with open(base + ".pgm", "rb") as file:
        width, height, rows = netpbm.read_pgm(file.read(), base + ".pgm")
    with open(base + ".origin", encoding="ascii") as file:
        x, y = (float(v) for v in file.read().split())
    pixel = 4 / float(glyph.height)
    inked = [r for r in range(height) if min(rows[r]) < 255]
    if not inked:
        return None, pixel
    columns = [c for c in range(width) if any(rows[r][c] < 255 for r in inked)]
    return ((columns[0] - x) * pixel, (y - inked[-1] - 1) * pixel,
            (columns[-1] + 1 - x) * pixel, (y - inked[0]) * pixel), pixel


def box_text(box):
    return "(%.3f, %.3f)-(%.3f, %.3f)" % tuple(box)


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    table, metadata_path, sizes_path, previews = argv[1:5]
    bitmaps = argv[5:]
    try:
        glyphs = glyph_table.read_table(table)
        sizes = {} if sizes_path == "-" else read_sizes(sizes_path)
        with open(metadata_path, encoding="utf-8") as file:
            boxes = json.load(file)["glyphBBoxes"]
        if len(bitmaps) != len(glyphs):
            raise glyph_table.TableError("%d bitmaps for %d glyphs" % (len(bitmaps), len(glyphs)))
        failed = set()
        for glyph, bitmap in zip(glyphs, bitmaps):
            touched = inked_edges(bitmap)
            if touched:
                failed.add(glyph.name)
                print("%s: FAILED: its ink touches the %s edge of %s, cut off there"
                      % (glyph.name, " and ".join(touched), bitmap))
            found = boxes.get(glyph.name)
            if found is None:
                failed.add(glyph.name)
                print("%s: FAILED: no box in the metadata" % glyph.name)
                continue
            box = found["bBoxSW"] + found["bBoxNE"]
            ink, pixel = preview_box(previews, glyph)
            off = None if ink is None else max(abs(a - b) for a, b in zip(box, ink))
            if off is None or off > pixel + 1 / glyph_table.UNITS_PER_SPACE:
                failed.add(glyph.name)
                print("%s: FAILED: metadata box %s, the ink of its preview %s" % (
                    glyph.name, box_text(box), "none" if ink is None else box_text(ink)))
            size = (box[2] - box[0], box[3] - box[1])
            expected = sizes.get(glyph.name)
            if expected is None:
                print("%s: %s, %.3f x %.3f staff spaces" % (
                    glyph.name, "FAILED" if glyph.name in failed else "ok", size[0], size[1]))
                continue
            worst = max(abs(s / e - 1) for s, e in zip(size, expected))
            if worst > SIZE_TOLERANCE:
                failed.add(glyph.name)
            print("%s: %s, %.3f x %.3f staff spaces, expected %g x %g (%.0f %% off at most)"
                  % (glyph.name, "FAILED" if glyph.name in failed else "ok", size[0], size[1],
                     expected[0], expected[1], 100 * worst))
        print("%s: %d of %d glyphs pass" % (table, len(glyphs) - len(failed), len(glyphs)))
    except (glyph_table.TableError, netpbm.PictureError, OSError, ValueError, KeyError) as error:
        sys.stderr.write("check_glyphs.py: %s\n" % error)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
