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
marks. The clef changes are the clefs drawn smaller, the marks below the
staff those above turned over. The curl is a clef-like shape of no standard,
centred on its origin. The sizes are those of common engraving practice
(sizes.tsv beside this script lists them), the noteheads' left edge is at
x = 0 and their right edge a stem's width past where abcm2ps puts an up-stem.

The shapes are exact (ellipses, polygons, and pens with a round or oval tip
moved along cubic curves), and a pixel is black where its centre lies in
one, so a bitmap is as smooth as its pixels allow: drawn at the staff height
of 400 pixels of glyphs.tsv (100 pixels a staff space, as a 1200 dpi scan of
a large engraving has), the traced outlines show no facets at any zoom.
The bitmap covers a fixed box around the origin with a margin of white, so
that no glyph is cut off by its edge, and the centre given to inktrace
(pixels from the left and from the top) follows from the box and the staff
height alone; --table prints it (with the code point column empty: the names
are the standard ones, or the curl's, which has none). The stem and staff
line thickness are the font's, from engraving.tsv beside this script.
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


IDENTITY = (1, 0, 0, 1, 0, 0)
# A pen's tip: (roundness, angle in degrees), an ellipse whose short axis is
# ROUNDNESS times its long one, the long axis at ANGLE. A width given with
# it is the long axis's.
ROUND = (1.0, 0.0)


class Canvas:
    """A bitmap over the box X0..X1 x Y0..Y1 (staff spaces) at SPACE pixels per
    space. The shapes are drawn in their own coordinates, which VIEW
    (a, b, c, d, e, f: x' = a x + b y + e, y' = c x + d y + f) maps into the
    box. A pixel is black where its centre lies in a shape; each shape is
    filled row by row from its exact outline, so that the bitmap is as
    smooth as its pixels allow."""

    def __init__(self, box, space, view=IDENTITY):
        self.x0, self.x1, self.y0, self.y1 = box
        self.space = space
        self.width = round((self.x1 - self.x0) * space)
        self.height = round((self.y1 - self.y0) * space)
        self.rows = [bytearray(self.width) for _ in range(self.height)]
        self.view = view
        a, b, c, d, _, _ = view
        det = a * d - b * c
        # The inverse of the view's linear part, which shapes are given in.
        self.back = (d / det, -b / det, -c / det, a / det)

    def place(self, point):
        """POINT of the drawing in the box's coordinates."""
        a, b, c, d, e, f = self.view
        return (a * point[0] + b * point[1] + e, c * point[0] + d * point[1] + f)

    def rows_between(self, low, high):
        """The rows whose centres lie between the heights LOW and HIGH."""
        first = max(0, math.ceil((self.y1 - high) * self.space - 0.5))
        last = min(self.height - 1, math.floor((self.y1 - low) * self.space - 0.5))
        return range(first, last + 1)

    def row_height(self, r):
        return self.y1 - (r + 0.5) / self.space

    def span(self, r, low, high, black):
        """The pixels of row R whose centres lie between LOW and HIGH across."""
        first = max(0, math.ceil((low - self.x0) * self.space - 0.5))
        last = min(self.width - 1, math.floor((high - self.x0) * self.space - 0.5))
        if first <= last:
            self.rows[r][first:last + 1] = (b"\1" if black else b"\0") * (last + 1 - first)

    def shaped(self, m):
        """The matrix M (m00, m01, m10, m11, of the drawing's coordinates)
        applied to the box's."""
        m00, m01, m10, m11 = m
        i00, i01, i10, i11 = self.back
        return (m00 * i00 + m01 * i10, m00 * i01 + m01 * i11,
                m10 * i00 + m11 * i10, m10 * i01 + m11 * i11)

    def quadric(self, centre, m, radius, black=True):
        """The points X of the box with |M (X - CENTRE)| <= RADIUS."""
        m00, m01, m10, m11 = m
        det = m00 * m11 - m01 * m10
        half = radius * math.hypot(m10, m00) / abs(det)
        uu = m00 * m00 + m10 * m10
        for r in self.rows_between(centre[1] - half, centre[1] + half):
            dy = self.row_height(r) - centre[1]
            w0, w1 = m01 * dy, m11 * dy
            uw = m00 * w0 + m10 * w1
            discriminant = uw * uw - uu * (w0 * w0 + w1 * w1 - radius * radius)
            if discriminant >= 0:
                root = math.sqrt(discriminant)
                self.span(r, centre[0] + (-uw - root) / uu, centre[0] + (-uw + root) / uu, black)

    def ellipse(self, cx, cy, a, b, degrees=0, black=True):
        t = math.radians(degrees)
        cos_t, sin_t = math.cos(t), math.sin(t)
        m = self.shaped((cos_t / a, sin_t / a, -sin_t / b, cos_t / b))
        self.quadric(self.place((cx, cy)), m, 1.0, black)

    def polygon(self, *contours, black=True):
        """Fills polygons (even-odd rule: a contour inside another is a hole)."""
        edges = []
        for points in contours:
            placed = [self.place(p) for p in points]
            edges += zip(placed, placed[1:] + placed[:1])
        ys = [p[1] for edge in edges for p in edge]
        for r in self.rows_between(min(ys), max(ys)):
            y = self.row_height(r)
            xs = sorted(xa + (y - ya) * (xb - xa) / (yb - ya)
                        for (xa, ya), (xb, yb) in edges if (ya > y) != (yb > y))
            for low, high in zip(xs[0::2], xs[1::2]):
                self.span(r, low, high, black)

    def rectangle(self, xa, ya, xb, yb, black=True):
        self.polygon([(xa, ya), (xb, ya), (xb, yb), (xa, yb)], black=black)

    def sweep(self, points, widths, nib=ROUND):
        """A pen moved along the polyline POINTS: its tip an ellipse (see
        ROUND) of the width of WIDTHS at each point, changing linearly in
        between."""
        roundness, degrees = nib
        t = math.radians(degrees)
        cos_t, sin_t = math.cos(t), math.sin(t)
        # Drawing coordinates to those in which the tip is a circle.
        m = self.shaped((cos_t, sin_t, -sin_t / roundness, cos_t / roundness))
        m00, m01, m10, m11 = m
        det = m00 * m11 - m01 * m10
        reach = math.hypot(m10, m00) / abs(det)
        placed = [self.place(p) for p in points]
        radii = [w / 2 for w in widths]
        for (p, rp), (q, rq) in zip(zip(placed, radii), zip(placed[1:], radii[1:])):
            self.capsule(p, rp, q, rq, m, reach)
        if len(placed) == 1:
            self.quadric(placed[0], m, radii[0])

    def capsule(self, p, rp, q, rq, m, reach):
        """The pen's tip at P (radius RP) and at Q (RQ) and the band between,
        in the coordinates M makes a circle of the tip; REACH is how far up
        a radius of 1 reaches in the box."""
        m00, m01, m10, m11 = m
        pp = (m00 * p[0] + m01 * p[1], m10 * p[0] + m11 * p[1])
        qq = (m00 * q[0] + m01 * q[1], m10 * q[0] + m11 * q[1])
        dx, dy = qq[0] - pp[0], qq[1] - pp[1]
        length = math.hypot(dx, dy)
        low = min(p[1] - rp * reach, q[1] - rq * reach)
        high = max(p[1] + rp * reach, q[1] + rq * reach)
        uu = m00 * m00 + m10 * m10
        if length > 0:
            e0, e1 = dx / length, dy / length
            slope = (rq - rp) / length
            # Along the band (s) and across it (h), as a x + b on a row.
            sa, ha = m00 * e0 + m10 * e1, -m00 * e1 + m10 * e0
        for r in self.rows_between(low, high):
            y = self.row_height(r)
            spans = []
            for centre, radius in ((p, rp), (q, rq)):
                cy = y - centre[1]
                w0, w1 = m01 * cy, m11 * cy
                uw = m00 * w0 + m10 * w1
                discriminant = uw * uw - uu * (w0 * w0 + w1 * w1 - radius * radius)
                if discriminant >= 0:
                    root = math.sqrt(discriminant)
                    spans.append((centre[0] + (-uw - root) / uu, centre[0] + (-uw + root) / uu))
            if length > 0:
                wx, wy = m01 * y - pp[0], m11 * y - pp[1]
                sb = wx * e0 + wy * e1
                hb = -wx * e1 + wy * e0
                # 0 <= s <= length and |h| <= rp + slope s.
                band = _solve([(-sa, -sb), (sa, sb - length), (ha - slope * sa, hb - slope * sb - rp),
                               (-ha - slope * sa, -hb - slope * sb - rp)])
                if band is not None:
                    spans.append(band)
            if spans:
                self.span(r, min(s[0] for s in spans), max(s[1] for s in spans), True)

    def pen(self, start, pieces, widths, nib=ROUND):
        """The pen along joined cubic curves from START (each piece a curve's
        two control points and its end), its width running smoothly through
        WIDTHS (one at START and one at each curve's end)."""
        points, ws = stroke_path(start, pieces, widths)
        self.sweep(points, ws, nib)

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


def _solve(inequalities):
    """The x with a x + b <= 0 for every (a, b), as (low, high), or None."""
    low, high = -math.inf, math.inf
    for a, b in inequalities:
        if a > 0:
            high = min(high, -b / a)
        elif a < 0:
            low = max(low, -b / a)
        elif b > 0:
            return None
    return (low, high) if low <= high else None


def curve_steps(p0, p1, p2, p3):
    """Steps enough that a curve's polygon is within a pixel's fraction of it
    at any height the workflow draws (a hundredth of a staff space)."""
    length = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in ((p0, p1), (p1, p2), (p2, p3)))
    return max(8, math.ceil(length / 0.01))


