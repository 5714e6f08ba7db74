// trace_pipeline: the whole of inktrace's work, from PBM bytes to EPS text.
//
// Trace reads the bitmap row by row; each path, as soon as it closes, has its
// pixel stairs removed and its cubic curves made (five passes of rising
// tolerance), is moved so that the centre becomes the origin, scaled so that
// the staff height becomes glyphs::Units_Per_Staff_Height units, written and
// released. The EPS header goes out just before the first path, the closing
// lines after the last; a bitmap without black pixels writes nothing. The
// text is the same as that of the whole glyph written at once by
// eps::Write_Glyph, for every number of jobs.
//
// With Jobs above 1, closed paths are reworked by up to Jobs - 1 worker
// threads while the calling thread reads on; the workers start only once
// there is enough work waiting for them. Working memory: one raster row, the
// open paths and the paths in flight.
//
// Errors: header errors before anything is written; a raster error after
// every path closed before it has been written, without the closing lines;
// an error in writing a number (errors::Range_Error) after the paths before
// it. A failing OUTPUT stops the tracing early; the caller sees the stream's
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "outline/glyphs.hpp"
#include "text/pipes.hpp"

namespace trace_pipeline {

using real_numbers::Real;

inline constexpr Real Stair_Tolerance = 2.5;
inline constexpr Real Curve_Tolerances[] = {0.1, 0.2, 0.3, 0.4, 0.5};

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
  // Threads that rework paths, the calling one included; 1 starts none.
  int Jobs = 1;
  // How the work is handed to the workers; the output never depends on it.
  struct Tuning {
    // Closed paths go to a worker in batches of about this many vertices.
    std::int64_t Batch_Vertices = 2048;
    // A worker starts once this many vertices wait and no worker is idle.
    std::int64_t Start_Vertices = 4096;
    // The reading waits (or helps) while this many batches per job are
    // unwritten.
    std::size_t Most_In_Flight = 4;
  } Hand_Over;
};

// Returns the number of paths written.
std::int64_t Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters);

}  // namespace trace_pipeline
