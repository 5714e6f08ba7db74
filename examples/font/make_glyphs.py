#!/usr/bin/env python3
"""Draws the example glyph bitmaps procedurally and writes them as raw PBM (P4).

    make_glyphs.py NAME HEIGHT > NAME.pbm   one glyph, for a staff height of HEIGHT pixels
    make_glyphs.py --table HEIGHT           the lines of glyphs.tsv for that staff height
    make_glyphs.py --list                   the glyph names

Each glyph is drawn in staff spaces (a quarter of the staff height), y up,
with its origin where the font wants it: the left edge of a notehead or an
accidental on the line through its middle, the G clef's left edge on the G
line, the curl's centre on its line.
The bitmap covers a fixed box around the origin, so the centre given to
inktrace (pixels from the left and from the top) follows from the box and the
staff height alone; --table prints it (with the code point column empty: the
names are the standard ones, or the curl's, which has none). Only the standard library is used.
"""

import math
import sys


class Canvas:
    """A bitmap over the box X0..X1 x Y0..Y1 (staff spaces) at SPACE pixels per space."""

    def __init__(self, box, space):
        self.x0, self.x1, self.y0, self.y1 = box
        self.space = space
        self.width = round((self.x1 - self.x0) * space)
        self.height = round((self.y1 - self.y0) * space)
        self.rows = [[False] * self.width for _ in range(self.height)]

    def centre(self, c, r):
        """The pixel centre of column C, row R (0 = top) in staff spaces."""
        return (self.x0 + (c + 0.5) / self.space, self.y1 - (r + 0.5) / self.space)

    def columns(self, xa, xb):
        lo = max(0, math.floor((xa - self.x0) * self.space) - 1)
        hi = min(self.width, math.ceil((xb - self.x0) * self.space) + 1)
        return range(lo, hi)

    def rows_between(self, ya, yb):
        lo = max(0, math.floor((self.y1 - yb) * self.space) - 1)
        hi = min(self.height, math.ceil((self.y1 - ya) * self.space) + 1)
        return range(lo, hi)

    def paint(self, inside, box, black=True):
        """Sets every pixel of BOX whose centre satisfies INSIDE(x, y)."""
        xa, xb, ya, yb = box
        for r in self.rows_between(ya, yb):
            row = self.rows[r]
            for c in self.columns(xa, xb):
                x, y = self.centre(c, r)
                if inside(x, y):
                    row[c] = black

    def ellipse(self, cx, cy, a, b, degrees, black=True):
        t = math.radians(degrees)
        cos_t, sin_t = math.cos(t), math.sin(t)

        def inside(x, y):
            u = (x - cx) * cos_t + (y - cy) * sin_t
            v = -(x - cx) * sin_t + (y - cy) * cos_t
            return (u / a) ** 2 + (v / b) ** 2 <= 1.0

        m = max(a, b)
        self.paint(inside, (cx - m, cx + m, cy - m, cy + m), black)

    def polygon(self, points):
        """Fills a simple polygon (even-odd rule)."""
        def inside(x, y):
            result = False
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    result = not result
            return result

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(inside, (min(xs), max(xs), min(ys), max(ys)))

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
    points = []
    for i in range(steps + 1):
        t = i / steps
        s = 1 - t
        points.append((s * s * s * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t * t * t * p3[0],
                       s * s * s * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t * t * t * p3[1]))
    return points


def notehead_black(canvas):
    canvas.ellipse(0.66, 0.0, 0.66, 0.42, 20)


def notehead_half(canvas):
    canvas.ellipse(0.66, 0.0, 0.66, 0.42, 20)
    canvas.ellipse(0.66, 0.0, 0.52, 0.2, 35, black=False)


def rest_half(canvas):
    # The block sits on a short ledger line.
    canvas.polygon([(0.2, 0.0), (1.2, 0.0), (1.2, 0.5), (0.2, 0.5)])
    canvas.polygon([(0.0, -0.06), (1.4, -0.06), (1.4, 0.06), (0.0, 0.06)])


def rest_quarter(canvas):
    points = [(0.3, 1.45), (0.78, 0.82), (0.32, 0.3), (0.82, -0.42)]
    canvas.stroke(points, [0.12, 0.36, 0.36, 0.14])
    hook = bezier((0.82, -0.42), (0.2, -0.7), (0.1, -0.95), (0.58, -1.4), 16)
    canvas.stroke(hook, [0.14 + 0.12 * math.sin(math.pi * i / 16) for i in range(17)])


def accidental_sharp(canvas):
    for x, low, high in ((0.3, -1.3, 1.1), (0.76, -1.1, 1.3)):
        canvas.polygon([(x - 0.05, low), (x + 0.05, low), (x + 0.05, high), (x - 0.05, high)])
    for y in (-0.4, 0.4):
        canvas.polygon([(0.0, y - 0.27), (1.06, y + 0.05), (1.06, y + 0.27), (0.0, y - 0.05)])


def accidental_flat(canvas):
    canvas.polygon([(0.0, -0.5), (0.12, -0.5), (0.12, 1.75), (0.0, 1.75)])
    bowl = bezier((0.06, 0.2), (0.5, 0.62), (1.05, 0.3), (0.06, -0.46), 24)
    canvas.stroke(bowl, [0.1 + 0.16 * math.sin(math.pi * i / 24) for i in range(25)])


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
        widths.append(0.08 + 0.28 * max(0.0, -math.cos(theta)) * i / steps)
    parts = [
        ((0.4, 1.35), (2.2, 2.0), (2.0, 3.6), 0.36, 0.12),
        ((1.9, 4.6), (1.1, 4.8), (1.15, 3.8), 0.12, 0.1),
        ((1.2, 2.2), (1.55, 0.5), (1.6, -1.9), 0.1, 0.17),
        ((1.65, -2.7), (0.6, -2.9), (0.6, -2.2), 0.17, 0.1),
    ]
    for c1, c2, end, width_start, width_end in parts:
        piece = bezier(points[-1], c1, c2, end, 30)
        points += piece[1:]
        widths += [width_start + (width_end - width_start) * i / 30 for i in range(1, 31)]
    canvas.stroke(points, widths)
    canvas.ellipse(0.86, -2.2, 0.3, 0.3, 0)


# name: (drawing, box x0 x1 y0 y1 in staff spaces around the origin)
GLYPHS = {
    "noteheadBlack": (notehead_black, (0.0, 1.32, -0.52, 0.52)),
    "noteheadHalf": (notehead_half, (0.0, 1.32, -0.52, 0.52)),
    "restHalf": (rest_half, (0.0, 1.4, -0.12, 0.56)),
    "restQuarter": (rest_quarter, (0.0, 1.08, -1.6, 1.6)),
    "accidentalSharp": (accidental_sharp, (0.0, 1.08, -1.4, 1.4)),
    "accidentalFlat": (accidental_flat, (0.0, 0.92, -0.68, 1.8)),
    "gClef": (g_clef, (0.0, 2.8, -3.0, 4.8)),
    "clefCurl": (clef_curl, (-1.6, 1.6, -2.2, 3.0)),
}


def draw(name, height):
    drawing, box = GLYPHS[name]
    canvas = Canvas(box, height / 4)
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
        for name, (_, (x0, _, _, y1)) in GLYPHS.items():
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
