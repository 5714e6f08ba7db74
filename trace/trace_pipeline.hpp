// trace_pipeline: the whole of inktrace's work, from PBM bytes to EPS text.
//
// Trace reads the bitmap row by row; each path, as soon as it closes, goes
// through the rework unit (rework::Reworker: specks dropped, pixel outlines
// kept, smoothing or stair removal, cubic curves), is moved so that the
// centre becomes the origin, scaled so that the staff height becomes
// glyphs::Units_Per_Staff_Height units, written and released. The EPS
// header goes out just before the first path, the closing lines after the
// last; a bitmap without black pixels writes nothing. The text is that of
// the whole glyph written at once by eps_writer::Write_Glyph.
//
// Threads: with Jobs above 1, a bitmap of at least Strip_Pixels is traced
// in strips of rows side by side (strips::Trace), the paths that close in a
// strip finished on the thread that swept it, those that cross its seams
// joined and finished elsewhere, all written in the order and with the
// vertices of the one sweep; smaller bitmaps are swept on the calling
// thread. So every outcome below is the same for every number of jobs and
// every Hand_Over. Where a thread runs short of memory it stops and its
// work is done again by the others; where not even the calling thread can
// go on, an input that is a file is traced again in one sweep, the bytes
// already written passed over, so that the run ends as one job's would.
// Working memory: one raster row (a strip's rows for an input read in
// order), the open paths, and the strips and outlines in flight
// (Most_In_Flight per job).
//
// Errors, raised as they would be with one job: an error in the header
// (pbm::Expect_P4, errors::Range_Error for a size or a bounding box number
// too large to write, ...) before anything is written; an error of path k
// (a number too large to write, the lack of memory) after exactly the paths
// before k, without the closing lines; a raster error after every path
// closed before it; and where every path as written (five decimals) is a
// point or a line, errors::Range_Error "staff height too large for the
// bitmap: ..." after all of them, without the closing lines: the glyph
// would be blank. Nothing after the first error is written, and the paths
// still queued are released. A failing OUTPUT stops the tracing at the first
// write it refuses: Trace returns with Output_Failed set, and the paths
// before it written (the caller reports the failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>

#include "outline/glyphs.hpp"
#include "text/pipes.hpp"
#include "trace/rework.hpp"
#include "trace/smoothing.hpp"

namespace trace_pipeline {

using real_numbers::Real;


struct Parameters {
  // Pixels per staff height; the outline is scaled by the units over it.
  Real Staff_Height = glyphs::Units_Per_Staff_Height;
  // The pixel, from the left and from the top, that becomes the origin.
  Real Center_X = 0.0;
  Real Center_Y = 0.0;
  // Keep the pixel outline (no stair removal, no curves).
  bool Pixels = false;
  // Remove the stairs but make no curves.
  bool Straight = false;
  // Red outlines, vertex markers, stroked.
  bool Debug = false;
  // Paths that enclose at most this many square pixels are dropped: black
  // specks, and white holes, which are filled.
  std::int64_t Specks = 0;
  // Ragged edges made smooth before the curves (a radius of 0: not).
  smoothing::Settings Smoothing;
  // A grayscale scan is always cleaned: with these where they are given,
  // else with scan_paths::Gray_Preset's for the staff height.
  std::optional<std::int64_t> Gray_Specks;
  std::optional<Real> Gray_Radius;
  // Threads that rework paths, the calling one included; 1 starts none.
  int Jobs = 1;
  // How the work is shared out; the output never depends on it.
  struct Tuning {
    // Bitmaps of fewer pixels are traced in one sweep on the calling thread.
    std::int64_t Strip_Pixels = std::int64_t{1} << 20;
    // Rows per strip (0: about Strip_Bytes of raster, and at least four
    // strips a job).
    std::int32_t Strip_Rows = 0;
    std::int64_t Strip_Bytes = std::int64_t{1} << 17;
    // Strips and outlines in flight, per job.
    std::size_t Most_In_Flight = 8;
  } Hand_Over;
};

// The largest corner angle: a turn is at most a half turn, so 180 keeps no
// corner.
inline constexpr Real Most_Corner_Degrees = 180.0;

// The cleaning a scan of STAFF_HEIGHT pixels per staff height needs: the
// damage of a scan grows with its resolution. Specks of 2 + STAFF^2 / 16000
// pixels (the sensor's noise, and dust, whose area grows with the square of
// the resolution: 3 pixels at 100, 12 at 400), a smoothing over STAFF / 60
// pixels (edges ragged by the blur, which grows with the resolution).
inline constexpr Real Most_Smoothing = 100.0;
Parameters Scan_Preset(Real staff_height);

struct Traced {
  // Paths written; on success every path of the bitmap (0: no black pixel).
  std::int64_t Paths = 0;
  // A write to OUTPUT failed, and the tracing stopped there.
  bool Output_Failed = false;
  // Paths dropped as specks, before the end of the writing.
  std::int64_t Specks = 0;
  // What was done to the paths written or dropped (rework::Stage bits).
  rework::Stages Done = 0;
  bool operator==(const Traced&) const = default;
};

Traced Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters);

}  // namespace trace_pipeline
