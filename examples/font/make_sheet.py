#!/usr/bin/env python3
"""The contact sheet: every glyph at staff scale, on staff lines, at its
place on the staff, its name below it and its box from the metadata round
it, so that the glyphs no notation program drew can be looked at as
engraved, and the boxes beside the ink.

    make_sheet.py TABLE METADATA.json PICTURES LABELS COLUMNS HEIGHT SHEET.pgm

PICTURES holds inkrender's picture of each glyph at the staff height HEIGHT
(NAME.pgm, and NAME.origin where glyph_step.py found the origin in it),
LABELS a PBM of each glyph's name (NAME.pbm); COLUMNS glyphs go on a staff.
A glyph's origin sits where notation programs put it (PLACES: on the G line
for the G clef, on the middle line for a notehead, above the staff for an
articulation above); names it does not know go on the middle line. Only
the standard library is used.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_step  # noqa: E402
import glyph_table  # noqa: E402
import netpbm  # noqa: E402

# Where a glyph's origin goes, in staff spaces above the bottom line.
MIDDLE = 2
ABOVE = 4.6
BELOW = -0.6
PLACES = {
    "gClef": 1, "gClefChange": 1, "fClef": 3, "fClefChange": 3,
    **{"timeSig%d" % digit: 3 for digit in range(10)},
    "augmentationDot": 2.5,
    "flag8thUp": 3.5, "flag16thUp": 3.5, "flag8thDown": 0.5, "flag16thDown": 0.5,
    "restWhole": 3, "restDoubleWhole": 2, "restHalf": 2,
    "articAccentAbove": ABOVE, "articStaccatoAbove": ABOVE, "articMarcatoAbove": ABOVE,
    "fermataAbove": ABOVE, "ornamentTurn": ABOVE, "ornamentShortTrill": ABOVE,
    "ornamentMordent": ABOVE, "segno": ABOVE, "coda": ABOVE,
    "articAccentBelow": BELOW, "articStaccatoBelow": BELOW, "articMarcatoBelow": BELOW,
    "fermataBelow": BELOW, "keyboardPedalPed": -3, "keyboardPedalUp": -3,
    "brace": 0,
}
BOX_GRAY = 170


class Sheet:
    """A white picture that grows downwards, drawn on by darkening."""

    def __init__(self, width):
        self.width = width
        self.rows = []

    def darken(self, x, y, value):
        if 0 <= x < self.width and y >= 0:
            while len(self.rows) <= y:
                self.rows.append(bytearray(b"\xff" * self.width))
            row = self.rows[y]
            row[x] = min(row[x], value)

    def line(self, x0, x1, y, value):
        for x in range(x0, x1):
            self.darken(x, y, value)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def main(argv):
    if len(argv) != 8:
        sys.stderr.write(__doc__)
        return 2
    table, metadata_path, pictures, labels, columns, height, out = argv[1:]
    try:
        glyphs = glyph_table.read_table(table)
        with open(metadata_path, encoding="utf-8") as file:
            metadata = json.load(file)
        space = float(height) / 4
        line = max(1, round(metadata["engravingDefaults"]["staffLineThickness"] * space))
        cells = []
        for glyph in glyphs:
            base = os.path.join(pictures, glyph.name)
            width, rows_count, rows = netpbm.read_pgm(read(base + ".pgm"), base + ".pgm")
            ox, oy = (float(v) for v in read(base + ".origin").split())
            label = netpbm.read_pbm(read(os.path.join(labels, glyph.name + ".pbm")), glyph.name)
            box = metadata["glyphBBoxes"][glyph.name]
            cells.append((glyph, (width, rows_count, rows, ox, oy), label, box))
    except (glyph_table.TableError, netpbm.PictureError, OSError, ValueError, KeyError) as error:
        sys.stderr.write("make_sheet.py: %s\n" % error)
        return 1
    gap = round(space)
    per_row = int(columns)
    staves = [cells[k:k + per_row] for k in range(0, len(cells), per_row)]
    # Each staff: the glyphs from the left, a space apart, the origins at
    # their places, the names a space below the lowest ink or line.
    laid = []
    for staff in staves:
        x, top, bottom, placed = gap, 0, round(4 * space), []
        for glyph, (width, rows_count, rows, ox, oy), label, box in staff:
            # Rows and columns about the staff's top line.
            origin_y = (4 - PLACES.get(glyph.name, MIDDLE)) * space
            left, up = x, round(origin_y - oy)
            origin_x = left + ox
            sw, ne = box["bBoxSW"], box["bBoxNE"]
            frame = (round(origin_x + sw[0] * space), round(origin_y - ne[1] * space),
                     round(origin_x + ne[0] * space), round(origin_y - sw[1] * space))
            top = min(top, up, frame[1])
            bottom = max(bottom, up + rows_count, frame[3])
            placed.append((left, up, (width, rows_count, rows), label, frame))
            x += max(width, label[0], frame[2] - left) + gap
        laid.append((x, top, bottom, placed))
    sheet = Sheet(max(x for x, _, _, _ in laid))
    y = gap
    for x_end, top, bottom, placed in laid:
        staff_top = y - top
        for k in range(5):
            for t in range(line):
                sheet.line(0, x_end, staff_top + round(k * space) - line // 2 + t, 0)
        names = staff_top + bottom + gap
        for left, up, (width, rows_count, rows), label, frame in placed:
            x0, y0, x1, y1 = frame
            for xx in range(x0, x1 + 1):
                for yy in (y0, y1):
                    sheet.darken(xx, staff_top + yy, BOX_GRAY)
            for yy in range(y0, y1 + 1):
                for xx in (x0, x1):
                    sheet.darken(xx, staff_top + yy, BOX_GRAY)
            for r in range(rows_count):
                row = rows[r]
                for c in range(width):
                    if row[c] < 255:
                        sheet.darken(left + c, staff_top + up + r, row[c])
            label_width, label_height, label_rows = label
            for r in range(label_height):
                for c in range(label_width):
                    if netpbm.black(label_rows[r], c):
                        sheet.darken(left + c, names + r, 0)
        y = names + max(label[1] for _, _, _, label, _ in placed) + 2 * gap
    sheet.darken(0, y, 255)
    glyph_step.write_whole(out, netpbm.pgm(sheet.width, len(sheet.rows), sheet.rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
