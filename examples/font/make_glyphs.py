#!/usr/bin/env python3
"""Draws the example glyph bitmaps procedurally and writes them as raw PBM (P4).

    make_glyphs.py NAME HEIGHT > NAME.pbm   one glyph, for a staff height of HEIGHT pixels
    make_glyphs.py --table HEIGHT           the lines of glyphs.tsv for that staff height
    make_glyphs.py --list                   the glyph names

Each glyph is drawn in staff spaces (a quarter of the staff height), y up,
with its origin where music fonts have it: on the left edge, and on the
line through the middle of a notehead, an accidental, a time-signature digit
or a stemmed rest; on the clef's line (G, C or F); on the line a whole rest
hangs from and a half rest sits on; at the end of the stem for a flag; on the
staff line or the note that an articulation, a fermata or an ornament is set
above (its lowest point) or below (its highest); on the baseline of the pedal
marks. The clef changes are the
clefs drawn smaller, the marks below the staff those above turned over. The
curl is a clef-like shape of no standard, centred on its origin.
The bitmap covers a fixed box around the origin, so the centre given to
inktrace (pixels from the left and from the top) follows from the box and the
staff height alone; --table prints it (with the code point column empty: the
names are the standard ones, or the curl's, which has none). The stem and
staff line thickness are the font's, from engraving.tsv beside this script.
Only the standard library is used.
"""

import math
import os
import sys

# The table module lies beside this script; leave no compiled copy of it
# there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import curves  # noqa: E402
import glyph_table  # noqa: E402

# Stems of flags and the overlap of rests on their staff line, in staff
# spaces: those of the font's engraving defaults.
_DEFAULTS = glyph_table.read_engraving_defaults(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "engraving.tsv"))
STEM = _DEFAULTS["stemThickness"]
STAFF_LINE = _DEFAULTS["staffLineThickness"]


class Canvas:
    """A bitmap over the box X0..X1 x Y0..Y1 (staff spaces) at SPACE pixels per
    space. The shapes are drawn in their own coordinates, which VIEW
    (a, b, c, d, e, f: x' = a x + b y + e, y' = c x + d y + f) maps into the box."""

    def __init__(self, box, space, view=(1, 0, 0, 1, 0, 0)):
        self.x0, self.x1, self.y0, self.y1 = box
        self.space = space
        self.width = round((self.x1 - self.x0) * space)
        self.height = round((self.y1 - self.y0) * space)
        self.rows = [[False] * self.width for _ in range(self.height)]
        self.view = view
        a, b, c, d, e, f = view
        det = a * d - b * c
        self.inverse = (d / det, -b / det, -c / det, a / det,
                        (b * f - d * e) / det, (c * e - a * f) / det)

    def centre(self, c, r):
        """The pixel centre of column C, row R (0 = top) in staff spaces."""
        return (self.x0 + (c + 0.5) / self.space, self.y1 - (r + 0.5) / self.space)

    def paint(self, inside, box, black=True):
        """Sets every pixel of BOX (drawing coordinates) whose centre satisfies
        INSIDE(x, y)."""
        xa, xb, ya, yb = box
        a, b, c, d, e, f = self.view
        corners = [(a * x + b * y + e, c * x + d * y + f) for x in (xa, xb) for y in (ya, yb)]
        xs = [p[0] for p in corners]
        ys = [p[1] for p in corners]
        lo_c = max(0, math.floor((min(xs) - self.x0) * self.space) - 1)
        hi_c = min(self.width, math.ceil((max(xs) - self.x0) * self.space) + 1)
        lo_r = max(0, math.floor((self.y1 - max(ys)) * self.space) - 1)
        hi_r = min(self.height, math.ceil((self.y1 - min(ys)) * self.space) + 1)
        ia, ib, ic, id_, ie, if_ = self.inverse
        for r in range(lo_r, hi_r):
            row = self.rows[r]
            for col in range(lo_c, hi_c):
                x, y = self.centre(col, r)
                if inside(ia * x + ib * y + ie, ic * x + id_ * y + if_):
                    row[col] = black

    def ellipse(self, cx, cy, a, b, degrees=0, black=True):
        t = math.radians(degrees)
        cos_t, sin_t = math.cos(t), math.sin(t)

        def inside(x, y):
            u = (x - cx) * cos_t + (y - cy) * sin_t
            v = -(x - cx) * sin_t + (y - cy) * cos_t
            return (u / a) ** 2 + (v / b) ** 2 <= 1.0

        m = max(a, b)
        self.paint(inside, (cx - m, cx + m, cy - m, cy + m), black)

    def polygon(self, points, black=True):
        """Fills a polygon (even-odd rule)."""
        edges = list(zip(points, points[1:] + points[:1]))

        def inside(x, y):
            result = False
            for (xa, ya), (xb, yb) in edges:
                if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    result = not result
            return result

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(inside, (min(xs), max(xs), min(ys), max(ys)), black)

    def rectangle(self, xa, ya, xb, yb, black=True):
        self.polygon([(xa, ya), (xb, ya), (xb, yb), (xa, yb)], black)

    def stroke(self, points, widths):
        """A pen of round tip along the polyline POINTS, its width varying linearly
        from point to point as WIDTHS says."""
        for (p, wp), (q, wq) in zip(zip(points, widths), zip(points[1:], widths[1:])):
            dx, dy = q[0] - p[0], q[1] - p[1]
            length2 = dx * dx + dy * dy

            def inside(x, y, p=p, wp=wp, wq=wq, dx=dx, dy=dy, length2=length2):
                t = 0.0 if length2 == 0 else ((x - p[0]) * dx + (y - p[1]) * dy) / length2
                t = min(1.0, max(0.0, t))
                ex, ey = x - (p[0] + t * dx), y - (p[1] + t * dy)
                half = (wp + t * (wq - wp)) / 2
                return ex * ex + ey * ey <= half * half

            m = max(wp, wq) / 2
            self.paint(inside, (min(p[0], q[0]) - m, max(p[0], q[0]) + m,
                                min(p[1], q[1]) - m, max(p[1], q[1]) + m))

    def pen(self, curves, widths, steps=24):
        """A stroke along joined cubic curves (each given by its three last
        points, the first curve by all four), its width running through WIDTHS
        (one per curve end)."""
        points, ws = [curves[0][0]], [widths[0]]
        start = curves[0][0]
        for k, curve in enumerate(curves):
            p1, p2, p3 = curve[-3:]
            piece = bezier(start, p1, p2, p3, steps)
            points += piece[1:]
            ws += [widths[k] + (widths[k + 1] - widths[k]) * i / steps for i in range(1, steps + 1)]
            start = p3
        self.stroke(points, ws)

    def pbm(self):
        out = bytearray(b"P4\n%d %d\n" % (self.width, self.height))
        for row in self.rows:
            for start in range(0, self.width, 8):
                byte = 0
                for bit, black in enumerate(row[start:start + 8]):
                    if black:
                        byte |= 0x80 >> bit
                out.append(byte)
        return bytes(out)


