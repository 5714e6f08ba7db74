#!/usr/bin/env python3
"""One step of the font workflow for one glyph, run by the Makefile.

    glyph_step.py draw TABLE NAME OUT.pbm              draws the bitmap (make_glyphs.py)
    glyph_step.py trace TABLE NAME BITMAP OUT.eps INKTRACE
    glyph_step.py render TABLE NAME EPS OUT.pgm INKRENDER [HEIGHT]
                                                       renders at the table's staff height
                                                       or at HEIGHT; OUT.origin says where
                                                       the origin is in the picture
    glyph_step.py gray SCAN OUT.pgm                    a grayscale PGM or PNG scan to raw PGM
    glyph_step.py options STAMP                        checks TRACE_OPTIONS, notes it in STAMP
    glyph_step.py units INKTRACE OUT                   writes inktrace's units per staff height
    glyph_step.py fontconfig FOLDER                    FOLDER/fonts.conf for the fonts in
                                                       FOLDER/fonts
    glyph_step.py engrave ABCM2PS FOLDER OUT_FOLDER    engraves the tunes of FOLDER's ABC
                                                       files (NAME.abc, NAME.abc.gz) into
                                                       OUT_FOLDER/NAMEnnn.svg, listed in
                                                       OUT_FOLDER/pages
    glyph_step.py places OUT [BITMAPS TABLE ENGRAVING TUNE]
                                                       checks that OUT holds none of the
                                                       others, nor the home folder

The table's fields are read and checked here (glyph_table.py) and handed to
the programs as arguments, never through a shell, and so are the trace
options, which come from the environment variable TRACE_OPTIONS: words
separated by blanks, each an option (-x, --name or --name=VALUE). The output
appears whole or not at all.
"""

import gzip
import os
import re
from xml.sax.saxutils import escape
import subprocess
import sys

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402
import netpbm  # noqa: E402

OPTION = re.compile(r"-[A-Za-z]|--[a-z][a-z0-9-]*(?:=[A-Za-z0-9_.,+-]+)?")
# Options that would not give a glyph for the font: debugging strokes, or a
# help or version text instead of the EPS.
NOT_FOR_A_FONT = {"-d", "--debug", "-h", "--help", "-v", "--version"}


class StepError(Exception):
    pass


def trace_options(text):
    """The words of TRACE_OPTIONS, each checked to be an option."""
    words = text.split()
    for word in words:
        if not OPTION.fullmatch(word):
            raise StepError("TRACE_OPTIONS: %r is no option (-x, --name or --name=VALUE; "
                            "a value goes after '=', as in --jobs=4)" % word)
        if word.split("=")[0] in NOT_FOR_A_FONT:
            raise StepError("TRACE_OPTIONS: %s gives no glyph for the font" % word)
    return words


def write_whole(path, data):
    """Writes DATA to PATH through a file beside it, so that a failed step
    leaves nothing that make would take as made."""
    part = path + ".part"
    with open(part, "wb") as file:
        file.write(data)
    os.replace(part, path)


def run(command, stdin=None, what=None, data=None, cwd=None):
    """Standard output of COMMAND (a list of arguments) run in CWD, fed from
    the file STDIN or with DATA; its standard error passes through."""
    try:
        if data is not None:
            done = subprocess.run(command, input=data, stdout=subprocess.PIPE, cwd=cwd)
        else:
            with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
                done = subprocess.run(command, stdin=source, stdout=subprocess.PIPE, cwd=cwd)
    except OSError as error:
        raise StepError("%s: %s" % (command[0], error.strerror)) from error
    if done.returncode != 0:
        raise StepError("%s failed (exit status %d)" % (what or command[0], done.returncode))
    return done.stdout


def pipeline(commands, stdin):
    """Standard output of COMMANDS joined by pipes, without a shell."""
    processes = []
    try:
        with open(stdin, "rb") as source:
            previous = source
            for command in commands:
                process = subprocess.Popen(command, stdin=previous, stdout=subprocess.PIPE)
                if processes:
                    processes[-1].stdout.close()
                processes.append(process)
                previous = process.stdout
            output = processes[-1].stdout.read()
    except OSError as error:
        raise StepError("%s: %s" % (stdin, error.strerror)) from error
    finally:
        for process in processes:
            process.wait()
    for command, process in zip(commands, processes):
        if process.returncode != 0:
            raise StepError("%s failed on %s (exit status %d)" % (command[0], stdin, process.returncode))
    return output


def draw(table, name, out):
    import make_glyphs  # noqa: E402
    glyph = glyph_table.find_glyph(table, name)
    if name not in make_glyphs.GLYPHS:
        raise StepError("make_glyphs.py draws no %s" % name)
    write_whole(out, make_glyphs.draw(name, float(glyph.height)).pbm())


