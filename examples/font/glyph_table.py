#!/usr/bin/env python3
"""The glyph table of the font workflow and the font's units.

The table has one header line, then one glyph a line, tab separated: name,
staff height in pixels, centre x and centre y in pixels from the left and the
top, and optionally the code point (U+XXXX). Where the code point is empty, a
glyph with a standard music-font name gets that name's code point, and any
other glyph the next free private one from U+F400, in table order.

    glyph_table.py TABLE            checks the table; prints each glyph's name
                                    and code point
    glyph_table.py --names TABLE    checks the table; prints the names
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The C++ constant that both programs use; the scripts read it from there.
UNITS_HEADER = os.path.join(HERE, "..", "..", "outline", "glyphs.hpp")

# The standard music-font layout's names and code points for the glyphs this
# workflow knows; a table gives any other glyph its code point itself.
STANDARD_CODE_POINTS = {
    "gClef": 0xE050,
    "noteheadHalf": 0xE0A3,
    "noteheadBlack": 0xE0A4,
    "accidentalFlat": 0xE260,
    "accidentalSharp": 0xE262,
    "restHalf": 0xE4E4,
    "restQuarter": 0xE4E5,
}
# The layout leaves this range for glyphs it has no name for.
FIRST_PRIVATE_CODE_POINT = 0xF400
LAST_PRIVATE_CODE_POINT = 0xF8FF

EM = 1000
# The font's PostScript name and its family name (the metadata's fontName).
FONT_NAME = "InkGlyphs-Regular"
FONT_FAMILY = "Ink Glyphs"


class TableError(Exception):
    """A table or header the workflow cannot use; the message names the place."""


def read_units_per_staff_height(path=UNITS_HEADER):
    """glyphs::Units_Per_Staff_Height, read from the C++ header."""
    pattern = re.compile(r"^\s*inline\s+constexpr\s+Real\s+Units_Per_Staff_Height\s*=\s*"
                         r"([0-9]+(?:\.[0-9]*)?)\s*;", re.MULTILINE)
    try:
        with open(path, encoding="utf-8") as header:
            found = pattern.search(header.read())
    except OSError as error:
        raise TableError("%s: %s" % (path, error.strerror)) from error
    if found is None or float(found.group(1)) <= 0:
        raise TableError("%s: no positive Units_Per_Staff_Height" % path)
    return float(found.group(1))


def units_per_staff_space():
    """The outline units of one staff space: a staff height is four spaces."""
    return read_units_per_staff_height() / 4


def font_scale():
    """Font units per outline unit: one em is one staff height."""
    return EM / read_units_per_staff_height()


class Glyph:
    def __init__(self, name, height, cx, cy, code_point, line):
        self.name = name
        self.height = height
        self.cx = cx
        self.cy = cy
        self.code_point = code_point
        self.line = line


def code_point_text(code_point):
    return "U+%04X" % code_point


def parse_code_point(text):
    """The code point of U+XXXX (4 to 6 hex digits), or None when malformed."""
    found = re.fullmatch(r"U\+([0-9A-Fa-f]{4,6})", text)
    if found is None:
        return None
    value = int(found.group(1), 16)
    if value > 0x10FFFF or 0xD800 <= value <= 0xDFFF or value < 0x20:
        return None
    return value


def read_table(path):
    """The glyphs of the table, in table order, each with its code point."""
    glyphs = []
    name_lines = {}  # name -> line of the glyph that has it
    code_point_lines = {}  # code point -> line of the glyph that has it
    try:
        with open(path, encoding="utf-8") as table:
            rows = [row.rstrip("\r") for row in table.read().split("\n")]
    except OSError as error:
        raise TableError("%s: %s" % (path, error.strerror)) from error
    except UnicodeDecodeError as error:
        raise TableError("%s: not UTF-8 text" % path) from error
    for number, text in enumerate(rows[1:], start=2):
        fields = text.split("\t")
        if fields == [""]:
            continue
        where = "%s:%d" % (path, number)
        if len(fields) not in (4, 5):
            raise TableError("%s: expected name, height, cx, cy and an optional code point, "
                             "tab separated" % where)
        name = fields[0]
        if not re.fullmatch(r"[A-Za-z_.][A-Za-z0-9_.]*", name):
            raise TableError("%s: '%s' is no glyph name (letters, digits, '_' and '.')"
                             % (where, name))
        if name in name_lines:
            raise TableError("%s: %s is already on line %d" % (where, name, name_lines[name]))
        name_lines[name] = number
        code_point = None
        if len(fields) == 5 and fields[4].strip():
            code_point = parse_code_point(fields[4].strip())
            if code_point is None:
                raise TableError("%s: malformed code point '%s' (expected U+XXXX)"
                                 % (where, fields[4].strip()))
        elif name in STANDARD_CODE_POINTS:
            code_point = STANDARD_CODE_POINTS[name]
        if code_point is not None:
            if code_point in code_point_lines:
                raise TableError("%s: %s is already given to the glyph on line %d"
                                 % (where, code_point_text(code_point),
                                    code_point_lines[code_point]))
            code_point_lines[code_point] = number
        glyphs.append(Glyph(name, fields[1], fields[2], fields[3], code_point, number))
    # Private code points skip those that the table gives explicitly.
    next_private = FIRST_PRIVATE_CODE_POINT
    for glyph in glyphs:
        if glyph.code_point is not None:
            continue
        while next_private in code_point_lines:
            next_private += 1
        if next_private > LAST_PRIVATE_CODE_POINT:
            raise TableError("%s:%d: no private code point left for %s"
                             % (path, glyph.line, glyph.name))
        glyph.code_point = next_private
        code_point_lines[next_private] = glyph.line
    return glyphs


def read_version(text):
    """The version in the programs' version line ("inktrace vVERSION ADDRESS")."""
    found = re.search(r"\bv([0-9][0-9A-Za-z.+-]*)", text)
    if found is None:
        raise TableError("no version in '%s'" % text.strip())
    return found.group(1)


def main(argv):
    names_only = len(argv) == 3 and argv[1] == "--names"
    if len(argv) != 2 + names_only or argv[-1].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    try:
        glyphs = read_table(argv[-1])
    except TableError as error:
        sys.stderr.write("glyph_table.py: %s\n" % error)
        return 1
    for glyph in glyphs:
        print(glyph.name if names_only else "%s\t%s" % (glyph.name, code_point_text(glyph.code_point)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
