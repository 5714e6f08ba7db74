// render_glyphs: a glyph outline to an anti-aliased gray picture.
//
// The picture has the size and origin of its picture_layouts::Layout. Each
// pixel row is sampled on Oversampling sub-rows; along a sub-row the black
// stretches are measured exactly, and a pixel's gray level is the mean white
// share of its sub-rows. A point is black where any fill block of the outline
// paints it, as PostScript's fill and eofill do: where the block's winding
// number (edges running up count +1, down -1) is not 0, or where it is odd, as
// the block's rule says; a glyph is one block of the first kind. Cubic segments
// are drawn as polygons through points of the curve that stay within 1/16 pixel
// of it. Paths without segments are skipped.
//
// The steps are modules of their own: the edges crossing the sub-rows
// (edges), the bands of rows from the top down (band_planner), the sweep of
// a band (sweeps), and the threads that make bands and hand them on in order
// (band_scheduler). Each band is handed on once it and every band above it
// are done, so that the working memory is a span per segment (its first and
// last sub-row) and the bands in flight, whatever the size of the picture.
// With Jobs above 1 the spans of a long outline are found, and the bands
// made, on worker threads, once there is enough work for them. The picture
// does not depend on the jobs, the bands or the passes.
//
// Errors (errors::Range_Error, nothing handed on): those of the layout; a
// coordinate that is not a number; an outline that reaches below or above
// its frame. One more is found only while the rows are made, an outline that
// reaches left of its frame far enough to give a pixel more than its width
// of black on a sub-row: every row above the one where it is found has been
// handed on then. Outline parts right of the frame are cut off.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "outline/glyphs.hpp"
#include "outline/packed_outlines.hpp"
#include "render/glyph_images.hpp"
#include "render/picture_layouts.hpp"
#include "render/work_splits.hpp"

namespace render_glyphs {

using real_numbers::Real;
using work_splits::Work_Split;

// Takes COUNT rows of the picture's width, one after the other, the next
// ones from the top; returns false to stop the rendering (an output that
// failed), which then ends without an error.
using Row_Sink = std::function<bool(const std::uint8_t* rows, std::int64_t count)>;

// The rows of outline O, rendered with LAYOUT (made from its frame) and
// OVERSAMPLING, from the top row down, to SINK on the calling thread. An
// outline whose edges cross the sub-rows more than CROSSING_LIMIT times in
// all is refused (errors::Range_Error) before any row is made: a harness
// that renders many inputs may bound the time each takes.
void Render_Rows(const packed_outlines::Packed_Outline& o,
                 const picture_layouts::Picture_Layout& layout, std::int32_t oversampling,
                 const Work_Split& split, const Row_Sink& sink,
                 std::int64_t crossing_limit = std::numeric_limits<std::int64_t>::max());

std::unique_ptr<glyph_images::Glyph_Image_Record> Render(glyphs::Glyph g, Real staff_height,
                                                         Real horizontal_factor,
                                                         std::int32_t oversampling,
                                                         const Work_Split& split = {});

}  // namespace render_glyphs