def bezier(p0, p1, p2, p3, steps):
    """Points of a cubic Bézier curve, for strokes along curves."""
    return curves.points(p0, p1, p2, p3, steps)


def outline(*curves, steps=24):
    """The points of joined cubic curves (the first given by four points, the
    others by their three last), for filled shapes with curved edges."""
    points = [curves[0][0]]
    for curve in curves:
        points += bezier(points[-1], *curve[-3:], steps)[1:]
    return points


# Noteheads.

def notehead_black(canvas):
    canvas.ellipse(0.66, 0.0, 0.66, 0.42, 20)


def notehead_half(canvas):
    canvas.ellipse(0.66, 0.0, 0.66, 0.42, 20)
    canvas.ellipse(0.66, 0.0, 0.52, 0.2, 35, black=False)


def notehead_whole(canvas, x=0.0):
    canvas.ellipse(x + 0.84, 0.0, 0.84, 0.46)
    canvas.ellipse(x + 0.84, 0.0, 0.4, 0.24, 62, black=False)


def notehead_double_whole(canvas):
    notehead_whole(canvas, 0.33)
    for x in (0.0, 0.2, 2.19, 2.39):
        canvas.rectangle(x, -0.62, x + 0.09, 0.62)


def notehead_double_whole_square(canvas):
    # The square breve: thick top and bottom, a pair of thin lines each side.
    canvas.rectangle(0.0, 0.27, 2.0, 0.5)
    canvas.rectangle(0.0, -0.5, 2.0, -0.27)
    for x in (0.0, 0.2, 1.71, 1.91):
        canvas.rectangle(x, -0.75, x + 0.09, 0.75)


def mensural_white_longa(canvas):
    # The square note with its stem down on the right.
    canvas.rectangle(0.0, 0.27, 1.6, 0.5)
    canvas.rectangle(0.0, -0.5, 1.6, -0.27)
    canvas.rectangle(0.0, -0.5, 0.16, 0.5)
    canvas.rectangle(1.44, -2.5, 1.6, 0.5)


# Clefs.