def stroke_path(start, pieces, widths):
    """The points of joined cubic curves from START and the width at each:
    a monotone cubic through WIDTHS, so that the pen's edge has no kink where
    two curves meet and never overshoots the widths given."""
    n = len(pieces)
    secants = [widths[k + 1] - widths[k] for k in range(n)]
    slopes = [secants[0]] + [0.0 if a * b <= 0 else 2 * a * b / (a + b)
                             for a, b in zip(secants, secants[1:])] + [secants[-1]]
    points, ws = [start], [widths[0]]
    p0 = start
    for k, (p1, p2, p3) in enumerate(pieces):
        steps = curve_steps(p0, p1, p2, p3)
        points += curves.points(p0, p1, p2, p3, steps)[1:]
        for i in range(1, steps + 1):
            t = i / steps
            h00, h10 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t
            h01, h11 = -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
            ws.append(h00 * widths[k] + h10 * slopes[k] + h01 * widths[k + 1] + h11 * slopes[k + 1])
        p0 = p3
    return points, ws


def outline(start, *pieces):
    """The points of joined cubic curves from START (each piece a curve's two
    control points and its end), for filled shapes with curved edges."""
    points = [start]
    for p1, p2, p3 in pieces:
        points += curves.points(points[-1], p1, p2, p3, curve_steps(points[-1], p1, p2, p3))[1:]
    return points


