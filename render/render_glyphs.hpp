// render_glyphs: a glyph outline to an anti-aliased gray picture.
//
// The picture is just large enough for the glyph's frame (the paths are not
// measured) at sy = Staff_Height / 4 pixels per unit vertically and
// sx = sy x Horizontal_Factor horizontally; the glyph's origin is the centre
// of pixel (Origin_Column, Origin_Row), which may lie outside the picture.
// Each pixel row is sampled on Oversampling sub-rows; along a sub-row the
// black stretches (non-zero winding, clockwise outlines filled) are measured
// exactly, and a pixel's gray level is the mean white share of its sub-rows.
// Cubic segments are drawn as polygons through points of the curve that stay
// within 1/16 pixel of it. Paths without segments are skipped.
//
// The crossings of the sub-rows are collected and swept band by band of
// sub-rows, each band as tall as its crossings' heaps fit a working budget
// (a band that outgrows it is split in two), so that the working storage
// stays within the budget whatever the outline, unless a single sub-row
// needs more; the picture does not depend on where the bands fall.
//
// Errors (errors::Range_Error, no image made): Oversampling outside
// 1 .. Maximum_Oversampling; a picture width or height below 1 or more than
// Maximum_Pixels pixels; a coordinate that is not a number; an outline that
// reaches below or above its frame, or left of it far enough to give a pixel
// more than its width of black on a sub-row. Outline parts right of the
// frame are cut off. All but the last are found before any row is swept.
#pragma once

#include <cstdint>
#include <memory>

#include "outline/glyphs.hpp"
#include "render/glyph_images.hpp"

namespace render_glyphs {

using real_numbers::Real;

// Pictures larger than this are refused before anything is allocated.
inline constexpr std::int64_t Maximum_Pixels = std::int64_t{1} << 30;
// Bytes of sub-row heaps (their handles and blocks) a rendering works in;
// Render takes a smaller one too (0 makes every sub-row a band of its own).
inline constexpr std::int64_t Working_Budget = std::int64_t{1} << 28;
// Far beyond any use, and small enough that a row's sums fit in 32 bits.
inline constexpr std::int32_t Maximum_Oversampling = 1 << 16;

// The size and origin a rendering would have; errors as for Render.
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
Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling);

std::unique_ptr<glyph_images::Glyph_Image_Record> Render(
    glyphs::Glyph g, Real staff_height, Real horizontal_factor, std::int32_t oversampling,
    std::int64_t working_budget = Working_Budget);

// The glyph's Cached_Image when its three parameters equal these exactly,
// else a new rendering that becomes the Cached_Image. A replaced image stays
// alive (a caller may still hold it) until the process ends.
glyph_images::Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height,
                                                Real horizontal_factor,
                                                std::int32_t oversampling);

}  // namespace render_glyphs