def g_clef(canvas):
    # One pen stroke: out of the spiral about the G line, up into the loop
    # above the staff, down the stem across the spiral, and a hook ending in a
    # ball.
    centre_x, centre_y = 1.3, 0.1
    points, widths = [], []
    steps = 72
    for i in range(steps + 1):
        # From inside, clockwise, one and a half turns out to the left side.
        theta = -3.0 * math.pi * i / steps
        radius = 0.18 + 0.92 * i / steps
        points.append((centre_x + radius * math.cos(theta), centre_y + radius * math.sin(theta)))
        # Thick on the outer left, thin at the top and the bottom.
        widths.append(0.1 + 0.3 * max(0.0, -math.cos(theta)) * i / steps)
    parts = [
        ((0.4, 1.35), (2.2, 2.0), (2.0, 3.6), 0.38, 0.16),
        ((1.9, 4.6), (1.1, 4.8), (1.15, 3.8), 0.16, 0.13),
        ((1.2, 2.2), (1.55, 0.5), (1.6, -1.9), 0.13, 0.18),
        ((1.65, -2.7), (0.6, -2.9), (0.6, -2.2), 0.18, 0.12),
    ]
    for c1, c2, end, width_start, width_end in parts:
        piece = bezier(points[-1], c1, c2, end, 30)
        points += piece[1:]
        widths += [width_start + (width_end - width_start) * i / 30 for i in range(1, 31)]
    canvas.stroke(points, widths)
    canvas.ellipse(0.86, -2.2, 0.3, 0.3, 0)


def f_clef(canvas):
    # The ball on the F line, the arc over it, thick down the right, thin in
    # the tail; the two dots about the line.
    canvas.ellipse(0.34, -0.02, 0.34, 0.34)
    canvas.pen([((0.08, 0.2), (0.2, 0.95), (1.45, 1.25), (1.85, 0.3)),
                ((2.2, -0.8), (1.3, -2.0), (0.05, -2.6))], [0.1, 0.44, 0.08])
    canvas.ellipse(2.52, 0.5, 0.15, 0.15)
    canvas.ellipse(2.52, -0.5, 0.15, 0.15)


def c_clef(canvas):
    # A thick and a thin bar, and two curls that meet in a point at the
    # middle line, each ending in a ball.
    canvas.rectangle(0.0, -2.0, 0.42, 2.0)
    canvas.rectangle(0.6, -2.0, 0.72, 2.0)
    for sign in (1, -1):
        canvas.pen([((0.72, 0.0), (1.1, sign * 0.3), (1.35, sign * 0.55), (1.55, sign * 0.45)),
                    ((2.6, sign * 0.3), (2.8, sign * 1.3), (2.45, sign * 1.75)),
                    ((2.1, sign * 2.15), (1.35, sign * 2.05), (1.45, sign * 1.55))],
                   [0.06, 0.16, 0.4, 0.1])
        canvas.ellipse(1.63, sign * 1.5, 0.25, 0.25)


def percussion_clef(canvas):
    canvas.rectangle(0.4, -1.0, 0.8, 1.0)
    canvas.rectangle(1.2, -1.0, 1.6, 1.0)


def clef_curl(canvas):
    # A spiral about the origin that runs out into a long tail, thick and thin
    # like a pen stroke.
    points, widths = [], []
    steps = 90
    for i in range(steps + 1):
        theta = 2.6 * math.pi * i / steps
        radius = 0.1 + 0.16 * theta
        points.append((radius * math.cos(theta + math.pi), radius * math.sin(theta + math.pi)))
        widths.append(0.1 + 0.18 * abs(math.sin(theta / 2)))
    tail = bezier(points[-1], (0.4, 3.2), (-0.9, 3.3), (0.1, -1.9), 40)
    points += tail[1:]
    widths += [0.12 + 0.1 * math.sin(math.pi * i / 40) for i in range(1, 41)]
    canvas.stroke(points, widths)


# Time signatures: the digits are two spaces high, centred on the middle line.

def ball(canvas, x, y, r=0.21):
    canvas.ellipse(x, y, r, r)


def digit_0(canvas):
    canvas.ellipse(0.72, 0.0, 0.72, 1.0)
    canvas.ellipse(0.72, 0.0, 0.3, 0.74, black=False)


def digit_1(canvas):
    canvas.rectangle(0.5, -1.0, 0.9, 1.0)
    canvas.polygon([(0.5, 1.0), (0.9, 1.0), (0.9, 0.75), (0.12, 0.25), (0.08, 0.38)])


def digit_2(canvas):
    canvas.pen([((0.32, 0.5), (0.25, 0.95), (0.75, 1.02), (0.95, 0.9)),
                ((1.4, 0.65), (1.35, 0.1), (0.95, -0.2)),
                ((0.6, -0.45), (0.25, -0.7), (0.18, -0.85))], [0.12, 0.16, 0.38, 0.2])
    ball(canvas, 0.38, 0.5, 0.24)
    canvas.polygon([(0.1, -1.0), (1.4, -1.0), (1.4, -0.66), (0.5, -0.72), (0.1, -0.7)])


