// render_pipeline: the steps of inkrender as one call.
//
// Render_EPS reads an EPS outline from a parser (eps_reader::Read_Outline: the
// comment lines are echoed to standard error), scales it from glyph units (a
// staff height is glyphs::Units_Per_Staff_Height) to the rasterizer's
// (picture_layouts::Units_Per_Staff_Height), renders it at the staff height in
// pixels and writes the picture as PGM to the output stream, band by band as
// the rows are made. Progress, when set, is called before each step. Nothing is
// written before the whole input has been read and the picture's first band is
// made: the header goes out with it. A failure before that leaves the output
// empty; one while the rows are made (errors as render_glyphs::Render_Rows
// says) leaves the header and the rows above the failing one, fewer than the
// header promises. A failed write stops the rendering without an error; the
// caller finds it in the stream.
//
// Errors: those of the reader, the rasterizer and the writer, uncaught; a
// picture of more than Pixel_Limit pixels, or an outline of more sub-row
// crossings than Crossing_Limit, raises errors::Range_Error before anything
// is rendered; a staff height that is 0 or not finite raises
// errors::Range_Error (check it with Is_Valid_Staff_Height first).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "outline/glyphs.hpp"
#include "render/picture_layouts.hpp"
#include "render/render_glyphs.hpp"
#include "text/parsers.hpp"
#include "text/pipes.hpp"

namespace render_pipeline {

using real_numbers::Real;

// Glyph units to rasterizer units. Each point is scaled by it first and by
// the layout's pixels per unit then: the product of the two factors would
// round differently, and the pictures would change.
inline constexpr Real Units_Factor =
    picture_layouts::Units_Per_Staff_Height / glyphs::Units_Per_Staff_Height;
// Sub-rows per pixel row.
inline constexpr std::int32_t Default_Oversampling = 4;

enum class Step { Reading, Rendering, Writing };

struct Parameters {
  // Pixels per staff height; a negative one turns the picture.
  Real Staff_Height = 0.0;
  // The horizontal scale over the vertical one.
  Real Horizontal_Factor = 1.0;
  std::int32_t Oversampling = Default_Oversampling;
  // A harness that renders many inputs may refuse large pictures early, and
  // outlines that cross the sub-rows many times (render_glyphs::Render_Rows).
  std::int64_t Pixel_Limit = std::numeric_limits<std::int64_t>::max();
  std::int64_t Crossing_Limit = std::numeric_limits<std::int64_t>::max();
  // The threads and the bands; the bytes never depend on them.
  render_glyphs::Work_Split Split;
  std::function<void(Step)> Progress;
};

// Not 0 and finite: a height the rasterizer can scale by.
bool Is_Valid_Staff_Height(Real staff_height);

void Render_EPS(parsers::Parser input, pipes::Byte_Stream& output, const Parameters& parameters);

}  // namespace render_pipeline
