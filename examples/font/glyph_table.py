"""The glyph table of the font workflow: one header line, then one glyph a
line, tab separated: name, staff height in pixels, centre x and centre y in
pixels from the left and the top."""

import sys

EM = 1000
UNITS_PER_STAFF_HEIGHT = 400
# One em is one staff height.
SCALE = EM / UNITS_PER_STAFF_HEIGHT


def read_names(path):
    """The glyph names of the table, in table order."""
    names = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table):
            fields = line.rstrip("\r\n").split("\t")
            if number == 0 or fields == [""]:
                continue
            if len(fields) < 4:
                sys.exit("%s:%d: expected name, height, cx, cy" % (path, number + 1))
            names.append(fields[0])
    return names