def digit_3(canvas):
    canvas.pen([((0.3, 0.6), (0.35, 0.95), (0.7, 1.0), (0.9, 0.98)),
                ((1.35, 0.92), (1.35, 0.18), (0.62, 0.06))], [0.1, 0.14, 0.1])
    canvas.pen([((0.62, 0.06), (1.45, 0.0), (1.5, -0.7), (1.0, -0.93)),
                ((0.55, -1.1), (0.2, -0.85), (0.25, -0.6))], [0.1, 0.42, 0.12])
    ball(canvas, 0.37, 0.6, 0.22)
    ball(canvas, 0.37, -0.6, 0.23)
    canvas.pen([((0.8, 0.9), (1.2, 0.8), (1.2, 0.3), (0.9, 0.14))], [0.3, 0.12])


def digit_4(canvas):
    canvas.rectangle(0.88, -1.0, 1.26, 1.0)
    canvas.polygon([(0.88, 1.0), (1.05, 1.0), (0.3, -0.38), (0.1, -0.38)])
    canvas.rectangle(0.1, -0.5, 1.5, -0.3)


def digit_5(canvas):
    canvas.polygon([(0.3, 0.72), (1.3, 0.72), (1.35, 1.0), (0.3, 1.0)])
    canvas.rectangle(0.3, 0.05, 0.46, 1.0)
    canvas.pen([((0.38, 0.12), (0.8, 0.4), (1.5, 0.2), (1.42, -0.4)),
                ((1.35, -0.95), (0.5, -1.15), (0.25, -0.65))], [0.12, 0.42, 0.12])
    ball(canvas, 0.36, -0.58, 0.23)


def digit_6(canvas):
    canvas.ellipse(0.75, -0.4, 0.68, 0.6)
    canvas.ellipse(0.8, -0.4, 0.25, 0.38, black=False)
    canvas.pen([((0.2, -0.4), (0.05, 0.35), (0.5, 1.0), (0.95, 0.98)),
                ((1.25, 0.95), (1.3, 0.85), (1.25, 0.75))], [0.36, 0.14, 0.1])
    ball(canvas, 1.12, 0.66, 0.22)


def digit_7(canvas):
    canvas.polygon([(0.1, 0.68), (1.45, 0.68), (1.45, 1.0), (0.1, 1.0)])
    canvas.pen([((1.3, 0.8), (0.75, 0.2), (0.55, -0.4), (0.62, -0.9))], [0.16, 0.4])


def digit_8(canvas):
    canvas.ellipse(0.75, 0.5, 0.56, 0.5)
    canvas.ellipse(0.75, -0.48, 0.68, 0.53)
    canvas.ellipse(0.78, 0.52, 0.22, 0.24, -25, black=False)
    canvas.ellipse(0.72, -0.48, 0.28, 0.26, -25, black=False)


def time_common(canvas, cut=False):
    canvas.pen([((1.2, 0.62), (0.95, 1.05), (0.25, 1.05), (0.1, 0.2)),
                ((-0.05, -0.9), (1.0, -1.25), (1.38, -0.5))], [0.1, 0.42, 0.1])
    ball(canvas, 1.05, 0.56, 0.24)
    if cut:
        canvas.rectangle(0.68, -1.35, 0.82, 1.35)


# Accidentals.

def accidental_sharp(canvas):
    for x, low, high in ((0.3, -1.3, 1.1), (0.76, -1.1, 1.3)):
        canvas.polygon([(x - 0.05, low), (x + 0.05, low), (x + 0.05, high), (x - 0.05, high)])
    for y in (-0.4, 0.4):
        canvas.polygon([(0.0, y - 0.27), (1.06, y + 0.05), (1.06, y + 0.27), (0.0, y - 0.05)])


def accidental_flat(canvas, x=0.0):
    canvas.polygon([(x, -0.5), (x + 0.12, -0.5), (x + 0.12, 1.75), (x, 1.75)])
    bowl = bezier((x + 0.06, 0.2), (x + 0.5, 0.62), (x + 1.05, 0.3), (x + 0.06, -0.46), 24)
    canvas.stroke(bowl, [0.1 + 0.16 * math.sin(math.pi * i / 24) for i in range(25)])


def accidental_double_flat(canvas):
    accidental_flat(canvas)
    accidental_flat(canvas, 0.62)


