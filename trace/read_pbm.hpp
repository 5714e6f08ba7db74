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
// the open paths, and the outline where a glyph is made; rows read ahead add
// a few blocks of rows' colour changes.
#pragma once

#include <functional>

#include <cstdint>

#include <vector>

#include "outline/glyphs.hpp"
#include "raster/pbm.hpp"
#include "text/pipes.hpp"
#include "trace/edge_points.hpp"

namespace read_pbm {

glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream);
// Reads standard input.
glyphs::Glyph Read_PBM();

// As Read_PBM, but hands each path to FINISH as soon as it is closed, and
// adds the path FINISH returns to the glyph (FINISH may be empty).
glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream,
                       const std::function<glyphs::Path(glyphs::Path)>& finish);

// Where the sweep's rows are read. Read_Ahead reads a large bitmap's rows
// on a thread of their own, a few blocks ahead of the tracing, where the
// system gives one (else here); the paths and every error are the same.
enum class Rows { Read_Here, Read_Ahead };

// The sweep alone, without a glyph: reads the header and tells SIZED the
// bitmap's size, then hands each path to CLOSED as soon as it is closed, in
// the order in which they close (the order of a glyph's paths); CLOSED owns
// the path from then on. Returns the number of paths. An error raised by
// SIZED or CLOSED ends the sweep and passes through.
std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const std::function<void(pbm::Size)>& sized,
                         const std::function<void(glyphs::Path)>& closed,
                         Rows rows = Rows::Read_Here);
// The same after MAGIC, which the caller has read.
std::int64_t Trace_Paths(pipes::Byte_Stream& stream, pnm::Magic_Number magic,
                         const std::function<void(pbm::Size)>& sized,
                         const std::function<void(glyphs::Path)>& closed, Rows rows);

// Rows that another reader makes, a grayscale scan's: the colour changes of
// each row, top first, as Trace_Paths finds them in a raster's, and where
// each unit edge of the pixel outline lies (edge_points).
class Row_Source {
public:
  // The changes of the next row into CHANGES: x positions from white at the
  // left, as many as the row's runs of ink have ends.
  virtual void Next_Row(std::vector<std::int32_t>& changes) = 0;
  // Called once after the last row.
  virtual void After_Last_Row() = 0;
  // The points of the boundary above the row last given, or below the last
  // row after After_Last_Row.
  virtual const edge_points::Boundary& Points() const = 0;

protected:
  ~Row_Source() = default;
};

// The sweep over SOURCE's rows of a picture of SIZE: paths as Trace_Paths
// makes them, but with one vertex at the point of every unit edge instead
// of one at every corner, in the same order along the outline.
std::int64_t Trace_Rows(pbm::Size size, Row_Source& source,
                        const std::function<void(glyphs::Path)>& closed);

}  // namespace read_pbm
