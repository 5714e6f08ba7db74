// picture_layouts: the size of a glyph's picture and where its origin lies.
//
// The rasterizer draws a staff height in Units_Per_Staff_Height units: its
// vertical scale is sy = Staff_Height / Units_Per_Staff_Height pixels per
// unit and sx = sy x Horizontal_Factor across. The picture is just large
// enough for the frame (the paths are not measured); the glyph's origin is
// the centre of pixel (Origin_Column, Origin_Row), row 1 at the bottom, and
// may lie outside the picture. A frame edge within FRAME_TOLERANCE units (the
// precision of the numbers the frame was written in), or Frame_Rounding
// pixels, of a pixel edge is taken as on it, within what keeps an outline on
// it inside the frame; a frame of no width or no height is one pixel wide or
// high.
//
// Errors (errors::Range_Error): an oversampling outside 1 ..
// Maximum_Oversampling; a width or height below 1 or above Maximum_Side; a
// frame or scale that is not a finite number.
#pragma once

#include <cstdint>
#include <string>

#include "outline/glyphs.hpp"
#include "outline/vectors.hpp"

namespace picture_layouts {

using real_numbers::Real;

// The rasterizer's units per staff height, the one place this 4 is written.
inline constexpr Real Units_Per_Staff_Height = 4.0;

// The most pixels a picture may have across and up: what its size's 32-bit
// numbers hold.
inline constexpr std::int64_t Maximum_Side = 2147483647;
// Far beyond any use, and small enough that a row's sums fit in 32 bits.
inline constexpr std::int32_t Maximum_Oversampling = 1 << 16;

// A frame edge this close to a pixel edge, in pixels, is on it: the picture
// does not gain a column or row for the rounding of the products that place
// the frame (-35 x 0.1 is -3.5000000000000004).
inline constexpr Real Frame_Rounding = 1e-9;

struct Picture_Layout {
  std::int32_t Width;
  std::int32_t Height;
  // Whole numbers, kept as Reals: they may lie far outside the picture.
  Real Origin_Column;
  Real Origin_Row;
  // Pixels per unit, across and up.
  Real Scale_X;
  Real Scale_Y;
};

Picture_Layout Layout(const vectors::Box& frame, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling, Real frame_tolerance = 0.0);
// The layout of the glyph's frame; errors::Index_Error for the null glyph.
Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling);

// Raises the error above for an OVERSAMPLING outside 1 .. Maximum_Oversampling.
void Check_Oversampling(std::int32_t oversampling);

// A whole-numbered Real for a message; beyond 64 bits only its order is told.
std::string Count_Text(Real v);

}  // namespace picture_layouts