def accidental_natural(canvas):
    canvas.rectangle(0.0, -0.7, 0.12, 1.35)
    canvas.rectangle(0.55, -1.35, 0.67, 0.7)
    for y in (-0.45, 0.45):
        canvas.polygon([(0.0, y - 0.2), (0.67, y - 0.02), (0.67, y + 0.24), (0.0, y + 0.06)])


def accidental_double_sharp(canvas):
    # A bold x: thin arms from the middle into a square blob at each corner.
    for sign in (1, -1):
        canvas.stroke([(0.5 - 0.4, -sign * 0.4), (0.5 + 0.4, sign * 0.4)], [0.14, 0.14])
    for x in (0.0, 0.64):
        for y in (-0.5, 0.14):
            canvas.rectangle(x, y, x + 0.36, y + 0.36)


# Articulations, fermata and ornaments, drawn above; those below are turned over.

def accent(canvas):
    canvas.stroke([(0.07, 0.61), (1.28, 0.33), (0.07, 0.05)], [0.13, 0.13, 0.13])


def staccato(canvas):
    canvas.ellipse(0.17, 0.17, 0.17, 0.17)


def marcato(canvas):
    canvas.polygon([(0.0, 0.0), (0.44, 1.0), (0.62, 1.0), (0.95, 0.0), (0.66, 0.0),
                    (0.47, 0.62), (0.12, 0.0)])


def fermata(canvas):
    points = [(1.17 - 1.1 * math.cos(math.pi * i / 48), 0.06 + 1.08 * math.sin(math.pi * i / 48))
              for i in range(49)]
    canvas.stroke(points, [0.08 + 0.22 * math.sin(math.pi * i / 48) ** 2 for i in range(49)])
    canvas.ellipse(1.17, 0.2, 0.19, 0.19)


def turn(canvas):
    canvas.pen([((0.2, 0.28), (0.0, 0.55), (0.3, 0.78), (0.55, 0.62)),
                ((0.72, 0.5), (0.85, 0.2), (1.05, 0.1)),
                ((1.3, 0.0), (1.5, 0.25), (1.28, 0.45))], [0.08, 0.1, 0.24, 0.08])
    ball(canvas, 0.3, 0.22, 0.16)
    ball(canvas, 1.2, 0.52, 0.16)


def short_trill(canvas, mordent=False):
    # Two teeth of a zigzag, thin up and thick down, with a short lead-in.
    points = [(0.0, 0.25), (0.4, 0.7), (0.78, 0.3), (1.16, 0.75), (1.54, 0.35), (1.92, 0.8),
              (2.3, 0.4)]
    for k, (p, q) in enumerate(zip(points, points[1:])):
        thick = 0.3 if k % 2 else 0.11
        canvas.stroke([p, q], [thick, thick])
    if mordent:
        canvas.rectangle(1.1, -0.25, 1.22, 1.3)


def segno(canvas):
    canvas.pen([((1.45, 2.0), (1.4, 2.45), (0.45, 2.5), (0.48, 1.95)),
                ((0.5, 1.5), (1.55, 1.25), (1.55, 0.72)),
                ((1.55, 0.15), (0.6, 0.1), (0.55, 0.6))], [0.08, 0.36, 0.36, 0.08])
    ball(canvas, 1.44, 1.95, 0.2)
    ball(canvas, 0.56, 0.62, 0.2)
    canvas.stroke([(0.15, 0.15), (1.85, 2.45)], [0.14, 0.14])
    ball(canvas, 0.42, 1.55, 0.18)
    ball(canvas, 1.58, 1.05, 0.18)


def coda(canvas):
    canvas.ellipse(1.7, 1.6, 1.05, 1.25)
    canvas.ellipse(1.7, 1.6, 0.75, 1.12, black=False)
    canvas.rectangle(0.0, 1.54, 3.4, 1.66)
    canvas.rectangle(1.64, 0.0, 1.76, 3.2)


def brace(canvas):
    # One staff height from its lower tip to its upper one, thickest half way
    # to the point in the middle; a notation program stretches it over the
    # staves it joins.
    canvas.pen([((0.3, 4.0), (0.12, 3.76), (0.11, 3.32), (0.12, 3.0)),
                ((0.13, 2.55), (0.11, 2.14), (0.0, 2.0)),
                ((0.11, 1.86), (0.13, 1.45), (0.12, 1.0)),
                ((0.11, 0.68), (0.12, 0.24), (0.3, 0.0))], [0.03, 0.12, 0.04, 0.12, 0.03])


# Rests.

def rest_block(canvas, x, width, low, high):
    canvas.rectangle(x, low, x + width, high)


def rest_half(canvas):
    # The block sits on its line, overlapping it by half a line.
    rest_block(canvas, 0.0, 1.08, -STAFF_LINE / 2, 0.5)