def trace(table, name, bitmap, out, inktrace):
    glyph = glyph_table.find_glyph(table, name)
    options = trace_options(os.environ.get("TRACE_OPTIONS", ""))
    # The last three arguments are always the parameters, whatever they look
    # like (a negative centre too).
    command = [inktrace, "-q"] + options + [glyph.height, glyph.cx, glyph.cy]
    write_whole(out, run(command, bitmap, "inktrace of %s" % bitmap))


def rendered(eps_text, height, inkrender, what):
    """The PGM that inkrender makes of EPS_TEXT at the staff height HEIGHT."""
    # inkrender echoes the EPS comments on standard error: show errors only.
    done = subprocess.run([inkrender, "-q", height], input=eps_text,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        for line in done.stderr.decode("utf-8", "replace").splitlines():
            if not line.startswith("%"):
                sys.stderr.write(line + "\n")
        raise StepError("inkrender of %s failed (exit status %d)" % (what, done.returncode))
    return done.stdout


def frame_probe(eps_text):
    """EPS_TEXT with its frame (its %%BoundingBox) filled as well, and the
    frame's corners: the same picture's layout, with edges where the frame's
    are."""
    header = eps_text[:eps_text.index(b"%%EndComments\n")]
    found = re.search(rb"^%%BoundingBox: (\S+) (\S+) (\S+) (\S+)$", header, re.M)
    if found is None:
        raise StepError("no %%BoundingBox in the EPS")
    x0, y0, x1, y1 = found.groups()
    # Clockwise, as inktrace writes an outline, in a fill block of its own.
    path = b"".join(b"%s %s %s\n" % (x, y, operator) for x, y, operator in
                    ((x1, y0, b"moveto"), (x0, y0, b"lineto"), (x0, y1, b"lineto"),
                     (x1, y1, b"lineto"), (x1, y0, b"lineto")))
    return eps_text + path + b"0 0 0 setrgbcolor\nfill\n", [float(v) for v in (x0, y0, x1, y1)]


def covered_edges(row):
    """Where the ink of a row of gray levels starts and ends, in pixels from
    the row's start, to a fraction of a pixel: its end pixels count by how
    dark they are."""
    dark = [k for k, v in enumerate(row) if v < 255]
    if not dark:
        raise StepError("the frame rendered white")
    first, last = dark[0], dark[-1]
    return first + row[first] / 255, last + 1 - row[last] / 255


def origin_in_picture(eps_text, height, inkrender, what):
    """Where the glyph's origin lies in inkrender's picture of EPS_TEXT, in
    pixels from its left and its top: found by rendering the glyph with its
    frame filled, whose corners the EPS gives, so that nothing here depends
    on how inkrender lays its pictures out."""
    probe, (x0, y0, x1, y1) = frame_probe(eps_text)
    width, rows_count, rows = netpbm.read_pgm(rendered(probe, height, inkrender, what), what)
    left, right = covered_edges(rows[rows_count // 2])
    top, bottom = covered_edges(bytes(row[width // 2] for row in rows))
    return (left - x0 * (right - left) / (x1 - x0), top + y1 * (bottom - top) / (y1 - y0))


def render(table, name, eps, out, inkrender, height=None):
    glyph = glyph_table.find_glyph(table, name)
    height = height or glyph.height
    with open(eps, "rb") as source:
        eps_text = source.read()
    picture = rendered(eps_text, height, inkrender, eps)
    x, y = origin_in_picture(eps_text, height, inkrender, eps)
    write_whole(os.path.splitext(out)[0] + ".origin", b"%.4f %.4f\n" % (x, y))
    write_whole(out, picture)


def gray(scan, out):
    """A scan as the raw PGM that inktrace traces, by netpbm: a PNG's
    transparency on white, colour turned gray, a plain PGM made raw."""
    first = ["pngtopnm", "-mix", "-background=white"] if scan.endswith(".png") else ["pamtopnm"]
    write_whole(out, pipeline([first, ["ppmtopgm"]], scan))


def options(stamp):
    """Notes the checked options in STAMP, rewritten only when they change, so
    that the outlines are traced again then."""
    text = " ".join(trace_options(os.environ.get("TRACE_OPTIONS", ""))) + "\n"
    try:
        with open(stamp, encoding="utf-8") as file:
            if file.read() == text:
                return
    except OSError:
        pass
    write_whole(stamp, text.encode("utf-8"))


def fontconfig(folder):
    """A fontconfig setup of the system's fonts and those of FOLDER/fonts, its
    cache in FOLDER/cache (the first cache folder that can be written is the
    one used), so that nothing is installed or left elsewhere. The paths are
    absolute: fontconfig takes a relative cache folder from the working one."""
    folder = os.path.abspath(folder)
    text = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>%s</cachedir>
  <dir>%s</dir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
""" % (escape(os.path.join(folder, "cache")), escape(os.path.join(folder, "fonts")))
    write_whole(os.path.join(folder, "fonts.conf"), text.encode("utf-8"))


def units(inktrace, out):
    """The outline units per staff height of the EPS files, asked of inktrace
    itself: one black pixel traced pixel for pixel at a staff height of one
    pixel is a square a staff height wide."""
    eps = run([inktrace, "-q", "-p", "1", "0", "0"], stdin=None, what="inktrace", data=b"P4\n1 1\n\x80")
    xs, ys = [], []
    for line in eps.decode("ascii", "replace").splitlines():
        words = line.split()
        if len(words) == 3 and words[2] in ("moveto", "lineto"):
            xs.append(float(words[0]))
            ys.append(float(words[1]))
    side = max(xs, default=0) - min(xs, default=0)
    if side <= 0 or abs(side - (max(ys) - min(ys))) > 1e-6 * side:
        raise StepError("%s traced a pixel into no square: %r" % (inktrace, eps[:200]))
    write_whole(out, (("%.6f" % side).rstrip("0").rstrip(".") + "\n").encode("ascii"))


def has_tunes(text):
    """Whether an ABC file holds a tune (a line "X:"), not only settings."""
    return re.search(rb"^X:", text, re.M) is not None


def engrave(abcm2ps, folder, out_folder):
    """Every tune of the ABC files of FOLDER engraved in the font as SVG
    pages, as many as abcm2ps makes; OUT_FOLDER/pages lists them."""
    os.makedirs(out_folder, exist_ok=True)
    pages = []
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if entry.endswith(".abc.gz"):
            with gzip.open(path, "rb") as file:
                text = file.read()
        elif entry.endswith(".abc"):
            with open(path, "rb") as file:
                text = file.read()
        else:
            continue
        if not has_tunes(text):
            continue
        name = entry[:entry.index(".abc")]
        if entry.endswith(".gz"):
            # abcm2ps reads no gzip: a copy beside the pages.
            path = os.path.join(out_folder, name + ".abc")
            write_whole(path, text)
        for old in os.listdir(out_folder):
            if re.fullmatch(re.escape(name) + r"[0-9]{3}\.svg", old):
                os.remove(os.path.join(out_folder, old))
        # In FOLDER, where the files a tune includes are.
        run([abcm2ps, "-q", "-v", "--musicfont", glyph_table.FONT_FAMILY, "-O",
             os.path.abspath(os.path.join(out_folder, name + ".svg")), os.path.abspath(path)],
            what="%s of %s" % (abcm2ps, path), cwd=folder)
        pages += sorted(os.path.join(out_folder, page) for page in os.listdir(out_folder)
                        if re.fullmatch(re.escape(name) + r"[0-9]{3}\.svg", page))
    if not pages:
        raise StepError("%s: no ABC file with a tune" % folder)
    write_whole(os.path.join(out_folder, "pages"), "".join(p + "\n" for p in pages).encode("utf-8"))


def inside(path, folder):
    """Whether PATH is FOLDER or lies in it (both as they really are)."""
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


def places(out, *others):
    """Refuses an OUT that make clean would empty of what is not the
    workflow's: the root, the home folder or one above it, or a folder that
    holds the bitmaps, the table, the settings or the tune."""
    home = os.path.expanduser("~")
    if os.path.realpath(out) == os.sep:
        raise StepError("OUT=%s is the root folder; give a folder of the workflow's own" % out)
    if home != "~" and inside(home, out):
        raise StepError("OUT=%s holds the home folder; give a folder of the workflow's own" % out)
    for what, path in zip(("BITMAPS", "TABLE", "ENGRAVING", "TUNE"), others):
        if path and inside(path, out):
            raise StepError("OUT=%s holds %s=%s, which make clean would remove; give a folder "
                            "of the workflow's own" % (out, what, path))


STEPS = {"draw": (draw, (3,)), "trace": (trace, (5,)), "render": (render, (5, 6)),
         "gray": (gray, (2,)), "options": (options, (1,)), "units": (units, (2,)),
         "fontconfig": (fontconfig, (1,)), "engrave": (engrave, (3,)),
         "places": (places, (1, 2, 3, 4, 5))}


def main(argv):
    if len(argv) < 2 or argv[1] not in STEPS or len(argv) - 2 not in STEPS[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    step, _ = STEPS[argv[1]]
    try:
        step(*argv[2:])
    except (StepError, glyph_table.TableError, netpbm.PictureError) as error:
        sys.stderr.write("glyph_step.py: %s\n" % error)
        return 1
    except OSError as error:
        sys.stderr.write("glyph_step.py: %s: %s\n" % (error.filename, error.strerror))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
