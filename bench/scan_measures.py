"""The measures of a traced scan against its clean drawing, for bench/scan.

Pictures and bitmaps are (width, rows): one integer per row, bit
(width - 1 - c) for column c, 1 black. A rendered picture is black where
its gray level is below half.
"""

import math
import re
import subprocess


def run(command, stdin=None, binary=True, check=True, data=None):
    """The standard output of COMMAND, its input the file STDIN or the bytes DATA."""
    given = open(stdin, "rb") if stdin else None if data is not None else subprocess.DEVNULL
    try:
        done = subprocess.run(command, stdin=given, input=data, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False)
    finally:
        if stdin:
            given.close()
    if check and done.returncode != 0:
        raise SystemExit("bench/scan: %s failed: %s" % (" ".join(command), done.stderr.decode()))
    return done.stdout if binary else done.stdout.decode()


def netpbm(data):
    """(magic, width, height, maxval or None, raster) of a raw PBM or PGM."""
    fields, i = [], 2
    wanted = 2 if data[:2] == b"P4" else 3
    while len(fields) < wanted:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            i = data.index(b"\n", i) + 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(int(data[i:j]))
        i = j
    return data[:2], fields[0], fields[1], (fields[2] if wanted == 3 else None), data[i + 1:]


def pbm_rows(data):
    _, width, height, _, raster = netpbm(data)
    step = (width + 7) // 8
    spare = step * 8 - width
    return width, [int.from_bytes(raster[r * step:(r + 1) * step], "big") >> spare
                   for r in range(height)]


BLACK = bytes((49 if v < 128 else 48) for v in range(256))  # '1' below half


def pgm_rows(data):
    """An 8-bit picture, black below half."""
    _, width, height, _, raster = netpbm(data)
    return width, [int(raster[r * width:(r + 1) * width].translate(BLACK) or b"0", 2)
                   for r in range(height)]


def moved(picture, column, row, like):
    """PICTURE cut to the frame of the bitmap LIKE, whose top left pixel is the
    picture's pixel (COLUMN, ROW); what lies outside the frame is dropped."""
    width, truth = like
    picture_width, rows = picture
    shift = picture_width - column - width
    mask = (1 << width) - 1
    out = []
    for r in range(len(truth)):
        p = rows[r + row] if 0 <= r + row < len(rows) else 0
        out.append(((p >> shift) if shift >= 0 else (p << -shift)) & mask)
    return width, out


def error(clean, picture, column=0, row=0):
    """Differing pixels over the clean black ones; the clean bitmap's top left
    pixel is the picture's pixel (COLUMN, ROW). Black the picture has outside
    the clean frame counts too."""
    width, truth = clean
    picture_width, rows = picture
    differ = black = 0
    shift = picture_width - column - width
    for r in range(min(0, -row), max(len(truth), len(rows) - row)):
        t = truth[r] if 0 <= r < len(truth) else 0
        black += t.bit_count()
        p = rows[r + row] if 0 <= r + row < len(rows) else 0
        if shift >= 0:
            differ += ((t << shift) ^ p).bit_count()
        else:
            differ += (t ^ (p << -shift)).bit_count()
    return differ / black


def runs(value, width):
    """The black runs of a row as (start, end) columns, END excluded."""
    text = format(value, "b").zfill(width)
    return [(m.start(), m.end()) for m in re.finditer("1+", text)]


def components(bitmap, eight=True):
    """The connected components of a bitmap's black pixels (8-connected, or
    4-connected with EIGHT false), each a list of (row, start, end) runs."""
    width, rows = bitmap
    parent = []

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    labelled, previous = [], []
    reach = 1 if eight else 0
    for r, value in enumerate(rows):
        current = []
        for start, end in runs(value, width):
            label = len(parent)
            parent.append(label)
            for p_start, p_end, p_label in previous:
                if p_start < end + reach and start < p_end + reach:
                    a, b = find(label), find(p_label)
                    if a != b:
                        parent[max(a, b)] = min(a, b)
            current.append((start, end, label))
            labelled.append((r, start, end, label))
        previous = current
    groups = {}
    for r, start, end, label in labelled:
        groups.setdefault(find(label), []).append((r, start, end))
    return list(groups.values())