def rest_whole(canvas):
    rest_block(canvas, 0.0, 1.16, -0.5, STAFF_LINE / 2)


def rest_quarter(canvas):
    points = [(0.3, 1.45), (0.78, 0.82), (0.32, 0.3), (0.82, -0.42)]
    canvas.stroke(points, [0.12, 0.36, 0.36, 0.14])
    hook = bezier((0.82, -0.42), (0.2, -0.7), (0.1, -0.95), (0.58, -1.4), 16)
    canvas.stroke(hook, [0.14 + 0.12 * math.sin(math.pi * i / 16) for i in range(17)])


def rest_flagged(canvas, hooks):
    """Eighth to 128th rests: a slanted stem with one hook (a ball and a curve)
    a space apart for each flag, the top on the space above the middle line."""
    top = 0.62 + (1.0 if hooks > 2 else 0.0)
    slope = 0.26
    right = 0.7 + slope * (hooks - 1)
    stem_bottom = top - hooks - 0.25 if hooks > 1 else -1.0
    canvas.stroke([(right + 0.2, top + 0.04), (right + 0.2 - slope * (top - stem_bottom), stem_bottom)],
                  [0.13, 0.11])
    for k in range(hooks):
        y = top - k
        x = right + 0.2 - slope * k
        canvas.pen([((x, y), (x - 0.15, y - 0.2), (x - 0.45, y - 0.3), (x - 0.68, y - 0.2))],
                   [0.12, 0.09])
        ball(canvas, x - 0.66, y - 0.08, 0.2)


def rest_h_bar(canvas):
    canvas.rectangle(0.1, -0.38, 3.23, 0.38)
    canvas.rectangle(0.0, -1.0, 0.13, 1.0)
    canvas.rectangle(3.2, -1.0, 3.33, 1.0)


def repeat_bars(canvas, bars):
    for k in range(bars):
        x = 0.8 * k
        canvas.polygon([(x + 0.0, -1.0), (x + 0.45, -1.0), (x + 1.55, 1.0), (x + 1.1, 1.0)])
    ball(canvas, 0.32, 0.5, 0.2)
    ball(canvas, 0.8 * (bars - 1) + 1.23, -0.5, 0.2)


def pedal_ped(canvas):
    # "Ped." in a bold hand: the P's slanted stem and bowl, an e, a d, a dot.
    canvas.stroke([(0.35, 0.12), (0.62, 2.0)], [0.3, 0.24])
    canvas.rectangle(0.05, 0.0, 0.72, 0.14)
    canvas.pen([((0.62, 1.98), (1.25, 2.15), (1.6, 1.75), (1.25, 1.35)),
                ((1.0, 1.1), (0.7, 1.1), (0.52, 1.2))], [0.12, 0.3, 0.12])
    canvas.pen([((1.45, 0.42), (1.8, 0.5), (2.05, 0.65), (1.88, 0.86)),
                ((1.7, 1.0), (1.35, 0.8), (1.38, 0.4)),
                ((1.42, 0.0), (1.8, -0.05), (2.0, 0.22))], [0.1, 0.14, 0.24, 0.1])
    canvas.ellipse(2.5, 0.42, 0.36, 0.44)
    canvas.ellipse(2.48, 0.42, 0.16, 0.26, black=False)
    canvas.pen([((2.78, 0.1), (2.85, 0.9), (2.95, 1.6), (2.7, 1.85))], [0.2, 0.12])
    ball(canvas, 3.2, 0.12, 0.13)


def pedal_up(canvas):
    # The release: a ring with eight spokes ending in balls.
    canvas.ellipse(1.0, 1.0, 0.42, 0.42)
    canvas.ellipse(1.0, 1.0, 0.22, 0.22, black=False)
    for k in range(8):
        a = math.pi * k / 4 + math.pi / 8
        canvas.stroke([(1.0 + 0.4 * math.cos(a), 1.0 + 0.4 * math.sin(a)),
                       (1.0 + 0.78 * math.cos(a), 1.0 + 0.78 * math.sin(a))], [0.14, 0.1])
        ball(canvas, 1.0 + 0.82 * math.cos(a), 1.0 + 0.82 * math.sin(a), 0.14)


# Flags: the origin at the end of the stem on its left edge; the flag
# covers the stem's width there and curls away from the notehead.