def arc(cx, cy, rx, ry, first, last, steps=None):
    """Points of an elliptic arc about (CX, CY) from angle FIRST to LAST
    (degrees, counterclockwise when LAST > FIRST)."""
    steps = steps or max(8, math.ceil(abs(last - first) / 180 * math.pi * max(rx, ry) / 0.01))
    return [(cx + rx * math.cos(math.radians(first + (last - first) * i / steps)),
             cy + ry * math.sin(math.radians(first + (last - first) * i / steps)))
            for i in range(steps + 1)]


# Noteheads: black and half heads are one outline, an ellipse turned by
# HEAD_TILT; their left edge is at x = 0, and at the height of their centre
# they reach a stem's width past where notation programs put the stems.

HEAD_WIDTH = 1.27
HEAD_HEIGHT = 1.0
HEAD_TILT = 18


def tilted_axes(width, height, degrees):
    """The semi-axes of an ellipse turned by DEGREES whose box is WIDTH x HEIGHT."""
    t = math.radians(degrees)
    c2, s2 = math.cos(t) ** 2, math.sin(t) ** 2
    w2, h2 = (width / 2) ** 2, (height / 2) ** 2
    return math.sqrt((w2 * c2 - h2 * s2) / (c2 - s2)), math.sqrt((h2 * c2 - w2 * s2) / (c2 - s2))


def notehead_black(canvas):
    a, b = tilted_axes(HEAD_WIDTH, HEAD_HEIGHT, HEAD_TILT)
    canvas.ellipse(HEAD_WIDTH / 2, 0.0, a, b, HEAD_TILT)


def notehead_half(canvas):
    notehead_black(canvas)
    # A narrow counter turned further than the head: thick at the top left
    # and the bottom right, thin where the counter's ends come near the edge.
    canvas.ellipse(HEAD_WIDTH / 2, 0.0, 0.52, 0.22, 36, black=False)


def notehead_whole(canvas, x=0.0):
    canvas.ellipse(x + 0.86, 0.0, 0.86, 0.53)
    canvas.ellipse(x + 0.86, 0.0, 0.46, 0.32, 58, black=False)


def notehead_double_whole(canvas):
    notehead_whole(canvas, 0.38)
    for x in (0.0, 0.22, 2.38, 2.6):
        canvas.rectangle(x, -0.64, x + 0.08, 0.64)


def notehead_double_whole_square(canvas):
    # The square breve: thick top and bottom, a pair of thin lines each side.
    canvas.rectangle(0.0, 0.27, 2.0, 0.5)
    canvas.rectangle(0.0, -0.5, 2.0, -0.27)
    for x in (0.0, 0.2, 1.72, 1.92):
        canvas.rectangle(x, -0.75, x + 0.08, 0.75)


def mensural_white_longa(canvas):
    # The square note with its stem down on the right.
    canvas.rectangle(0.0, 0.27, 1.6, 0.5)
    canvas.rectangle(0.0, -0.5, 1.6, -0.27)
    canvas.rectangle(0.0, -0.5, 0.16, 0.5)
    canvas.rectangle(1.44, -2.5, 1.6, 0.5)


# Clefs.

def g_clef(canvas):
    # One stroke from the end of the curl inside the belly: over the curl's
    # top, down the belly's right side, round its bottom and up its left
    # side, the thick diagonal up across the staff to the pointed top of the
    # loop, down the thin stem through the belly, and round into the ball.
    canvas.pen((1.02, -0.28),
               [((0.86, 0.3), (1.12, 0.84), (1.58, 0.84)),
                ((2.15, 0.84), (2.5, 0.42), (2.5, -0.06)),
                ((2.5, -0.66), (1.96, -0.96), (1.34, -0.96)),
                ((0.6, -0.96), (0.24, -0.48), (0.24, 0.2)),
                ((0.24, 1.05), (0.9, 1.55), (1.42, 2.05)),
                ((1.95, 2.58), (2.22, 3.3), (1.88, 4.3)),
                ((1.42, 3.95), (1.2, 3.45), (1.24, 2.8)),
                ((1.3, 1.4), (1.48, -0.3), (1.6, -1.95)),
                ((1.66, -2.62), (1.02, -2.72), (0.8, -2.26)),
                ((0.76, -2.18), (0.82, -2.08), (0.96, -2.04))],
               [0.18, 0.1, 0.42, 0.13, 0.5, 0.48, 0.07, 0.15, 0.16, 0.17, 0.66])


