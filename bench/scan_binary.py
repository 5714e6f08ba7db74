#!/usr/bin/env python3
"""Tracing binary scans, measured against the clean drawing, side by side with potrace.

    bench/scan --binary [--seeds N] [--strengths S,S..] [--heights H,H..] [--glyphs A,B..]
               [--draw make_glyphs.py] [--also OPTIONS]... [--runs N] [--no-time]

The example glyphs (examples/font/make_glyphs.py, or another drawer of the
same interface given by --draw) are drawn at each staff height; each clean
bitmap is damaged as a scanner would (make_bitmap scan: blur, noise and
threshold, dust and pinholes) with every seed and strength, and the clean
bitmap is kept as the truth. Every damaged bitmap is traced by inktrace
(default, --scan, and each --also option set) and by potrace (its defaults),
and rendered back at its own size: ours by inkrender, potrace's by its own
PGM backend (potrace -b pgm), which renders its curves with anti-aliasing
into a picture of the bitmap's size. Each picture is thresholded at half and
compared with the clean bitmap, never with the damaged one.

Printed per staff height, as means over all glyphs, seeds and strengths:
the error (pixels that differ from the clean bitmap over its black pixels),
the paths beyond those of the clean glyph (its pixel outlines, counted by
inktrace -p), the segments (lines and curves), and the ratios to potrace.
The clean bitmaps are traced too: the error of --scan there, against the
default's, shows what the cleaning costs a drawing that needs none.
Then the time (hyperfine, medians) and the peak memory (/usr/bin/time -v)
of the default, --scan and potrace on a page of damaged glyphs.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scan_measures import eps_paths, error, our_placement, pbm_rows, pgm_rows, run, segment_count, svg_paths  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Bench:
    def __init__(self, args, work, build):
        self.args, self.work, self.build = args, work, build
        self.inktrace = os.path.join(build, "inktrace")
        self.inkrender = os.path.join(build, "inkrender")
        self.make_bitmap = os.path.join(build, "make_bitmap")

    def ours(self, pbm, staff, options):
        eps = run([self.inktrace, "-q"] + options + [str(staff), "0.5", "0.5"], pbm).decode()
        with tempfile.NamedTemporaryFile(dir=self.work, suffix=".eps", delete=False) as f:
            f.write(eps.encode())
        picture = pgm_rows(run([self.inkrender, "-q", str(staff)], f.name))
        os.unlink(f.name)
        outline = eps_paths(eps)
        paths, segments = len(outline), segment_count(outline)
        return eps, picture, paths, segments

    def case(self, name, staff, seed, strength):
        base = os.path.join(self.work, "%s-%s" % (name, staff))
        clean_pbm = base + ".pbm"
        clean = pbm_rows(open(clean_pbm, "rb").read())
        truth_paths = len(eps_paths(run([self.inktrace, "-q", "-p", str(staff), "0", "0"],
                                        clean_pbm).decode()))
        results = {}
        inputs = {"clean": clean_pbm}
        if seed is not None:
            damaged = "%s-%d-%s.pbm" % (base, seed, strength)
            with open(damaged, "wb") as f:
                f.write(run([self.make_bitmap, "scan", str(staff), str(seed), str(strength),
                             clean_pbm]))
            inputs = {"scan": damaged}
        for kind, pbm in inputs.items():
            for label, options in self.columns():
                eps, picture, paths, segments = self.ours(pbm, staff, options)
                column, row = our_placement(eps, staff)
                results[label] = (error(clean, picture, column, row), paths - truth_paths,
                                  segments)
            svg = run(["potrace", "-s", "-o", "-", pbm]).decode()
            picture = pgm_rows(run(["potrace", "-b", "pgm", "-G", "1", "-o", "-", pbm]))
            outline = svg_paths(svg)
            paths, segments = len(outline), segment_count(outline)
            results["potrace"] = (error(clean, picture, 0, 0), paths - truth_paths, segments)
            if seed is not None:
                os.unlink(pbm)
        return name, staff, seed is None, results

    def columns(self):
        return [("default", []), ("--scan", shlex.split(self.args.scan_as))] + [
            (also, shlex.split(also)) for also in self.args.also]


def main(argv):
    parser = argparse.ArgumentParser(prog="bench/scan --binary", description=__doc__.split("\n\n")[0])
    parser.add_argument("--seeds", type=int, default=3)
    parser.add_argument("--strengths", default="0.7,1,1.4")
    parser.add_argument("--heights", default="100,400")
    parser.add_argument("--glyphs", default="")
    parser.add_argument("--draw", default=os.path.join(ROOT, "examples/font/make_glyphs.py"))
    parser.add_argument("--also", action="append", default=[])
    parser.add_argument("--scan-as", default="--scan", help="the options of the --scan column")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-time", action="store_true")
    parser.add_argument("--each", action="store_true", help="also print every glyph's line")
    args = parser.parse_args(argv[1:])

    build = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DINK_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "inktrace", "inkrender", "make_bitmap"],
                   check=True, stdout=subprocess.DEVNULL)
    names = args.glyphs.split(",") if args.glyphs else run(
        [sys.executable, args.draw, "--list"], binary=False).split()
    heights = [int(h) for h in args.heights.split(",")]
    strengths = args.strengths.split(",")
    with tempfile.TemporaryDirectory() as work:
        bench = Bench(args, work, build)
        for name in names:
            for staff in heights:
                with open(os.path.join(work, "%s-%s.pbm" % (name, staff)), "wb") as f:
                    f.write(run([sys.executable, args.draw, name, str(staff)]))
        cases = [(n, h, None, None) for n in names for h in heights]
        cases += [(n, h, s, k) for n in names for h in heights
                  for s in range(1, args.seeds + 1) for k in strengths]
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            done = list(pool.map(lambda c: bench.case(*c), cases))
        labels = [label for label, _ in bench.columns()] + ["potrace"]
        peer = " ".join(run(["potrace", "--version"], binary=False).split()[:2]).rstrip(".")
        print("bench/scan: %d cores (nproc), %s, %d glyphs, seeds 1..%d, strengths %s"
              % (os.cpu_count(), peer, len(names), args.seeds, ",".join(strengths)))
        for staff in heights:
            for clean in (False, True):
                rows = [r for n, h, c, r in done if h == staff and c == clean]
                if args.each:
                    for n, h, c, r in done:
                        if h == staff and c == clean:
                            print("  %-16s " % n + "  ".join(
                                "%s %.4f %+d %d" % (label, *r[label]) for label in labels))
                means = {label: [sum(r[label][i] for r in rows) / len(rows) for i in range(3)]
                         for label in labels}
                kind = "clean" if clean else "scans"
                line = "staff %d %s (%d):" % (staff, kind, len(rows))
                for label in labels:
                    e, p, s = means[label]
                    line += "  %s error %.4f paths %+.2f segments %.1f" % (label, e, p, s)
                print(line)
                pe, pp, ps = means["potrace"]
                ratios = "staff %d %s ratios to potrace:" % (staff, kind)
                for label in labels[:-1]:
                    e, p, s = means[label]
                    ratios += "  %s error %.2f segments %.2f" % (
                        label, e / pe if pe else float("nan"), s / ps if ps else float("nan"))
                if clean:
                    ratios += "  --scan/default error %.2f" % (
                        means["--scan"][0] / means["default"][0])
                print(ratios)
        if not args.no_time:
            time_page(bench, names, work, args.runs)
    return 0


def time_page(bench, names, work, runs):
    """The default, --scan and potrace on one page of damaged glyphs."""
    glyphs = []
    for name in names:
        for staff in (100, 200, 400):
            pbm = os.path.join(work, "%s-t%d.pbm" % (name, staff))
            with open(pbm, "wb") as f:
                f.write(run([sys.executable, bench.args.draw, name, str(staff)]))
            damaged = pbm + ".scan.pbm"
            with open(damaged, "wb") as f:
                f.write(run([bench.make_bitmap, "scan", str(staff), "1", "1", pbm]))
            glyphs.append(damaged)
    page = os.path.join(work, "page.pbm")
    with open(page, "wb") as f:
        f.write(run([bench.make_bitmap, "tile", "10000", "14000"] + glyphs))
    # Started alike, without a shell, by the launcher bench/run uses.
    launcher = os.path.join(bench.build, "with_input")
    source = os.path.join(ROOT, "bench/with_input.cpp")
    if not os.path.exists(launcher) or os.path.getmtime(launcher) < os.path.getmtime(source):
        subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O2", "-static", "-o",
                        launcher, source], check=True)
    with_input = "%s %s " % (launcher, page)
    commands = [("default", "%s -q 400 0 0" % bench.inktrace),
                ("--scan", "%s -q --scan 400 0 0" % bench.inktrace),
                ("potrace", "potrace -e")]
    out = os.path.join(work, "times.json")
    subprocess.run(["hyperfine", "--shell=none", "--style", "none", "--warmup", "1", "--runs",
                    str(runs), "--output", "null", "--export-json", out]
                   + [with_input + c for _, c in commands], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    medians = [r["median"] for r in json.load(open(out))["results"]]
    memories = []
    for _, command in commands:
        report = os.path.join(work, "time.txt")
        with open(page, "rb") as given:
            subprocess.run(["/usr/bin/time", "-v", "-o", report] + shlex.split(command),
                           stdin=given, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
        memories.append(int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                                      open(report).read()).group(1)) / 1024)
    line = "page of damaged glyphs 10000 x 14000, medians of %d runs:" % runs
    for (label, _), t, m in zip(commands, medians, memories):
        line += "  %s %.3f s %.1f MiB" % (label, t, m)
    line += "  --scan/default time %.2f" % (medians[1] / medians[0])
    print(line)