def flag(canvas, flags):
    for k in range(flags):
        y = -0.8 * k
        length = 3.2 - 0.8 * (flags - 1) if k == flags - 1 else 2.0
        inner = 1.0 if k == flags - 1 else 0.8
        canvas.polygon(outline(((0.0, y), (0.3, y - 0.4), (1.08, y - 0.85), (1.02, y - length * 0.6)),
                               ((0.99, y - length * 0.8), (0.88, y - length * 0.92),
                                (0.7, y - length)),
                               ((0.84, y - length * 0.75), (0.8, y - inner - 0.5),
                                (STEM, y - inner)))
                       + [(0.0, y - inner)])
    canvas.rectangle(0.0, -0.8 * (flags - 1) - 1.0, STEM, 0.0)


def augmentation_dot(canvas):
    canvas.ellipse(0.2, 0.0, 0.2, 0.2)


# The views of the variants: the same drawing turned over about its origin's
# line, or drawn smaller.
FLIP = (1, 0, 0, -1, 0, 0)
CLEF_CHANGE = (0.8, 0, 0, 0.8, 0, 0)


def half_turn(x, y):
    """Turned by half a turn about (X, Y): a 9 from a 6."""
    return (-1, 0, 0, -1, 2 * x, 2 * y)


def shrunk(box, factor):
    return tuple(v * factor for v in box)


def flipped(box):
    x0, x1, y0, y1 = box
    return (x0, x1, -y1, -y0)


CLEF_G_BOX = (0.0, 2.8, -3.0, 4.8)
CLEF_F_BOX = (0.0, 2.8, -2.8, 1.4)
CLEF_C_BOX = (0.0, 2.9, -2.2, 2.2)
DIGIT_BOX = (0.0, 1.6, -1.12, 1.12)
FLAG8_BOX = (0.0, 1.2, -3.4, 0.1)
FLAG16_BOX = (0.0, 1.2, -3.4, 0.1)
ACCENT_BOX = (0.0, 1.4, -0.04, 0.72)
STACCATO_BOX = (0.0, 0.4, -0.06, 0.4)
MARCATO_BOX = (0.0, 1.0, -0.06, 1.06)
FERMATA_BOX = (0.0, 2.4, -0.06, 1.36)