def f_clef(canvas):
    # The ball on the F line narrowing into the stroke out of its top (the
    # pen as wide as the ball at first, so that they join without a kink),
    # over to the right, thick down the right side and thin in the tail; the
    # two dots about the line.
    canvas.ellipse(0.34, -0.02, 0.34, 0.34)
    canvas.pen((0.34, -0.02),
               [((0.3, 0.16), (0.24, 0.34), (0.28, 0.56)),
                ((0.36, 0.9), (0.9, 1.06), (1.36, 0.98)),
                ((1.96, 0.88), (2.16, 0.32), (2.12, -0.26)),
                ((2.04, -1.3), (1.14, -2.1), (0.06, -2.5))],
               [0.68, 0.13, 0.22, 0.46, 0.06])
    canvas.ellipse(2.54, 0.5, 0.16, 0.16)
    canvas.ellipse(2.54, -0.5, 0.16, 0.16)


def c_clef(canvas):
    # A thick and a thin bar, and two curls that meet in a point at the
    # middle line, each widening into a ball at its end (the pen as wide as
    # the ball there, so that they join without a kink).
    canvas.rectangle(0.0, -2.0, 0.42, 2.0)
    canvas.rectangle(0.58, -2.0, 0.7, 2.0)
    for sign in (1, -1):
        canvas.pen((0.7, 0.0),
                   [((1.0, sign * 0.25), (1.2, sign * 0.5), (1.5, sign * 0.45)),
                    ((2.35, sign * 0.3), (2.68, sign * 0.9), (2.6, sign * 1.35)),
                    ((2.5, sign * 1.95), (1.75, sign * 2.18), (1.48, sign * 1.82)),
                    ((1.42, sign * 1.72), (1.5, sign * 1.56), (1.66, sign * 1.5))],
                   [0.06, 0.14, 0.42, 0.12, 0.52])


def percussion_clef(canvas):
    canvas.rectangle(0.0, -1.0, 0.45, 1.0)
    canvas.rectangle(1.0, -1.0, 1.45, 1.0)


def clef_curl(canvas):
    # A spiral about the origin that runs out into a long tail, thick and thin
    # like a pen stroke.
    points, widths = [], []
    steps = 260
    for i in range(steps + 1):
        theta = 2.6 * math.pi * i / steps
        radius = 0.1 + 0.16 * theta
        points.append((radius * math.cos(theta + math.pi), radius * math.sin(theta + math.pi)))
        widths.append(0.1 + 0.18 * abs(math.sin(theta / 2)))
    tail, tail_widths = stroke_path(points[-1], [((0.4, 3.2), (-0.9, 3.3), (0.1, -1.9))], [widths[-1], 0.12])
    canvas.sweep(points + tail[1:], widths + tail_widths[1:])


# Time signatures: the digits are two spaces high, centred on the middle line.

def ball(canvas, x, y, r=0.21):
    canvas.ellipse(x, y, r, r)


def digit_0(canvas):
    canvas.ellipse(0.74, 0.0, 0.72, 1.0)
    canvas.ellipse(0.74, 0.0, 0.3, 0.72, black=False)


def digit_1(canvas):
    canvas.rectangle(0.5, -1.0, 0.92, 1.0)
    canvas.polygon([(0.5, 1.0), (0.92, 1.0), (0.92, 0.74), (0.04, 0.18), (0.0, 0.3)])


def digit_2(canvas):
    canvas.pen((0.3, 0.5), [((0.22, 0.95), (0.72, 1.03), (0.94, 0.92)),
                            ((1.42, 0.66), (1.36, 0.1), (0.96, -0.2)),
                            ((0.6, -0.46), (0.24, -0.7), (0.16, -0.86))], [0.12, 0.16, 0.4, 0.2])
    ball(canvas, 0.37, 0.5, 0.25)
    canvas.polygon([(0.08, -1.0), (1.42, -1.0), (1.42, -0.64), (0.5, -0.72), (0.08, -0.7)])


def digit_3(canvas):
    canvas.pen((0.3, 0.6), [((0.34, 0.96), (0.7, 1.01), (0.9, 0.99)),
                            ((1.36, 0.93), (1.36, 0.18), (0.62, 0.06))], [0.1, 0.14, 0.1])
    canvas.pen((0.62, 0.06), [((1.46, 0.0), (1.52, -0.72), (1.0, -0.94)),
                              ((0.56, -1.1), (0.2, -0.86), (0.25, -0.6))], [0.1, 0.42, 0.12])
    ball(canvas, 0.37, 0.6, 0.22)
    ball(canvas, 0.37, -0.62, 0.24)
    canvas.pen((0.8, 0.9), [((1.2, 0.8), (1.2, 0.3), (0.9, 0.14))], [0.3, 0.12])


def digit_4(canvas):
    canvas.rectangle(0.9, -1.0, 1.28, 1.0)
    canvas.polygon([(0.9, 1.0), (1.08, 1.0), (0.3, -0.38), (0.08, -0.38)])
    canvas.rectangle(0.08, -0.5, 1.5, -0.3)


def digit_5(canvas):
    canvas.polygon([(0.3, 0.72), (1.3, 0.72), (1.36, 1.0), (0.3, 1.0)])
    canvas.rectangle(0.3, 0.04, 0.46, 1.0)
    canvas.pen((0.38, 0.12), [((0.8, 0.42), (1.5, 0.22), (1.44, -0.4)),
                              ((1.38, -0.96), (0.5, -1.16), (0.25, -0.66))], [0.12, 0.42, 0.12])
    ball(canvas, 0.36, -0.58, 0.24)