def inverse(bitmap):
    width, rows = bitmap
    mask = (1 << width) - 1
    return width, [~v & mask for v in rows]


def holes(bitmap):
    """The white components (4-connected) that do not touch the frame."""
    width, rows = bitmap
    out = []
    for c in components(inverse(bitmap), eight=False):
        if not any(r == 0 or r == len(rows) - 1 or start == 0 or end == width for r, start, end in c):
            out.append(c)
    return out


def area(component):
    return sum(end - start for _, start, end in component)


def covered(component, bitmap):
    """The pixels of COMPONENT that are black in BITMAP."""
    width, rows = bitmap
    total = 0
    for r, start, end in component:
        mask = ((1 << (end - start)) - 1) << (width - end)
        total += (rows[r] & mask).bit_count()
    return total


def is_dot(component, staff):
    rows = [r for r, _, _ in component]
    columns = [c for _, start, end in component for c in (start, end)]
    high, wide = max(rows) - min(rows) + 1, max(columns) - min(columns)
    return area(component) <= 0.35 * (staff / 4) ** 2 and max(high, wide) <= 2 * min(high, wide)


def truth_parts(truth, staff):
    """The truth's parts, as losses count them: dots, strokes (every other
    black component) and holes."""
    parts = {"dots": [], "strokes": [], "holes": holes(truth)}
    for c in components(truth):
        parts["dots" if is_dot(c, staff) else "strokes"].append(c)
    return parts


def losses(parts, result):
    """How many parts of the truth the RESULT (in the truth's frame) lost: a
    black part with less than half of it black, a hole with more than half of
    it filled; and how many black parts it broke, into two or more black
    components each holding a fair share of the part."""
    lost = {kind: 0 for kind in parts}
    for kind, found in parts.items():
        for c in found:
            black = covered(c, result)
            if (black > area(c) / 2) == (kind == "holes"):
                lost[kind] += 1
    broken = 0
    black_parts = parts["dots"] + parts["strokes"]
    if black_parts:
        pieces = components(result)
        width = result[0]
        for c in black_parts:
            share = max(4, 0.02 * area(c))
            mask_rows = {}
            for r, start, end in c:
                mask_rows[r] = mask_rows.get(r, 0) | (((1 << (end - start)) - 1) << (width - end))
            holding = 0
            for piece in pieces:
                inside = 0
                for r, start, end in piece:
                    if r in mask_rows:
                        inside += (mask_rows[r] & (((1 << (end - start)) - 1) << (width - end))).bit_count()
                holding += inside >= share
            broken += holding >= 2
    lost["broken"] = broken
    return lost


NUMBER = re.compile(r"-?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?")


def eps_paths(eps):
    """The closed paths of inktrace's EPS, each a list of segments: ('L', p0, p1)
    or ('C', p0, p1, p2, p3)."""
    paths, current, point = [], None, None
    for line in eps.splitlines():
        if line.startswith("%"):
            continue
        words = line.split()
        if not words:
            continue
        v = [float(n) for n in words[:-1]]
        if words[-1] == "moveto":
            current = []
            paths.append(current)
            point = (v[0], v[1])
        elif words[-1] == "lineto":
            current.append(("L", point, (v[0], v[1])))
            point = (v[0], v[1])
        elif words[-1] == "curveto":
            current.append(("C", point, (v[0], v[1]), (v[2], v[3]), (v[4], v[5])))
            point = (v[4], v[5])
    return [p for p in paths if p]


def svg_paths(svg):
    """The paths of potrace's SVG, as eps_paths gives them (in its own units:
    only the shape matters to the measures)."""
    paths = []
    for d in re.findall(r' d="([^"]*)"', svg):
        tokens = re.findall(r"[MmLlCcZz]|" + NUMBER.pattern, d)
        i, command, point, start, current = 0, None, (0.0, 0.0), (0.0, 0.0), None
        while i < len(tokens):
            if tokens[i] in "MmLlCcZz":
                command = tokens[i]
                i += 1
                if command in "Zz":
                    if current is not None and point != start:
                        current.append(("L", point, start))
                    point = start
                    current = None
                continue
            relative = command.islower()
            base = point if relative else (0.0, 0.0)
            if command in "Mm":
                point = (base[0] + float(tokens[i]), base[1] + float(tokens[i + 1]))
                i += 2
                start = point
                current = []
                paths.append(current)
                command = "l" if relative else "L"
            elif command in "Ll":
                end = (base[0] + float(tokens[i]), base[1] + float(tokens[i + 1]))
                i += 2
                current.append(("L", point, end))
                point = end
            else:
                p = [(base[0] + float(tokens[i + k]), base[1] + float(tokens[i + k + 1]))
                     for k in (0, 2, 4)]
                i += 6
                current.append(("C", point, p[0], p[1], p[2]))
                point = p[2]
    return [p for p in paths if p]