# name: (drawing, box x0 x1 y0 y1 in staff spaces around the origin[, view])
GLYPHS = {
    "gClef": (g_clef, CLEF_G_BOX),
    "cClef": (c_clef, CLEF_C_BOX),
    "fClef": (f_clef, CLEF_F_BOX),
    "unpitchedPercussionClef1": (percussion_clef, (0.0, 2.0, -1.1, 1.1)),
    "gClefChange": (g_clef, shrunk(CLEF_G_BOX, 0.8), CLEF_CHANGE),
    "cClefChange": (c_clef, shrunk(CLEF_C_BOX, 0.8), CLEF_CHANGE),
    "fClefChange": (f_clef, shrunk(CLEF_F_BOX, 0.8), CLEF_CHANGE),
    "timeSig0": (digit_0, DIGIT_BOX),
    "timeSig1": (digit_1, DIGIT_BOX),
    "timeSig2": (digit_2, DIGIT_BOX),
    "timeSig3": (digit_3, DIGIT_BOX),
    "timeSig4": (digit_4, DIGIT_BOX),
    "timeSig5": (digit_5, DIGIT_BOX),
    "timeSig6": (digit_6, DIGIT_BOX),
    "timeSig7": (digit_7, DIGIT_BOX),
    "timeSig8": (digit_8, DIGIT_BOX),
    "timeSig9": (digit_6, DIGIT_BOX, half_turn(0.78, 0.0)),
    "timeSigCommon": (time_common, (-0.1, 1.6, -1.2, 1.2)),
    "timeSigCutCommon": (lambda canvas: time_common(canvas, cut=True), (-0.1, 1.6, -1.45, 1.45)),
    "noteheadDoubleWhole": (notehead_double_whole, (0.0, 2.52, -0.7, 0.7)),
    "noteheadDoubleWholeSquare": (notehead_double_whole_square, (0.0, 2.04, -0.8, 0.8)),
    "noteheadWhole": (notehead_whole, (0.0, 1.72, -0.52, 0.52)),
    "noteheadHalf": (notehead_half, (0.0, 1.32, -0.52, 0.52)),
    "noteheadBlack": (notehead_black, (0.0, 1.32, -0.52, 0.52)),
    "mensuralWhiteLonga": (mensural_white_longa, (0.0, 1.64, -2.6, 0.6)),
    "augmentationDot": (augmentation_dot, (0.0, 0.4, -0.26, 0.26)),
    "flag8thUp": (lambda canvas: flag(canvas, 1), FLAG8_BOX),
    "flag8thDown": (lambda canvas: flag(canvas, 1), flipped(FLAG8_BOX), FLIP),
    "flag16thUp": (lambda canvas: flag(canvas, 2), FLAG16_BOX),
    "flag16thDown": (lambda canvas: flag(canvas, 2), flipped(FLAG16_BOX), FLIP),
    "accidentalFlat": (accidental_flat, (0.0, 0.92, -0.68, 1.8)),
    "accidentalNatural": (accidental_natural, (0.0, 0.72, -1.45, 1.45)),
    "accidentalSharp": (accidental_sharp, (0.0, 1.08, -1.4, 1.4)),
    "accidentalDoubleSharp": (accidental_double_sharp, (0.0, 1.04, -0.6, 0.6)),
    "accidentalDoubleFlat": (accidental_double_flat, (0.0, 1.54, -0.68, 1.8)),
    "articAccentAbove": (accent, ACCENT_BOX),
    "articAccentBelow": (accent, flipped(ACCENT_BOX), FLIP),
    "articStaccatoAbove": (staccato, STACCATO_BOX),
    "articStaccatoBelow": (staccato, flipped(STACCATO_BOX), FLIP),
    "articMarcatoAbove": (marcato, MARCATO_BOX),
    "articMarcatoBelow": (marcato, flipped(MARCATO_BOX), FLIP),
    "fermataAbove": (fermata, FERMATA_BOX),
    "fermataBelow": (fermata, flipped(FERMATA_BOX), FLIP),
    "restLonga": (lambda canvas: rest_block(canvas, 0.0, 0.5, -1.0, 1.0), (0.0, 0.56, -1.1, 1.1)),
    "restDoubleWhole": (lambda canvas: rest_block(canvas, 0.0, 0.5, 0.0, 1.0), (0.0, 0.56, -0.1, 1.1)),
    "restWhole": (rest_whole, (0.0, 1.24, -0.6, 0.12)),
    "restHalf": (rest_half, (0.0, 1.16, -0.12, 0.6)),
    "restQuarter": (rest_quarter, (0.0, 1.08, -1.6, 1.6)),
    "rest8th": (lambda canvas: rest_flagged(canvas, 1), (0.0, 1.1, -1.1, 0.8)),
    "rest16th": (lambda canvas: rest_flagged(canvas, 2), (0.0, 1.36, -1.75, 0.8)),
    "rest32nd": (lambda canvas: rest_flagged(canvas, 3), (0.0, 1.62, -1.75, 1.8)),
    "rest64th": (lambda canvas: rest_flagged(canvas, 4), (0.0, 1.88, -2.75, 1.8)),
    "rest128th": (lambda canvas: rest_flagged(canvas, 5), (0.0, 2.14, -3.75, 1.8)),
    "restHBar": (rest_h_bar, (0.0, 3.4, -1.1, 1.1)),
    "repeat1Bar": (lambda canvas: repeat_bars(canvas, 1), (0.0, 1.7, -1.1, 1.1)),
    "repeat2Bars": (lambda canvas: repeat_bars(canvas, 2), (0.0, 2.5, -1.1, 1.1)),
    "ornamentTurn": (turn, (0.0, 1.6, -0.04, 0.96)),
    "ornamentShortTrill": (short_trill, (-0.1, 2.45, -0.04, 1.0)),
    "ornamentMordent": (lambda canvas: short_trill(canvas, mordent=True), (-0.1, 2.45, -0.35, 1.4)),
    "keyboardPedalPed": (pedal_ped, (0.0, 3.4, -0.1, 2.2)),
    "keyboardPedalUp": (pedal_up, (0.0, 2.0, -0.02, 2.02)),
    "brace": (brace, (-0.04, 0.36, -0.04, 4.04)),
    "segno": (segno, (0.0, 2.0, -0.06, 2.6)),
    "coda": (coda, (0.0, 3.4, -0.06, 3.26)),
    "clefCurl": (clef_curl, (-1.6, 1.6, -2.2, 3.0)),
}


def draw(name, height):
    drawing, box, *view = GLYPHS[name]
    canvas = Canvas(box, height / 4, *view)
    drawing(canvas)
    return canvas


def number(value):
    return ("%.6f" % (value + 0.0)).rstrip("0").rstrip(".")


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(GLYPHS))
        return 0
    if len(argv) == 3 and argv[1] == "--table":
        height = float(argv[2])
        print("name\theight\tcx\tcy\tcode point")
        for name, (_, (x0, _, _, y1), *_) in GLYPHS.items():
            space = height / 4
            print("%s\t%s\t%s\t%s" % (name, number(height), number(-x0 * space), number(y1 * space)))
        return 0
    if len(argv) == 3 and argv[1] in GLYPHS:
        sys.stdout.buffer.write(draw(argv[1], float(argv[2])).pbm())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