def digit_6(canvas):
    canvas.ellipse(0.76, -0.4, 0.7, 0.6)
    canvas.ellipse(0.82, -0.4, 0.25, 0.38, black=False)
    canvas.pen((0.22, -0.4), [((0.06, 0.35), (0.5, 1.0), (0.95, 0.98)),
                              ((1.25, 0.96), (1.3, 0.86), (1.25, 0.76))], [0.36, 0.14, 0.1])
    ball(canvas, 1.12, 0.66, 0.23)


def digit_7(canvas):
    canvas.polygon([(0.08, 0.68), (1.44, 0.68), (1.44, 1.0), (0.08, 1.0)])
    canvas.pen((1.3, 0.8), [((0.75, 0.2), (0.55, -0.4), (0.62, -0.8))], [0.16, 0.4])


def digit_8(canvas):
    canvas.ellipse(0.76, 0.5, 0.56, 0.5)
    canvas.ellipse(0.76, -0.48, 0.7, 0.52)
    canvas.ellipse(0.79, 0.52, 0.22, 0.24, -25, black=False)
    canvas.ellipse(0.73, -0.48, 0.28, 0.26, -25, black=False)


def time_common(canvas, cut=False):
    # A round C, thickest on the left, its upper end in a ball.
    first, last = 40, 320
    points = arc(0.82, 0.0, 0.66, 0.9, first, last)
    angles = [math.radians(first + (last - first) * i / (len(points) - 1)) for i in range(len(points))]
    canvas.sweep(points, [0.1 + 0.3 * ((1 - math.cos(a)) / 2) ** 2 for a in angles])
    ball(canvas, 1.2, 0.56, 0.22)
    if cut:
        canvas.rectangle(0.74, -1.35, 0.86, 1.35)


# Accidentals.

def accidental_sharp(canvas):
    for x, low, high in ((0.3, -1.3, 1.1), (0.72, -1.1, 1.3)):
        canvas.rectangle(x - 0.05, low, x + 0.05, high)
    for y in (-0.4, 0.4):
        canvas.polygon([(0.0, y - 0.27), (1.0, y + 0.04), (1.0, y + 0.27), (0.0, y - 0.04)])


def flat_bowl(canvas, x, reach):
    """A flat's bowl from its stem at X out to REACH, thin at the top join,
    thick round the right and narrowing into the stem's foot."""
    canvas.pen((x + 0.06, 0.3),
               [((x + 0.3, 0.66), (x + reach * 0.92, 0.7), (x + reach - 0.12, 0.2)),
                ((x + reach * 0.82, -0.14), (x + 0.36, -0.38), (x + 0.06, -0.5))],
               [0.06, 0.24, 0.08])


def accidental_flat(canvas, x=0.0, reach=0.9):
    canvas.rectangle(x, -0.56, x + 0.12, 1.75)
    flat_bowl(canvas, x, reach)


def accidental_double_flat(canvas):
    # Narrower bowls than the flat's, the first tucked under the second stem,
    # so that the pair is hardly wider than a flat and a half.
    accidental_flat(canvas, 0.0, 0.52)
    accidental_flat(canvas, 0.46, 0.72)


def accidental_natural(canvas):
    canvas.rectangle(0.0, -0.7, 0.12, 1.35)
    canvas.rectangle(0.55, -1.35, 0.67, 0.7)
    for y in (-0.45, 0.45):
        canvas.polygon([(0.0, y - 0.2), (0.67, y - 0.02), (0.67, y + 0.24), (0.0, y + 0.06)])


def accidental_double_sharp(canvas):
    # A bold x: thin arms from the middle into a square blob at each corner.
    for sign in (1, -1):
        canvas.sweep([(0.1, -sign * 0.4), (0.9, sign * 0.4)], [0.14, 0.14])
    for x in (0.0, 0.64):
        for y in (-0.5, 0.14):
            canvas.rectangle(x, y, x + 0.36, y + 0.36)


# Articulations, fermata and ornaments, drawn above; those below are turned over.

def accent(canvas):
    canvas.polygon([(0.0, 0.68), (1.34, 0.37), (0.0, 0.04), (0.0, 0.18), (0.92, 0.36), (0.0, 0.54)])


def staccato(canvas):
    canvas.ellipse(0.17, 0.17, 0.17, 0.17)


def marcato(canvas):
    canvas.polygon([(0.0, 0.0), (0.44, 1.0), (0.62, 1.0), (0.95, 0.0), (0.66, 0.0),
                    (0.47, 0.62), (0.12, 0.0)])


def fermata(canvas):
    points = arc(1.2, 0.06, 1.12, 1.1, 180, 0)
    canvas.sweep(points, [0.08 + 0.22 * math.sin(math.pi * i / (len(points) - 1)) ** 2
                          for i in range(len(points))])
    canvas.ellipse(1.2, 0.21, 0.19, 0.19)


