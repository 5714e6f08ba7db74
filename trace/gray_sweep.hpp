// gray_sweep: a grayscale scan (raw PGM, P5) traced into closed paths, each
// finished on some thread.
//
// Trace_Paths reads the scan's rows (pgm_rows), evens out its paper and ink
// (scan_levels, blocks of a quarter of the staff height), gives each pixel
// its threshold (a half, more where ink crowds around it) and traces the
// pixels above their thresholds as sweep::Sweep traces black pixels, each
// vertex at the point where its unit edge crosses between paper and ink
// (edge_points); CLOSED gets each path as it closes and owns it. With
// Levels::Ahead, a large scan's levels are made on one thread of their own
// and its thresholds on another, a few blocks of rows ahead of the sweep;
// the paths and errors are the same. Memory: about 3 blocks of rows of the
// scan, whatever its height. Raster errors come after the paths closed
// above the row they are in.
//
// Trace does the same and has each closed path finished by a
// strips::Finisher on up to Jobs threads (ordered_work), handing every
// finished path to DELIVER in the order the paths close, and raising the
// first error in that order once the paths before it are handed on: the
// same for every number of jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "outline/glyphs.hpp"
#include "raster/pgm_rows.hpp"
#include "text/pipes.hpp"
#include "trace/strips.hpp"

namespace gray_sweep {

enum class Levels { Here, Ahead };

std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const pgm_rows::Header& header,
                         real_numbers::Real staff_height, Levels levels,
                         const std::function<void(glyphs::Path)>& closed);

struct Settings {
  // Threads, the calling one included.
  int Jobs = 1;
  std::size_t In_Flight_Per_Job = 4;
};

void Trace(pipes::Byte_Stream& stream, const pgm_rows::Header& header, real_numbers::Real staff_height,
           const Settings& settings, const strips::Make_Finisher& make,
           const strips::Deliver& deliver);

}  // namespace gray_sweep
