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

Either takes --bitmaps FOLDER after the table, to check that every glyph has
its bitmap there (NAME.pbm, or a grayscale NAME.pgm or NAME.png), or --drawn,
to check that make_glyphs.py draws every glyph.

Every field is checked: the name is a glyph name, height, cx and cy are
numbers in the form inktrace reads them in full and within what the tools
hold (a staff height from a pixel to the largest bitmap's size, a centre
within the font's reach of the bitmap's corner), the code point is a
character's that a font can map (no noncharacter); no two glyphs share a
name or a code point.
"""

import os
import re
import sys

# The standard music-font layout's names and code points for the glyphs this
# workflow knows (those abcm2ps draws from a music font, and the digits,
# flags, dot and marks below the staff that other notation programs use); a
# table gives any other glyph its code point itself.
STANDARD_CODE_POINTS = {
    "brace": 0xE000,
    "segno": 0xE047,
    "coda": 0xE048,
    "gClef": 0xE050,
    "cClef": 0xE05C,
    "fClef": 0xE062,
    "unpitchedPercussionClef1": 0xE069,
    "gClefChange": 0xE07A,
    "cClefChange": 0xE07B,
    "fClefChange": 0xE07C,
    **{"timeSig%d" % digit: 0xE080 + digit for digit in range(10)},
    "timeSigCommon": 0xE08A,
    "timeSigCutCommon": 0xE08B,
    "noteheadDoubleWhole": 0xE0A0,
    "noteheadDoubleWholeSquare": 0xE0A1,
    "noteheadWhole": 0xE0A2,
    "noteheadHalf": 0xE0A3,
    "noteheadBlack": 0xE0A4,
    "augmentationDot": 0xE1E7,
    "flag8thUp": 0xE240,
    "flag8thDown": 0xE241,
    "flag16thUp": 0xE242,
    "flag16thDown": 0xE243,
    "accidentalFlat": 0xE260,
    "accidentalNatural": 0xE261,
    "accidentalSharp": 0xE262,
    "accidentalDoubleSharp": 0xE263,
    "accidentalDoubleFlat": 0xE264,
    "articAccentAbove": 0xE4A0,
    "articAccentBelow": 0xE4A1,
    "articStaccatoAbove": 0xE4A2,
    "articStaccatoBelow": 0xE4A3,
    "articMarcatoAbove": 0xE4AC,
    "articMarcatoBelow": 0xE4AD,
    "fermataAbove": 0xE4C0,
    "fermataBelow": 0xE4C1,
    "restLonga": 0xE4E1,
    "restDoubleWhole": 0xE4E2,
    "restWhole": 0xE4E3,
    "restHalf": 0xE4E4,
    "restQuarter": 0xE4E5,
    "rest8th": 0xE4E6,
    "rest16th": 0xE4E7,
    "rest32nd": 0xE4E8,
    "rest64th": 0xE4E9,
    "rest128th": 0xE4EA,
    "restHBar": 0xE4EE,
    "repeat1Bar": 0xE500,
    "repeat2Bars": 0xE501,
    "ornamentTurn": 0xE567,
    "ornamentShortTrill": 0xE56C,
    "ornamentMordent": 0xE56D,
    "keyboardPedalPed": 0xE650,
    "keyboardPedalUp": 0xE655,
    "mensuralWhiteLonga": 0xE95C,
}
# The layout leaves this range for glyphs it has no name for.
FIRST_PRIVATE_CODE_POINT = 0xF400
LAST_PRIVATE_CODE_POINT = 0xF8FF

# One em is one staff height, as music fonts have it; a staff space is a
# quarter of it.
EM = 1000
UNITS_PER_SPACE = EM / 4
# The font's coordinates are whole units from -32768 to 32767, so a glyph
# reaches at most this many staff heights from its origin.
FONT_REACH = 32767 / EM
# The font's PostScript name and its family name (the metadata's fontName).
FONT_NAME = "InkGlyphs-Regular"
FONT_FAMILY = "Ink Glyphs"


class TableError(Exception):
    """A table or file the workflow cannot use; the message names the place."""


def read_units(path):
    """The outline units per staff height of the EPS files, as glyph_step.py
    units found them from inktrace itself."""
    try:
        with open(path, encoding="ascii") as file:
            text = file.read().strip()
    except (OSError, UnicodeDecodeError) as error:
        raise TableError("%s: %s" % (path, getattr(error, "strerror", None) or "not a number"))
    if not re.fullmatch(r"[0-9]+(?:\.[0-9]+)?", text) or float(text) <= 0:
        raise TableError("%s: %r is no number of units per staff height" % (path, text))
    return float(text)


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
    """The value of U+XXXX (4 to 6 hex digits), or None when malformed."""
    found = re.fullmatch(r"U\+([0-9A-Fa-f]{4,6})", text)
    return None if found is None else int(found.group(1), 16)


def not_a_character(value):
    """Why VALUE is no character's code point, or None when it is one."""
    if value > 0x10FFFF:
        return "the last is U+10FFFF"
    if 0xD800 <= value <= 0xDFFF:
        return "U+D800 to U+DFFF are surrogates, halves of UTF-16 pairs"
    if value < 0x20:
        return "U+0000 to U+001F are control characters"
    return None


