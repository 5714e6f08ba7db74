"""Reading raw netpbm pictures (PBM P4, PGM P5 of maxval 255) and writing
PGM, for the workflow's checks and its contact sheet. Only the standard
library is used."""

import re


class PictureError(Exception):
    """A picture the workflow cannot read; the message names it."""


HEADER = re.compile(rb"(P[45])(?:\s|#[^\n]*\n)+([0-9]+)(?:\s|#[^\n]*\n)+([0-9]+)"
                    rb"(?:(?:\s|#[^\n]*\n)+([0-9]+))?\s")


def _read(data, magic, what):
    found = HEADER.match(data)
    if found is None or found.group(1) != magic or (magic == b"P5") != (found.group(4) is not None):
        raise PictureError("%s: not a raw %s" % (what, "PBM" if magic == b"P4" else "PGM"))
    if magic == b"P5" and found.group(4) != b"255":
        raise PictureError("%s: a PGM of maxval %s, not 255" % (what, found.group(4).decode()))
    width, height = int(found.group(2)), int(found.group(3))
    row_bytes = (width + 7) // 8 if magic == b"P4" else width
    pixels = data[found.end():]
    if len(pixels) < row_bytes * height:
        raise PictureError("%s: cut off" % what)
    return width, height, [pixels[r * row_bytes:(r + 1) * row_bytes] for r in range(height)]


def read_pbm(data, what):
    """Width, height and the rows of a raw PBM as bytes (a bit a pixel, 1
    black, each row padded to whole bytes)."""
    return _read(data, b"P4", what)


def read_pgm(data, what):
    """Width, height and the rows of a raw PGM of maxval 255 as bytes."""
    return _read(data, b"P5", what)


def read_scan_ink(data, what):
    """Width, height and, for each row, whether each pixel of a grayscale
    scan (a raw PGM of any maxval) is darker than half its maxval."""
    found = HEADER.match(data)
    if found is None or found.group(1) != b"P5" or found.group(4) is None:
        raise PictureError("%s: not a raw PGM" % what)
    width, height, maxval = int(found.group(2)), int(found.group(3)), int(found.group(4))
    size = 2 if maxval > 255 else 1
    pixels = data[found.end():]
    if maxval == 0 or len(pixels) < width * height * size:
        raise PictureError("%s: cut off" % what)
    rows = []
    for r in range(height):
        row = pixels[r * width * size:(r + 1) * width * size]
        levels = row if size == 1 else [row[2 * c] << 8 | row[2 * c + 1] for c in range(width)]
        rows.append([2 * v < maxval for v in levels])
    return width, height, rows


def black(row, column):
    """Whether pixel COLUMN of a PBM row is black."""
    return bool(row[column // 8] & (0x80 >> column % 8))


def pgm(width, height, rows):
    return b"P5\n%d %d\n255\n" % (width, height) + b"".join(bytes(row) for row in rows)