def turn(canvas):
    # A sideways S: each end curls into a ball, the left one below, the
    # right one above; thick down the middle.
    # Turned by half a turn about its middle, it is itself.
    canvas.pen((0.52, 0.32),
               [((0.24, 0.24), (0.08, 0.5), (0.2, 0.72)),
                ((0.32, 0.96), (0.66, 1.0), (0.86, 0.8)),
                ((0.94, 0.72), (0.98, 0.6), (1.0, 0.5)),
                ((1.02, 0.4), (1.06, 0.28), (1.14, 0.2)),
                ((1.34, 0.0), (1.68, 0.04), (1.8, 0.28)),
                ((1.92, 0.5), (1.76, 0.76), (1.48, 0.68))],
               [0.12, 0.17, 0.2, 0.36, 0.2, 0.17, 0.12])
    ball(canvas, 0.5, 0.32, 0.17)
    ball(canvas, 1.5, 0.68, 0.17)


def zigzag(canvas, points, thicknesses):
    """A zigzag through POINTS of strokes of the vertical THICKNESSES, their
    edges meeting in mitred corners and their ends cut upright."""
    n = len(points) - 1

    def edge(k, sign):
        (xa, ya), (xb, yb) = points[k], points[k + 1]
        h = sign * thicknesses[k] / 2
        return (xa, ya + h), (xb, yb + h)

    def meet(first, second):
        (x1, y1), (x2, y2) = first
        (x3, y3), (x4, y4) = second
        s1, s2 = (y2 - y1) / (x2 - x1), (y4 - y3) / (x4 - x3)
        x = (y3 - y1 + s1 * x1 - s2 * x3) / (s1 - s2)
        return (x, y1 + s1 * (x - x1))

    sides = []
    for sign in (1, -1):
        lines = [edge(k, sign) for k in range(n)]
        sides.append([lines[0][0]] + [meet(lines[k], lines[k + 1]) for k in range(n - 1)] + [lines[-1][1]])
    canvas.polygon(sides[0] + sides[1][::-1])


def short_trill(canvas, mordent=False):
    # Two teeth, thin up and thick down, between a short lead-in and lead-out.
    zigzag(canvas, [(0.0, 0.16), (0.44, 0.74), (0.86, 0.12), (1.3, 0.74), (1.72, 0.12), (1.96, 0.4)],
           [0.13, 0.34, 0.13, 0.34, 0.13])
    if mordent:
        canvas.rectangle(0.92, -0.32, 1.04, 1.18)


def segno(canvas):
    # A slanted S crossed by a slash from the bottom left to the top right,
    # a dot each side of the slash.
    canvas.pen((1.4, 2.3),
               [((1.42, 2.7), (0.7, 2.82), (0.6, 2.34)),
                ((0.5, 1.9), (1.5, 1.72), (1.46, 1.02)),
                ((1.42, 0.34), (0.66, 0.22), (0.6, 0.62))],
               [0.12, 0.2, 0.36, 0.12])
    ball(canvas, 1.32, 2.28, 0.17)
    ball(canvas, 0.68, 0.64, 0.17)
    canvas.sweep([(0.1, 0.16), (1.9, 2.78)], [0.13, 0.13])
    ball(canvas, 0.26, 1.46, 0.17)
    ball(canvas, 1.74, 1.5, 0.17)


def coda(canvas):
    canvas.ellipse(1.7, 1.7, 1.05, 1.25)
    canvas.ellipse(1.7, 1.7, 0.75, 1.12, black=False)
    canvas.rectangle(0.0, 1.64, 3.4, 1.76)
    canvas.rectangle(1.64, 0.0, 1.76, 3.4)


def brace(canvas):
    # One staff height from its lower tip to its upper one, thickest half way
    # to the point in the middle, its tips curled to the right; a notation
    # program stretches it over the staves it joins.
    canvas.pen((0.3, 4.0),
               [((0.04, 3.86), (0.05, 3.4), (0.11, 3.0)),
                ((0.18, 2.5), (0.15, 2.1), (0.0, 2.0)),
                ((0.15, 1.9), (0.18, 1.5), (0.11, 1.0)),
                ((0.05, 0.6), (0.04, 0.14), (0.3, 0.0))],
               [0.03, 0.2, 0.05, 0.2, 0.03])


# Rests.

def rest_block(canvas, x, width, low, high):
    canvas.rectangle(x, low, x + width, high)


def rest_half(canvas):
    # The block sits on its line, overlapping it by half a line.
    rest_block(canvas, 0.0, 1.08, -STAFF_LINE / 2, 0.5)


def rest_whole(canvas):
    rest_block(canvas, 0.0, 1.16, -0.5, STAFF_LINE / 2)


def rest_quarter(canvas):
    # A thin stroke down to the right, the thick one back down to the left,
    # a thin one down to the right again and the hook at the foot.
    canvas.sweep([(0.34, 1.42), (0.86, 0.82), (0.24, 0.22), (0.86, -0.44)], [0.12, 0.4, 0.4, 0.14])
    canvas.pen((0.86, -0.44), [((0.36, -0.62), (0.16, -0.94), (0.4, -1.2)),
                               ((0.5, -1.32), (0.62, -1.4), (0.72, -1.46))], [0.14, 0.32, 0.1])