def is_noncharacter(code_point):
    """U+FDD0..U+FDEF and the last two of every plane: never assigned, and
    fonts and text processes may drop them."""
    return 0xFDD0 <= code_point <= 0xFDEF or code_point & 0xFFFE == 0xFFFE


# A number as inktrace reads it in full: an optional '-', digits and at most
# one point. Anything it would read only in part ("1e3" is 1 to inktrace) is
# refused, so that the table means what the trace gets.
NUMBER = re.compile(r"-?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)")
# A PostScript glyph name as fonts have it: at most 63 letters, digits, '_'
# and '.', not starting with a digit; a name starting with '.' is the font's
# own (.notdef, .null).
GLYPH_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_.]{0,62}")


def shown(text):
    """TEXT for a message: quoted, with control characters escaped."""
    return repr(text)


def check_name(name, where):
    if name.startswith("."):
        raise TableError("%s: %s is the font's own glyph name (names starting with '.' are)"
                         % (where, shown(name)))
    if not GLYPH_NAME.fullmatch(name):
        raise TableError("%s: %s is no glyph name (a letter or '_', then letters, digits, "
                         "'_' and '.', at most 63 in all)" % (where, shown(name)))


def check_number(text, what, where):
    if not NUMBER.fullmatch(text):
        raise TableError("%s: %s %s is no number (an optional '-', digits and a point)"
                         % (where, what, shown(text)))
    return float(text)


# A staff height of less than a pixel is no drawing to trace, and a bitmap
# is at most this many pixels across and down (a PBM's size is a 32-bit
# number).
MINIMUM_HEIGHT = 1
MAXIMUM_PIXELS = 2147483647


def check_height(text, where):
    height = check_number(text, "height", where)
    if not MINIMUM_HEIGHT <= height <= MAXIMUM_PIXELS:
        raise TableError("%s: height %s is outside %d to %d pixels (a staff height below a pixel "
                         "is no drawing, one above is larger than any bitmap)"
                         % (where, shown(text), MINIMUM_HEIGHT, MAXIMUM_PIXELS))
    return height


def check_centre(text, what, height, where):
    """A centre within the font's reach of the bitmap's corner: the corner
    lies that far from the glyph's origin."""
    centre = check_number(text, what, where)
    if abs(centre) > FONT_REACH * height:
        raise TableError("%s: %s %s puts the bitmap's corner more than %g staff heights "
                         "(%g pixels) from the origin, farther than the font reaches"
                         % (where, what, shown(text), FONT_REACH, FONT_REACH * height))
    return centre


def check_code_point(text, where):
    code_point = parse_code_point(text)
    if code_point is None:
        raise TableError("%s: malformed code point %s (expected U+XXXX)" % (where, shown(text)))
    why = not_a_character(code_point)
    if why is not None:
        raise TableError("%s: %s is not a character's code point (%s)" % (where, shown(text), why))
    if is_noncharacter(code_point):
        raise TableError("%s: %s is a noncharacter, which no font may map"
                         % (where, code_point_text(code_point)))
    return code_point


def read_rows(path):
    """The lines of a tab-separated file after its header, as (line number,
    fields); blank lines are skipped."""
    try:
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
    except OSError as error:
        raise TableError("%s: %s" % (path, error.strerror)) from error
    except UnicodeDecodeError as error:
        raise TableError("%s: not UTF-8 text" % path) from error
    rows = [row[:-1] if row.endswith("\r") else row for row in text.split("\n")]
    return [(number, row.split("\t")) for number, row in enumerate(rows[1:], start=2) if row]


def shared_code_points(glyphs):
    """The first two glyphs that share a code point, or None."""
    seen = {}
    for glyph in glyphs:
        if glyph.code_point in seen:
            return seen[glyph.code_point], glyph
        seen[glyph.code_point] = glyph
    return None


def check_code_points_apart(glyphs, path):
    """Fails when two glyphs share a code point, however they came to it."""
    shared = shared_code_points(glyphs)
    if shared is not None:
        first, second = shared
        raise TableError("%s:%d: %s of %s is also that of %s on line %d"
                         % (path, second.line, code_point_text(second.code_point), second.name,
                            first.name, first.line))


def read_table(path):
    """The glyphs of the table, in table order, each with its code point."""
    glyphs = []
    name_lines = {}  # name -> line of the glyph that has it
    code_point_lines = {}  # code point -> line of the glyph that has it
    for number, fields in read_rows(path):
        where = "%s:%d" % (path, number)
        if len(fields) not in (4, 5):
            raise TableError("%s: expected name, height, cx, cy and an optional code point, "
                             "tab separated" % where)
        name = fields[0]
        check_name(name, where)
        if name in name_lines:
            raise TableError("%s: %s is already on line %d" % (where, name, name_lines[name]))
        name_lines[name] = number
        height = check_height(fields[1], where)
        check_centre(fields[2], "cx", height, where)
        check_centre(fields[3], "cy", height, where)
        code_point = None
        if len(fields) == 5 and fields[4].strip(" "):
            code_point = check_code_point(fields[4].strip(" "), where)
        elif name in STANDARD_CODE_POINTS:
            code_point = STANDARD_CODE_POINTS[name]
        if code_point is not None:
            if code_point in code_point_lines:
                raise TableError("%s: %s is already given to the glyph on line %d"
                                 % (where, code_point_text(code_point),
                                    code_point_lines[code_point]))
            code_point_lines[code_point] = number
        glyphs.append(Glyph(name, *fields[1:4], code_point, number))
    if not glyphs:
        raise TableError("%s: table has no glyphs" % path)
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
    check_code_points_apart(glyphs, path)
    return glyphs


