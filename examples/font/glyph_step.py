#!/usr/bin/env python3
"""One step of the font workflow for one glyph, run by the Makefile.

    glyph_step.py draw TABLE NAME OUT.pbm              draws the bitmap (make_glyphs.py)
    glyph_step.py trace TABLE NAME BITMAP OUT.eps INKTRACE
    glyph_step.py render TABLE NAME EPS OUT.pgm INKRENDER
    glyph_step.py gray SCAN OUT.pgm                    a grayscale PGM or PNG scan to raw PGM
    glyph_step.py options STAMP                        checks TRACE_OPTIONS, notes it in STAMP
    glyph_step.py fontconfig FOLDER                    FOLDER/fonts.conf for the fonts in
                                                       FOLDER/fonts

The table's fields are read and checked here (glyph_table.py) and handed to
the programs as arguments, never through a shell, and so are the trace
options, which come from the environment variable TRACE_OPTIONS: words
separated by blanks, each an option (-x, --name or --name=VALUE). The output
appears whole or not at all.
"""

import os
import re
from xml.sax.saxutils import escape
import subprocess
import sys

# The table module lies beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_table  # noqa: E402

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


def run(command, stdin=None, what=None):
    """Standard output of COMMAND (a list of arguments), fed from the file
    STDIN; its standard error passes through."""
    try:
        with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
            done = subprocess.run(command, stdin=source, stdout=subprocess.PIPE)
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


def render(table, name, eps, out, inkrender):
    glyph = glyph_table.find_glyph(table, name)
    # inkrender echoes the EPS comments on standard error: show errors only.
    with open(eps, "rb") as source:
        done = subprocess.run([inkrender, "-q", glyph.height], stdin=source,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        for line in done.stderr.decode("utf-8", "replace").splitlines():
            if not line.startswith("%"):
                sys.stderr.write(line + "\n")
        raise StepError("inkrender of %s failed (exit status %d)" % (eps, done.returncode))
    write_whole(out, done.stdout)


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


STEPS = {"draw": (draw, 3), "trace": (trace, 5), "render": (render, 5),
         "gray": (gray, 2), "options": (options, 1), "fontconfig": (fontconfig, 1)}


def main(argv):
    if len(argv) < 2 or argv[1] not in STEPS or len(argv) != 2 + STEPS[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    step, _ = STEPS[argv[1]]
    try:
        step(*argv[2:])
    except (StepError, glyph_table.TableError) as error:
        sys.stderr.write("glyph_step.py: %s\n" % error)
        return 1
    except OSError as error:
        sys.stderr.write("glyph_step.py: %s: %s\n" % (error.filename, error.strerror))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
