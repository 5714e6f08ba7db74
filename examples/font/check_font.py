#!/usr/bin/env python3
"""Checks with FontForge a font made by make_font.py against the table and
the metadata make_metadata.py wrote from it, and the font against what
abcm2ps drew with it.

    check_font.py TABLE METADATA.json FONT.otf [ENGRAVED.svg ...] [--pages=LIST ...]

For every glyph of the table the font must have a glyph of that name at the
table's code point, and only that one there, with a non-empty outline whose
bounding box is the metadata's box (staff spaces, scaled to font units: a
quarter of the em per space) within one font unit on each side. No code
point of the font may have two glyphs. The metadata must name the font and
its version, hold a box for every glyph and no other, and stem anchors for
every notehead that takes a stem, each on the glyph's outline in the font
within ANCHOR_TOLERANCE staff spaces.

The engravings are SVG pages of abcm2ps (each LIST a file naming pages, one
a line). Every music-font code point (the private use range U+E000..U+F8FF)
they draw must be that of a glyph of the font with a non-empty outline. And
where abcm2ps puts a stem on a notehead, the stem must join the head
without a step: the stem's outer edge, where abcm2ps draws it (its x
relative to the head's, its width), and the head's outline at the height
the stem starts from may lie at most STEM_STEP staff spaces apart, the head
reaching past the stem's edge or the stem's corner past the head.

Prints one line per glyph with its code point and its box in staff spaces,
one per anchor with its distance from the outline, one per engraving (or
list of pages) and one per stem that abcm2ps draws; exits with 1 when
anything fails.
"""

import html
import json
import math
import os
import re
import sys

import fontforge

# The modules of the workflow lie beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import curves  # noqa: E402
import glyph_table  # noqa: E402
import make_metadata  # noqa: E402

TOLERANCE = 1.0
UNITS_PER_SPACE = glyph_table.UNITS_PER_SPACE
ANCHOR_TOLERANCE = 0.02
STEM_STEP = 0.05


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


def polygons(glyph):
    """The glyph's outline as closed polygons, in font units."""
    return [curves.flattened(path, 32) for path in make_metadata.outline(glyph)]


def edges(glyph):
    for polygon in polygons(glyph):
        yield from zip(polygon, polygon[1:] + polygon[:1])


def distance_to_outline(glyph, point):
    """The distance in font units from POINT to the glyph's outline."""
    best = math.inf
    for (xa, ya), (xb, yb) in edges(glyph):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((point[0] - xa) * dx
                                                       + (point[1] - ya) * dy) / length2))
        best = min(best, math.hypot(point[0] - xa - t * dx, point[1] - ya - t * dy))
    return best


def anchor_lines(font, glyphs, metadata):
    """The anchors' lines and the number of those that fail."""
    lines, failures = [], 0
    anchors = metadata.get("glyphsWithAnchors", {})
    for glyph in glyphs:
        if not make_metadata.takes_stem(glyph.name):
            continue
        for key in ("stemUpSE", "stemDownNW"):
            where = "%s %s" % (glyph.name, key)
            point = anchors.get(glyph.name, {}).get(key)
            if point is None:
                lines.append("%s: FAILED: not in the metadata" % where)
                failures += 1
                continue
            if glyph.name not in font:
                continue
            off = distance_to_outline(font[glyph.name], [v * UNITS_PER_SPACE for v in point])
            off /= UNITS_PER_SPACE
            verdict = "ok" if off <= ANCHOR_TOLERANCE else "FAILED"
            failures += verdict != "ok"
            lines.append("%s %s: %s, %.3f staff spaces from the outline"
                         % (where, point_text(point), verdict, off))
    return lines, failures


def shared_in_font(font):
    """Code points that more than one glyph of the font has."""
    owners = {}
    for glyph in font.glyphs():
        points = [glyph.unicode] if glyph.unicode >= 0 else []
        points += [alternate[0] for alternate in (glyph.altuni or ())]
        for code_point in points:
            owners.setdefault(code_point, []).append(glyph.glyphname)
    return {c: names for c, names in owners.items() if len(names) > 1}


MUSIC_RANGE = (0xE000, 0xF8FF)


def read_svg(path):
    with open(path, encoding="utf-8") as file:
        return re.sub(r"<!--.*?-->", "", file.read(), flags=re.S)


def svg_code_points(text):
    """The music-font code points of an SVG: characters, written as they are
    or as character references, in the private use range."""
    return {ord(c) for c in html.unescape(text) if MUSIC_RANGE[0] <= ord(c) <= MUSIC_RANGE[1]}


def engraving_line(font, what, texts):
    """The line of an engraving (one or more SVG pages) and whether it fails:
    every music-font code point drawn must be in the font, not empty."""
    found = sorted(set().union(*(svg_code_points(text) for text in texts)))
    missing = [c for c in found if c not in font or font[c].foreground.isEmpty()]
    if missing:
        return ("%s: FAILED: drawn from the music font, missing from the font or empty: %s"
                % (what, " ".join(glyph_table.code_point_text(c) for c in missing))), True
    return ("%s: all %d music-font code points drawn are in the font: %s"
            % (what, len(found), " ".join(glyph_table.code_point_text(c) for c in found))), False


