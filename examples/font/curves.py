"""Cubic Bezier curves: the one formula the workflow's scripts share.

A curve is four points (start, two control points, end), each a pair (x, y);
a straight line is two. Only the standard library is used.
"""

import math


def point(p0, p1, p2, p3, t):
    """The point of the curve at parameter T (0 at its start, 1 at its end)."""
    s = 1 - t
    a, b, c, d = s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t
    return (a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
            a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1])


def points(p0, p1, p2, p3, steps):
    """STEPS + 1 points of the curve at even steps of its parameter."""
    return [point(p0, p1, p2, p3, i / steps) for i in range(steps + 1)]


def extremes(segment, axis):
    """The points of SEGMENT (a line or a curve) where its coordinate AXIS
    (0 = x, 1 = y) is extreme: its ends, and inside a curve where that
    coordinate turns."""
    if len(segment) == 2:
        return list(segment)
    v0, v1, v2, v3 = (p[axis] for p in segment)
    # The derivative divided by 3 is the quadratic qa t^2 + qb t + qc.
    qa = v3 - 3 * v2 + 3 * v1 - v0
    qb = 2 * (v2 - 2 * v1 + v0)
    qc = v1 - v0
    ts = [0.0, 1.0]
    if abs(qa) < 1e-12:
        if abs(qb) > 1e-12:
            ts.append(-qc / qb)
    else:
        discriminant = qb * qb - 4 * qa * qc
        if discriminant >= 0:
            root = math.sqrt(discriminant)
            ts += [(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)]
    return [point(*segment, t) for t in ts if 0 <= t <= 1]


def flattened(segments, steps=64):
    """The closed path of SEGMENTS (each a line or a curve, each starting
    where the one before ends) as the polygon of its end points, a curve cut
    into STEPS lines."""
    polygon = []
    for segment in segments:
        if len(segment) == 2:
            polygon.append(segment[1])
        else:
            polygon += points(*segment, steps)[1:]
    return polygon
