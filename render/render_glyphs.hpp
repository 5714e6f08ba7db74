// render_glyphs: a glyph outline to an anti-aliased gray picture.
//
// The picture is just large enough for the glyph's frame (the paths are not
// measured) at sy = Staff_Height / 4 pixels per unit vertically and
// sx = sy x Horizontal_Factor horizontally; the glyph's origin is the centre
// of pixel (Origin_Column, Origin_Row), which may lie outside the picture.
// Each pixel row is sampled on Oversampling sub-rows; along a sub-row the
// black stretches are measured exactly, and a pixel's gray level is the mean
// white share of its sub-rows. A point is black where any fill block of the
// outline paints it: by a positive winding number (clockwise outlines
// filled; a glyph is one such block), a negative one, or an odd one, as the
// block's rule says. Cubic segments are drawn as polygons through points of
// the curve that stay within 1/16 pixel of it. Paths without segments are
// skipped.
//
// The picture is made in bands of whole pixel rows from the top down, and
// each band is handed on once it and every band above it are done, so that
// the working memory is a span per segment (its first and last sub-row) and
// the bands in flight, whatever the size of the picture. A band takes its
// edges from the segments whose spans reach into it, and sweeps its sub-rows
// in passes whose crossings fit a working budget (a single sub-row may need
// more). With Jobs above 1 bands are made on worker threads, once there is
// enough work for them. The picture does not depend on the jobs, the bands
// or the passes.
//
// Errors (errors::Range_Error, nothing handed on): Oversampling outside
// 1 .. Maximum_Oversampling; a picture width or height below 1 or above
// Maximum_Side; a coordinate that is not a number; an outline that reaches
// below or above its frame. One more is found only while the rows are made,
// an outline that reaches left of its frame far enough to give a pixel more
// than its width of black on a sub-row: every row above the one where it is
// found has been handed on then. Outline parts right of the frame are cut
// off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "outline/glyphs.hpp"
#include "outline/packed_outlines.hpp"
#include "render/glyph_images.hpp"

namespace render_glyphs {

using real_numbers::Real;

// The most pixels a picture may have across and up: what its size's 32-bit
// numbers hold.
inline constexpr std::int64_t Maximum_Side = 2147483647;
// Far beyond any use, and small enough that a row's sums fit in 32 bits.
inline constexpr std::int32_t Maximum_Oversampling = 1 << 16;

// A frame edge this close to a pixel edge, in pixels, is on it: the picture
// does not gain a column or row for the rounding of the products that place
// the frame (-35 x 0.1 is -3.5000000000000004).
inline constexpr Real Frame_Rounding = 1e-9;

// The size and origin a rendering would have; errors as for Render. A frame
// edge within FRAME_TOLERANCE units (the precision of the numbers the frame
// was written in), or Frame_Rounding pixels, of a pixel edge is taken as on
// it, within what keeps the outline on it inside the frame. A frame of no
// width or no height is one pixel wide or high.
struct Picture_Layout {
  std::int32_t Width;
  std::int32_t Height;
  // Whole numbers, kept as Reals: they may lie far outside the picture.
  Real Origin_Column;
  Real Origin_Row;
  // Pixels per glyph unit, across and up.
  Real Scale_X;
  Real Scale_Y;
};
Picture_Layout Layout(const vectors::Box& frame, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling, Real frame_tolerance = 0.0);
Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling);

// How the work is cut up and shared out; the picture never depends on it.
// The sizes are measured ones: on sheets of glyphs of 10000 x 14000 and
// 40000 x 40000 pixels, a column of five million and a glyph of 8001 x
// 24001, on 15 cores, bands of half these bytes cost more time on the large
// sheet, bands of twice them more memory for no time; passes of a quarter
// or eight times the budget change no time; bands of at most 64 rows make
// the column six times slower, of 1024 no faster. Each band is sized anew
// from the crossings at its top, so a band after a dense one is as large
// as its own crossings allow.
struct Work_Split {
  // Threads that make bands, the calling one included.
  int Jobs = 1;
  // Bytes of crossings a band is swept with at once; 0 sweeps every
  // sub-row on its own.
  std::int64_t Working_Budget = std::int64_t{1} << 19;
  // Picture bytes of a band, about; a band is at least one row.
  std::int64_t Band_Bytes = std::int64_t{1} << 17;
  std::int64_t Most_Band_Rows = 256;
  // Threads start only for pictures with at least this many crossings or
  // pixels.
  std::int64_t Threaded_Crossings = std::int64_t{1} << 16;
  std::int64_t Threaded_Pixels = std::int64_t{1} << 22;
};

// Takes COUNT rows of the picture's width, one after the other, the next
// ones from the top; returns false to stop the rendering (an output that
// failed), which then ends without an error.
using Row_Sink = std::function<bool(const std::uint8_t* rows, std::int64_t count)>;

// The rows of outline O, rendered with LAYOUT (made from its frame) and
// OVERSAMPLING, from the top row down, to SINK on the calling thread.
void Render_Rows(const packed_outlines::Packed_Outline& o, const Picture_Layout& layout,
                 std::int32_t oversampling, const Work_Split& split, const Row_Sink& sink);

std::unique_ptr<glyph_images::Glyph_Image_Record> Render(glyphs::Glyph g, Real staff_height,
                                                         Real horizontal_factor,
                                                         std::int32_t oversampling,
                                                         const Work_Split& split = {});

// The glyph's Cached_Image when its three parameters equal these exactly,
// else a new rendering that becomes the Cached_Image. A replaced image stays
// alive (a caller may still hold it) until the process ends.
glyph_images::Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height,
                                                Real horizontal_factor,
                                                std::int32_t oversampling);

}  // namespace render_glyphs
