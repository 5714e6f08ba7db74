#!/usr/bin/env python3
"""Known answers for the measures of bench/scan: python3 bench/scan_measures_test.py"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scan_measures as m  # noqa: E402


def art(text):
    """A bitmap from rows of '#' (black) and '.' (white)."""
    lines = text.split()
    return len(lines[0]), [int(line.replace("#", "1").replace(".", "0"), 2) for line in lines]


def square(size, frame, x, y):
    rows = [0] * frame
    for r in range(y, y + size):
        rows[r] = ((1 << size) - 1) << (frame - x - size)
    return frame, rows


def polygon(points):
    return [("L", points[i], points[(i + 1) % len(points)]) for i in range(len(points))]


class Error(unittest.TestCase):
    def test_known_answers(self):
        truth = square(10, 20, 5, 5)
        cases = [
            ("itself", truth, 0, 0, 0.0),
            ("a pixel right", square(10, 20, 6, 5), 0, 0, 0.2),
            ("a pixel down", square(10, 20, 5, 6), 0, 0, 0.2),
            ("a pixel diagonally", square(10, 20, 6, 6), 0, 0, 0.38),
            ("empty", (20, [0] * 20), 0, 0, 1.0),
            # The truth's frame lies at (3, 2) of a larger picture.
            ("placed", square(10, 30, 8, 7), 3, 2, 0.0),
            ("placed a pixel off", square(10, 30, 9, 7), 3, 2, 0.2),
            # The picture begins two rows below the frame's top.
            ("cut at the top", (20, square(10, 20, 5, 5)[1][2:]), 0, -2, 0.0),
            ("cut at the top a pixel off", (20, square(10, 20, 5, 5)[1][2:]), 0, -3, 0.2),
            ("grown", square(15, 20, 5, 5), 0, 0, 1.25),
        ]
        for name, picture, column, row, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(m.error(truth, picture, column, row), expected)

    def test_black_outside_the_frame_counts(self):
        truth = square(2, 4, 1, 1)
        picture = (6, [0b110000, 0, 0b001100, 0b001100, 0, 0])
        self.assertAlmostEqual(m.error(truth, picture, 1, 1), 0.5)

    def test_moved(self):
        picture = (6, [0b110000, 0, 0b001100, 0b001100, 0, 0])
        self.assertEqual(m.moved(picture, 1, 1, square(2, 4, 1, 1)), (4, [0, 0b0110, 0b0110, 0]))


class Netpbm(unittest.TestCase):
    def test_rows(self):
        self.assertEqual(m.pbm_rows(b"P4\n# c\n10 2\n\xc0\x40\x00\x80"), (10, [0b1100000001, 0b0000000010]))
        self.assertEqual(m.pgm_rows(b"P5 3 2 255\n\x00\x7f\x80\xff\x10\xff"), (3, [0b110, 0b010]))


class Components(unittest.TestCase):
    def test_counts(self):
        cases = [
            ("two squares", "##..## ##..## ...... ......", 2, 2, 0),
            ("touching at a corner", "##.... ##.... ..##.. ..##..", 1, 2, 0),
            ("a ring", "#### #..# #..# ####", 1, 1, 1),
            ("a ring closed at a corner", "###. #..# #..# ####", 1, 1, 1),
            ("a C open to the frame", "#### #... #... ####", 1, 1, 0),
            ("two rings", "######## #..##..# ######## ........", 1, 1, 2),
        ]
        for name, text, eight, four, hole_count in cases:
            with self.subTest(name):
                bitmap = art(text)
                self.assertEqual(len(m.components(bitmap)), eight)
                self.assertEqual(len(m.components(bitmap, eight=False)), four)
                self.assertEqual(len(m.holes(bitmap)), hole_count)

    def test_losses(self):
        # A bar, a dot and a ring, at a staff height that makes the 2 x 2 a dot.
        truth = art("""
            ..........................
            .##############.......##..
            .##############.......##..
            ..........................
            .....................#####
            .....................#...#
            .....................#####
            """)
        parts = m.truth_parts(truth, 16)
        self.assertEqual({k: len(v) for k, v in parts.items()}, {"dots": 1, "strokes": 2, "holes": 1})
        cases = [
            ("itself", truth, {"dots": 0, "strokes": 0, "holes": 0, "broken": 0}),
            ("no dot, the hole filled", art("""
                ..........................
                .##############...........
                .##############...........
                ..........................
                .....................#####
                .....................#####
                .....................#####
                """), {"dots": 1, "strokes": 0, "holes": 1, "broken": 0}),
            ("the bar cut in two", art("""
                ..........................
                .#######..#####.......##..
                .#######..#####.......##..
                ..........................
                .....................#####
                .....................#...#
                .....................#####
                """), {"dots": 0, "strokes": 0, "holes": 0, "broken": 1}),
            ("nothing", (26, [0] * 7), {"dots": 1, "strokes": 2, "holes": 0, "broken": 0}),
        ]
        for name, result, expected in cases:
            with self.subTest(name):
                self.assertEqual(m.losses(parts, result), expected)


class Outlines(unittest.TestCase):
    def test_faults(self):
        square_path = polygon([(0, 0), (0, 10), (10, 10), (10, 0)])
        cases = [
            ("a square", [square_path], (0, 0, 0)),
            ("a bow tie", [polygon([(0, 0), (10, 10), (10, 0), (0, 10)])], (1, 0, 0)),
            ("two squares overlapping", [square_path, polygon([(5, 5), (5, 15), (15, 15), (15, 5)])], (0, 2, 0)),
            ("two squares touching at a corner", [square_path, polygon([(10, 10), (10, 20), (20, 20), (20, 10)])],
             (0, 0, 0)),
            # A needle out of the top edge, back along itself: a turn of 180
            # degrees less a hair at its tip.
            ("a spur", [polygon([(0, 0), (0, 10), (5, 10), (5.01, 20), (5.02, 10), (10, 10), (10, 0)])], (0, 0, 1)),
            ("a sharp corner of 140 degrees", [polygon([(0, 0), (10, 0), (0, 8.39)])], (0, 0, 0)),
            ("one of 160 degrees", [polygon([(0, 0), (10, 0), (0, 3.64)])], (0, 0, 1)),
        ]
        for name, paths, (self_crossings, crossings, spurs) in cases:
            with self.subTest(name):
                self.assertEqual(m.faults(paths), {"self_crossings": self_crossings, "crossings": crossings,
                                                   "spurs": spurs})

    def test_a_curve_that_loops_crosses_itself(self):
        loop = [("C", (0, 0), (30, 30), (-20, 30), (10, 0)), ("L", (10, 0), (0, 0))]
        self.assertEqual(m.faults([loop])["self_crossings"], 1)

    def test_readers(self):
        eps = "%!PS\n%%BoundingBox: 0 0 1 1\n%%EndComments\n0 0 moveto\n10 0 lineto\n" \
              "10 5 10 10 0 10 curveto\n0 0 0 setrgbcolor\nfill\n"
        self.assertEqual(m.eps_paths(eps), [[("L", (0, 0), (10, 0)), ("C", (10, 0), (10, 5), (10, 10), (0, 10))]])
        svg = '<path d="M10 10 l10 0 0 10 -10 0 z m5 5 c1 0 2 0 3 3 z"/>'
        paths = m.svg_paths(svg)
        self.assertEqual([len(p) for p in paths], [4, 2])
        self.assertEqual(paths[0][2], ("L", (20.0, 20.0), (10.0, 20.0)))
        self.assertEqual(paths[1][0], ("C", (15.0, 15.0), (16.0, 15.0), (17.0, 15.0), (18.0, 18.0)))


if __name__ == "__main__":
    unittest.main()
