// read_pbm: traces a P4 bitmap into a glyph of exact pixel-edge outlines.
//
// The bitmap is read one row at a time, top row first, and never held whole:
// at each boundary between rows the colour changes of the row below are
// matched against the open path ends left by the row above. The glyph's frame
// is (0, 0)-(width, height) in pixels, y upwards; its paths are closed
// polygons of straight segments, one vertex per corner, with the black pixels
// on the right of every path, added in the order in which they close. Header
// and raster errors (pbm::Expect_P4, errors::Range_Error, errors::End_Error)
// pass through; no partial glyph survives them. Memory: one raster row plus
// the open paths, and the outline where a glyph is made.
#pragma once

#include <functional>

#include <cstdint>

#include "outline/glyphs.hpp"
#include "raster/pbm.hpp"
#include "text/pipes.hpp"

namespace read_pbm {

glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream);
// Reads standard input.
glyphs::Glyph Read_PBM();

// As Read_PBM, but hands each path to FINISH as soon as it is closed, and
// adds the path FINISH returns to the glyph (FINISH may be empty).
glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream,
                       const std::function<glyphs::Path(glyphs::Path)>& finish);

// The sweep alone, without a glyph: reads the header and tells SIZED the
// bitmap's size, then hands each path to CLOSED as soon as it is closed, in
// the order in which they close (the order of a glyph's paths); CLOSED owns
// the path from then on. Returns the number of paths. An error raised by
// SIZED or CLOSED ends the sweep and passes through.
std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const std::function<void(pbm::Size)>& sized,
                         const std::function<void(glyphs::Path)>& closed);

// The sweep alone, after the header: the raster of a bitmap of SIZE, its
// paths to CLOSED as they close. Returns the number of paths.
std::int64_t Trace_Rows(pipes::Byte_Stream& stream, pbm::Size size,
                        const std::function<void(glyphs::Path)>& closed);

}  // namespace read_pbm
