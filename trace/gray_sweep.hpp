// gray_sweep: a picture on a byte stream traced into closed paths, a
// grayscale scan (raw PGM, P5) or a bitmap (P4).
//
// Trace_Picture reads the magic: after "P5" it reads a grayscale scan
// (pgm_rows), evens out its paper and ink (scan_levels, blocks of a quarter
// of the staff height) and traces the pixels of level a half and more as
// read_pbm traces black pixels, each vertex at the point where its unit edge
// crosses between paper and ink (edge_points). After any other magic it is
// read_pbm::Trace_Paths, with its errors and paths unchanged. SIZED hears
// the picture's size and kind before any path, CLOSED gets each path as it
// closes and owns it. Memory: about 3 blocks of rows of the scan, whatever
// its height. Header errors (errors::Range_Error for a maxval of 0 or above
// 65535) come before SIZED, raster errors after the paths closed above the
// row they are in.
#pragma once

#include <cstdint>
#include <functional>

#include "outline/glyphs.hpp"
#include "trace/read_pbm.hpp"

namespace gray_sweep {

struct Picture {
  pbm::Size Size;
  // A grayscale scan: its paths' vertices lie between pixel corners.
  bool Gray = false;
};

std::int64_t Trace_Picture(pipes::Byte_Stream& stream, real_numbers::Real staff_height,
                           const std::function<void(Picture)>& sized,
                           const std::function<void(glyphs::Path)>& closed,
                           read_pbm::Rows rows = read_pbm::Rows::Read_Here);

}  // namespace gray_sweep