def rest_flagged(canvas, hooks):
    """Eighth to 128th rests: a slanted stem with one hook (a ball and a curve)
    a space apart for each flag, the top on the space above the middle line."""
    top = 0.62 + (1.0 if hooks > 2 else 0.0)
    slope = 0.26
    right = 0.7 + slope * (hooks - 1)
    stem_bottom = top - hooks - 0.25 if hooks > 1 else -1.0
    canvas.sweep([(right + 0.2, top + 0.04), (right + 0.2 - slope * (top - stem_bottom), stem_bottom)],
                 [0.13, 0.11])
    for k in range(hooks):
        y = top - k
        x = right + 0.2 - slope * k
        canvas.pen((x, y), [((x - 0.15, y - 0.2), (x - 0.45, y - 0.3), (x - 0.68, y - 0.2))], [0.12, 0.09])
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
    canvas.sweep([(0.35, 0.12), (0.62, 2.0)], [0.3, 0.24])
    canvas.rectangle(0.05, 0.0, 0.72, 0.14)
    canvas.pen((0.62, 1.98), [((1.25, 2.15), (1.6, 1.75), (1.25, 1.35)),
                              ((1.0, 1.1), (0.7, 1.1), (0.52, 1.2))], [0.12, 0.3, 0.12])
    canvas.pen((1.45, 0.42), [((1.8, 0.5), (2.05, 0.65), (1.88, 0.86)),
                              ((1.7, 1.0), (1.35, 0.8), (1.38, 0.4)),
                              ((1.42, 0.0), (1.8, -0.05), (2.0, 0.22))], [0.1, 0.14, 0.24, 0.1])
    canvas.ellipse(2.5, 0.42, 0.36, 0.44)
    canvas.ellipse(2.48, 0.42, 0.16, 0.26, black=False)
    canvas.pen((2.78, 0.1), [((2.85, 0.9), (2.95, 1.6), (2.7, 1.85))], [0.2, 0.12])
    ball(canvas, 3.2, 0.12, 0.13)


def pedal_up(canvas):
    # The release: a ring with eight spokes ending in balls.
    canvas.ellipse(1.0, 1.0, 0.42, 0.42)
    canvas.ellipse(1.0, 1.0, 0.22, 0.22, black=False)
    for k in range(8):
        a = math.pi * k / 4 + math.pi / 8
        canvas.sweep([(1.0 + 0.4 * math.cos(a), 1.0 + 0.4 * math.sin(a)),
                      (1.0 + 0.78 * math.cos(a), 1.0 + 0.78 * math.sin(a))], [0.14, 0.1])
        ball(canvas, 1.0 + 0.82 * math.cos(a), 1.0 + 0.82 * math.sin(a), 0.14)


# Flags: the origin at the end of the stem on its left edge; the flag
# covers the stem's width there and curls away from the notehead.