def flatten(path, steps=8):
    """A closed path as a polygon: each curve in STEPS chords."""
    points = []
    for segment in path:
        if segment[0] == "L":
            points.append(segment[1])
        else:
            _, p0, p1, p2, p3 = segment
            for k in range(steps):
                t = k / steps
                s = 1 - t
                points.append((s * s * s * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t * t * t * p3[0],
                               s * s * s * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t * t * t * p3[1]))
    out = []
    for p in points:
        if not out or p != out[-1]:
            out.append(p)
    while len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def _proper(a, b, c, d):
    """True where segments AB and CD cross at a point inside both."""
    d1, d2 = _cross(c, d, a), _cross(c, d, b)
    d3, d4 = _cross(a, b, c), _cross(a, b, d)
    return ((d1 > 0 > d2) or (d1 < 0 < d2)) and ((d3 > 0 > d4) or (d3 < 0 < d4))


def faults(paths, spur_degrees=150.0):
    """Self-crossings (pairs of chords of one path that cross), crossings
    between paths, and spurs: turns of more than SPUR_DEGREES from one chord to
    the next, the outline doubling back."""
    chords = []
    spurs = 0
    limit = math.cos(math.radians(180.0 - spur_degrees))
    for index, path in enumerate(paths):
        polygon = flatten(path)
        n = len(polygon)
        for k in range(n):
            a, b, c = polygon[k - 1], polygon[k], polygon[(k + 1) % n]
            u, v = (b[0] - a[0], b[1] - a[1]), (c[0] - b[0], c[1] - b[1])
            lu, lv = math.hypot(*u), math.hypot(*v)
            if n >= 3 and lu > 0 and lv > 0 and (u[0] * v[0] + u[1] * v[1]) / (lu * lv) < -limit:
                spurs += 1
            chords.append((min(b[0], c[0]), max(b[0], c[0]), index, k, n, b, c))
    chords.sort()
    self_crossings = crossings = 0
    active = []
    for chord in chords:
        low = chord[0]
        active = [other for other in active if other[1] >= low]
        for other in active:
            if chord[2] == other[2]:
                k, j, n = chord[3], other[3], chord[4]
                if (k - j) % n in (1, n - 1) or k == j:
                    continue
            a, b, c, d = chord[5], chord[6], other[5], other[6]
            if min(a[1], b[1]) > max(c[1], d[1]) or min(c[1], d[1]) > max(a[1], b[1]):
                continue
            if _proper(a, b, c, d):
                if chord[2] == other[2]:
                    self_crossings += 1
                else:
                    crossings += 1
        active.append(chord)
    return {"self_crossings": self_crossings, "crossings": crossings, "spurs": spurs}


def segment_count(paths):
    return sum(len(p) for p in paths)


def our_placement(eps, staff):
    """Where inkrender puts the bitmap's top left pixel: the picture holds the
    bounding box and every point, the origin (the top left pixel's centre, as
    traced here) on a pixel centre."""
    xs, ys = [], []
    for line in eps.splitlines():
        if line.startswith("%%BoundingBox:"):
            v = [float(n) for n in NUMBER.findall(line)]
            xs += [v[0], v[2]]
            ys += [v[1], v[3]]
        elif not line.startswith("%"):
            v = [float(n) for n in NUMBER.findall(line)]
            xs += v[0::2]
            ys += v[1::2]
    scale = staff / 400.0
    low_x, high_y = min(xs) * scale, max(ys) * scale
    x0 = math.ceil(-0.5 - low_x) + 1
    top = math.ceil(high_y - 0.5)
    return x0 - 1, top