# abcm2ps names a music-font symbol once, as a text placed relative to the
# point it is used at, and draws a stem as a vertical line from the note's
# centre right after the note's head.
SYMBOL = re.compile(r'<text id="([^"]+)" class="music" x="([-0-9.]+)" y="([-0-9.]+)"[^>]*>'
                    r'&#x([0-9a-fA-F]+);</text>')
USE = re.compile(r'<use x="([-0-9.]+)" y="([-0-9.]+)" xlink:href="#([^"]+)"/>')
STEM = re.compile(r'<path d="M([-0-9.]+) ([-0-9.]+)v([-0-9.]+)" class="stroke"/>')
GROUP_WIDTH = re.compile(r'<g stroke-width="([0-9.]+)"')
FONT_SIZE = re.compile(r"\.music \{font:([0-9.]+)px")


def svg_stems(text):
    """The stems abcm2ps drew on music-font noteheads: (code point, the stem's
    middle from the head's origin, its width, 1 when it goes up), in staff
    spaces."""
    size = FONT_SIZE.search(text)
    if size is None:
        return set()
    space = float(size.group(1)) / 4
    symbols = {m.group(1): (int(m.group(4), 16), float(m.group(2))) for m in SYMBOL.finditer(text)}
    stems = set()
    width = 1.0
    lines = text.split("\n")
    for line, following in zip(lines, lines[1:] + [""]):
        for found in GROUP_WIDTH.finditer(line):
            width = float(found.group(1))
        use, stem = USE.search(line), STEM.fullmatch(following.strip())
        if use is None or stem is None or use.group(3) not in symbols:
            continue
        if float(stem.group(2)) != float(use.group(2)):
            continue
        code_point, shift = symbols[use.group(3)]
        middle = float(stem.group(1)) - float(use.group(1)) - shift
        stems.add((code_point, round(middle / space, 4), round(width / space, 4),
                   1 if float(stem.group(3)) < 0 else -1))
    return stems


def head_edges(glyph, sign):
    """Where the head's outline crosses its centre line (y = 0) farthest right
    (SIGN 1) or left (-1), and how far it reaches that way above (up, SIGN
    1) or below (-1) that line, in staff spaces."""
    crossing, reach = -math.inf, -math.inf
    for (xa, ya), (xb, yb) in edges(glyph):
        if (ya <= 0) != (yb <= 0):
            x = xa + (0 - ya) * (xb - xa) / (yb - ya)
            crossing = max(crossing, sign * x)
            reach = max(reach, sign * x)
        for x, y in ((xa, ya), (xb, yb)):
            if sign * y >= 0:
                reach = max(reach, sign * x)
    return sign * crossing / UNITS_PER_SPACE, sign * reach / UNITS_PER_SPACE


def stem_lines(font, stems):
    """The lines of the stems abcm2ps drew and the number that make a step."""
    lines, failures = [], 0
    for code_point, middle, width, sign in sorted(stems):
        if code_point not in font or not make_metadata.takes_stem(font[code_point].glyphname):
            continue
        glyph = font[code_point]
        outer = middle + sign * width / 2
        crossing, reach = head_edges(glyph, sign)
        # The stem's corner outside the head, or the head past the stem's edge.
        step = max(0.0, sign * (outer - crossing), sign * (reach - outer))
        verdict = "ok" if step <= STEM_STEP else "FAILED"
        failures += verdict != "ok"
        lines.append("%s %s stem %s as abcm2ps draws it: outer edge at %.3f, the head at %.3f "
                     "on its centre line and %.3f at most %s it: step %.3f staff spaces: %s"
                     % (glyph.glyphname, glyph_table.code_point_text(code_point),
                        "up" if sign > 0 else "down", outer, crossing, reach,
                        "above" if sign > 0 else "below", step, verdict))
    return lines, failures


def engravings(argv):
    """(what, the SVG texts) of each engraving on the command line."""
    for arg in argv:
        if arg.startswith("--pages="):
            with open(arg[len("--pages="):], encoding="utf-8") as file:
                pages = [line for line in file.read().split("\n") if line]
            yield "%s (%d pages)" % (arg[len("--pages="):], len(pages)), [read_svg(p) for p in pages]
        else:
            yield arg, [read_svg(arg)]


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    table, metadata_path, font_path = argv[1:4]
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
    for code_point, names in sorted(shared_in_font(font).items()):
        problems.append(code_point)
        print("%s: FAILED: %s is shared by %s" % (font_path, glyph_table.code_point_text(code_point),
                                                  " and ".join(names)))
    lines, anchor_failures = anchor_lines(font, glyphs, metadata)
    engraving_failures = 0
    stems = set()
    for what, texts in engravings(argv[4:]):
        line, failed = engraving_line(font, what, texts)
        lines.append(line)
        engraving_failures += failed
        for text in texts:
            stems |= svg_stems(text)
    more, stem_failures = stem_lines(font, stems)
    lines += more
    for line in lines:
        print(line)
    print("%s: %d of %d glyphs match" % (font_path, len(glyphs) - failures, len(glyphs)))
    return 1 if (failures or problems or anchor_failures or engraving_failures or stem_failures
                 or not glyphs) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