def flag(canvas, flags):
    for k in range(flags):
        y = -0.8 * k
        length = 3.2 - 0.8 * (flags - 1) if k == flags - 1 else 2.0
        inner = 1.0 if k == flags - 1 else 0.8
        canvas.polygon(outline((0.0, y),
                               ((0.3, y - 0.4), (1.08, y - 0.85), (1.02, y - length * 0.6)),
                               ((0.99, y - length * 0.8), (0.88, y - length * 0.92), (0.7, y - length)),
                               ((0.84, y - length * 0.75), (0.8, y - inner - 0.5), (STEM, y - inner)))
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


# name: (drawing, box x0 x1 y0 y1 in staff spaces around the origin[, view]);
# each box leaves a margin of white round the ink, so that no part of a
# glyph is cut off by its bitmap's edge.
GLYPHS = {
    "gClef": (g_clef, (-0.08, 2.78, -2.68, 4.4)),
    "cClef": (c_clef, (-0.06, 2.88, -2.16, 2.16)),
    "fClef": (f_clef, (-0.06, 2.76, -2.6, 1.16)),
    "unpitchedPercussionClef1": (percussion_clef, (-0.06, 1.52, -1.06, 1.06)),
    "gClefChange": (g_clef, (-0.08, 2.24, -2.16, 3.54), CLEF_CHANGE),
    "cClefChange": (c_clef, (-0.06, 2.32, -1.74, 1.74), CLEF_CHANGE),
    "fClefChange": (f_clef, (-0.06, 2.22, -2.08, 0.94), CLEF_CHANGE),
    "timeSig0": (digit_0, (-0.04, 1.52, -1.06, 1.06)),
    "timeSig1": (digit_1, (-0.06, 0.98, -1.06, 1.06)),
    "timeSig2": (digit_2, (0.0, 1.5, -1.06, 1.1)),
    "timeSig3": (digit_3, (0.06, 1.56, -1.26, 1.12)),
    "timeSig4": (digit_4, (0.02, 1.56, -1.06, 1.06)),
    "timeSig5": (digit_5, (0.06, 1.72, -1.14, 1.06)),
    "timeSig6": (digit_6, (-0.04, 1.52, -1.06, 1.12)),
    "timeSig7": (digit_7, (0.02, 1.5, -1.06, 1.06)),
    "timeSig8": (digit_8, (0.0, 1.52, -1.06, 1.06)),
    "timeSig9": (digit_6, (0.04, 1.6, -1.12, 1.06), half_turn(0.78, 0.0)),
    "timeSigCommon": (time_common, (-0.1, 1.48, -1.06, 1.06)),
    "timeSigCutCommon": (lambda canvas: time_common(canvas, cut=True), (-0.1, 1.48, -1.42, 1.42)),
    "noteheadDoubleWhole": (notehead_double_whole, (-0.06, 2.74, -0.7, 0.7)),
    "noteheadDoubleWholeSquare": (notehead_double_whole_square, (-0.06, 2.06, -0.82, 0.82)),
    "noteheadWhole": (notehead_whole, (-0.06, 1.78, -0.6, 0.6)),
    "noteheadHalf": (notehead_half, (-0.06, 1.34, -0.56, 0.56)),
    "noteheadBlack": (notehead_black, (-0.06, 1.34, -0.56, 0.56)),
    "mensuralWhiteLonga": (mensural_white_longa, (-0.06, 1.66, -2.56, 0.56)),
    "augmentationDot": (augmentation_dot, (-0.06, 0.46, -0.26, 0.26)),
    "flag8thUp": (lambda canvas: flag(canvas, 1), (-0.06, 1.08, -3.26, 0.06)),
    "flag8thDown": (lambda canvas: flag(canvas, 1), (-0.06, 1.08, -0.06, 3.26), FLIP),
    "flag16thUp": (lambda canvas: flag(canvas, 2), (-0.06, 1.08, -3.26, 0.06)),
    "flag16thDown": (lambda canvas: flag(canvas, 2), (-0.06, 1.08, -0.06, 3.26), FLIP),
    "accidentalFlat": (accidental_flat, (-0.06, 0.96, -0.62, 1.82)),
    "accidentalNatural": (accidental_natural, (-0.06, 0.74, -1.42, 1.42)),
    "accidentalSharp": (accidental_sharp, (-0.06, 1.06, -1.36, 1.36)),
    "accidentalDoubleSharp": (accidental_double_sharp, (-0.06, 1.06, -0.56, 0.56)),
    "accidentalDoubleFlat": (accidental_double_flat, (-0.06, 1.26, -0.62, 1.82)),
    "articAccentAbove": (accent, (-0.06, 1.38, -0.02, 0.74)),
    "articAccentBelow": (accent, (-0.06, 1.38, -0.74, 0.02), FLIP),
    "articStaccatoAbove": (staccato, (-0.06, 0.4, -0.06, 0.4)),
    "articStaccatoBelow": (staccato, (-0.06, 0.4, -0.4, 0.06), FLIP),
    "articMarcatoAbove": (marcato, (-0.06, 1.02, -0.06, 1.06)),
    "articMarcatoBelow": (marcato, (-0.06, 1.02, -1.06, 0.06), FLIP),
    "fermataAbove": (fermata, (-0.02, 2.42, -0.04, 1.38)),
    "fermataBelow": (fermata, (-0.02, 2.42, -1.38, 0.04), FLIP),
    "restLonga": (lambda canvas: rest_block(canvas, 0.0, 0.5, -1.0, 1.0), (-0.06, 0.56, -1.06, 1.06)),
    "restDoubleWhole": (lambda canvas: rest_block(canvas, 0.0, 0.5, 0.0, 1.0), (-0.06, 0.56, -0.06, 1.06)),
    "restWhole": (rest_whole, (-0.06, 1.22, -0.56, 0.12)),
    "restHalf": (rest_half, (-0.06, 1.14, -0.14, 0.56)),
    "restQuarter": (rest_quarter, (-0.02, 1.12, -1.58, 1.54)),
    "rest8th": (lambda canvas: rest_flagged(canvas, 1), (-0.02, 1.02, -1.12, 0.8)),
    "rest16th": (lambda canvas: rest_flagged(canvas, 2), (-0.02, 1.28, -1.74, 0.8)),
    "rest32nd": (lambda canvas: rest_flagged(canvas, 3), (-0.02, 1.54, -1.74, 1.8)),
    "rest64th": (lambda canvas: rest_flagged(canvas, 4), (-0.02, 1.8, -2.74, 1.8)),
    "rest128th": (lambda canvas: rest_flagged(canvas, 5), (-0.02, 2.06, -3.74, 1.8)),
    "restHBar": (rest_h_bar, (-0.06, 3.4, -1.06, 1.06)),
    "repeat1Bar": (lambda canvas: repeat_bars(canvas, 1), (-0.06, 1.62, -1.06, 1.06)),
    "repeat2Bars": (lambda canvas: repeat_bars(canvas, 2), (-0.06, 2.42, -1.06, 1.06)),
    "ornamentTurn": (turn, (0.02, 1.98, -0.08, 1.08)),
    "ornamentShortTrill": (short_trill, (-0.06, 2.02, -0.06, 0.92)),
    "ornamentMordent": (lambda canvas: short_trill(canvas, mordent=True), (-0.06, 2.02, -0.38, 1.24)),
    "keyboardPedalPed": (pedal_ped, (-0.02, 3.4, -0.1, 2.18)),
    "keyboardPedalUp": (pedal_up, (0.04, 1.96, 0.04, 1.96)),
    "brace": (brace, (-0.08, 0.38, -0.08, 4.08)),
    "segno": (segno, (-0.02, 2.02, 0.04, 2.9)),
    "coda": (coda, (-0.06, 3.46, -0.06, 3.46)),
    "clefCurl": (clef_curl, (-1.24, 0.82, -2.02, 2.2)),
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
