// edges: the outline's segments as the edges that cross the picture's
// sub-rows.
//
// A Geometry holds the numbers of one rendering: sub-row j is the line
// S = j, S = (Sub_Offset + y x Sub_Scale) + Shift, so that the Oversampling
// sub-rows of pixel row r lie evenly about its centre; X = x x Sx + X0 is
// the pixel coordinate across. An edge from P to Q that is not horizontal
// crosses the sub-rows j with S(lo) < j <= S(hi) (a vertex on a sub-row
// counts for the edge that ends there from below), at Crossing_X. A straight
// segment is one edge; a cubic is the polygon of Pieces_Of chords through
// points of the curve, within 1/16 pixel of it.
//
// Spans_Of checks every edge of a range of segments and gives, for each
// segment that crosses sub-rows, its first and last sub-row: every error an
// outline can hold but one is found there, before any row is made
// (errors::Range_Error: a coordinate that is not a number, an outline that
// reaches below or above its frame). Edges_Of makes a segment's edges, each
// with its fill block, in the order of the segment; it is called only on
// segments that Spans_Of has passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/packed_outlines.hpp"
#include "render/picture_layouts.hpp"

namespace edges {

using real_numbers::Real;
using vectors::Vector;

struct Geometry {
  std::int64_t W;  // columns
  std::int64_t N;  // sub-rows
  std::int32_t A;  // sub-rows per pixel row
  Real Sx, X0, Sub_Scale, Sub_Offset, Shift;
  // Pixels per unit up, as the pieces of cubics are counted with.
  Real Sy;
};

Geometry Geometry_Of(const picture_layouts::Picture_Layout& layout, std::int32_t oversampling);

// The crossing of sub-row J by the edge from P of slope M (not vertical),
// step by step: Pixel is its X.
struct Crossing_Steps {
  Real Y, Rise, Run, X, Scaled, Pixel;
};

inline Crossing_Steps Steps_Of(const Geometry& g, Vector p, Real m, std::int64_t j) {
  Crossing_Steps s{};
  s.Y = ((static_cast<Real>(j) - g.Sub_Offset) - g.Shift) / g.Sub_Scale;
  s.Rise = s.Y - p.Y;
  s.Run = s.Rise / m;
  s.X = p.X + s.Run;
  s.Scaled = s.X * g.Sx;
  s.Pixel = s.Scaled + g.X0;
  return s;
}

inline Real Crossing_X(const Geometry& g, Vector p, Real m, std::int64_t j) {
  return Steps_Of(g, p, m, j).Pixel;
}

// A segment that crosses sub-rows: the first and last of them over all its
// edges.
struct Span {
  std::int64_t First;
  std::int64_t Last;
  std::size_t Segment;
};

// An edge that crosses sub-rows, First .. Last: from P, of slope M, or
// vertical at pixel X (whose crossings all lie at that X), running up or
// down, in fill block Block.
struct Edge {
  std::int64_t First;
  std::int64_t Last;
  Vector P;
  Real M_Or_X;
  bool Up;
  bool Vertical;
  std::uint32_t Block;
};

struct Edge_List {
  std::unique_ptr<Edge[]> Edges;
  std::size_t Count = 0;
};

// The spans of segments FIRST .. END - 1 of O, in order; the error raised is
// that of the first segment that has one.
std::vector<Span> Spans_Of(const packed_outlines::Packed_Outline& o, const Geometry& g,
                           std::size_t first, std::size_t end);

// The edges of segment I of O that cross sub-rows, in order.
Edge_List Edges_Of(const packed_outlines::Packed_Outline& o, const Geometry& g, std::size_t i);

}  // namespace edges