def find_glyph(path, name):
    """The glyph NAME of the table."""
    for glyph in read_table(path):
        if glyph.name == name:
            return glyph
    raise TableError("%s: no glyph %s" % (path, name))


# The bitmap files a glyph may have in a folder of scans, in the order they
# are looked for: a PBM as it is, a grayscale scan made a raw PGM.
BITMAP_SUFFIXES = (".pbm", ".pgm", ".png")


def check_bitmaps(glyphs, folder):
    """Fails for the first glyph without a bitmap in FOLDER."""
    for glyph in glyphs:
        if not any(os.path.isfile(os.path.join(folder, glyph.name + suffix))
                   for suffix in BITMAP_SUFFIXES):
            raise TableError("%s: missing, the bitmap of %s (line %d; %s.pgm or %s.png, "
                             "a grayscale scan, would do too)"
                             % (os.path.join(folder, glyph.name + ".pbm"), glyph.name,
                                glyph.line, glyph.name, glyph.name))


# The engraving defaults of the layout that the settings file may give, in
# staff spaces; the first two it must give.
REQUIRED_ENGRAVING_DEFAULTS = ("stemThickness", "staffLineThickness")
ENGRAVING_DEFAULTS = REQUIRED_ENGRAVING_DEFAULTS + (
    "arrowShaftThickness", "barlineSeparation", "beamSpacing", "beamThickness",
    "bracketThickness", "dashedBarlineDashLength", "dashedBarlineGapLength",
    "dashedBarlineThickness", "hairpinThickness", "legerLineExtension", "legerLineThickness",
    "lyricLineThickness", "octaveLineThickness", "pedalLineThickness",
    "repeatBarlineDotSeparation", "repeatEndingLineThickness", "slurEndpointThickness",
    "slurMidpointThickness", "subBracketThickness", "thickBarlineThickness",
    "thinBarlineThickness", "thinThickBarlineSeparation", "tieEndpointThickness",
    "tieMidpointThickness", "tupletBracketThickness")
UNSIGNED = re.compile(r"[0-9]+(?:\.[0-9]+)?")


def read_engraving_defaults(path):
    """The settings file's engraving defaults: name and value in staff spaces,
    tab separated, one header line."""
    values = {}
    for number, fields in read_rows(path):
        where = "%s:%d" % (path, number)
        if len(fields) != 2:
            raise TableError("%s: expected a name and a value in staff spaces, tab separated"
                             % where)
        name, value = fields
        if name not in ENGRAVING_DEFAULTS:
            raise TableError("%s: %s is none of the engraving defaults (%s)"
                             % (where, shown(name), ", ".join(sorted(ENGRAVING_DEFAULTS))))
        if name in values:
            raise TableError("%s: %s is given twice" % (where, name))
        if not UNSIGNED.fullmatch(value):
            raise TableError("%s: %s %s is no number of staff spaces" % (where, name, shown(value)))
        values[name] = float(value)
    for name in REQUIRED_ENGRAVING_DEFAULTS:
        if name not in values:
            raise TableError("%s: no %s" % (path, name))
    return values


def read_version(text):
    """The version in the programs' version line ("inktrace vVERSION ADDRESS")."""
    found = re.search(r"\bv([0-9][0-9A-Za-z.+-]*)", text)
    if found is None:
        raise TableError("no version in '%s'" % text.strip())
    return found.group(1)


def main(argv):
    args = argv[1:]
    names_only = args[:1] == ["--names"]
    args = args[names_only:]
    if len(args) not in (1, 2, 3) or args[0].startswith("-") or (
            len(args) == 2 and args[1] != "--drawn") or (len(args) == 3 and args[1] != "--bitmaps"):
        sys.stderr.write(__doc__)
        return 2
    try:
        glyphs = read_table(args[0])
        if len(args) == 3:
            check_bitmaps(glyphs, args[2])
        elif len(args) == 2:
            import make_glyphs  # noqa: E402 (only for this check)
            for glyph in glyphs:
                if glyph.name not in make_glyphs.GLYPHS:
                    raise TableError("%s:%d: make_glyphs.py draws no %s: give its bitmap in a "
                                     "folder of your own (BITMAPS)" % (args[0], glyph.line, glyph.name))
    except TableError as error:
        sys.stderr.write("glyph_table.py: %s\n" % error)
        return 1
    for glyph in glyphs:
        print(glyph.name if names_only else "%s\t%s" % (glyph.name, code_point_text(glyph.code_point)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
