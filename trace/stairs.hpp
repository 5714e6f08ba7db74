// stairs: pixel stair removal.
//
// A traced outline follows pixel edges, so slanted contours come out as
// staircases. Every short axis-parallel edge (vertical or horizontal, length
// at most the tolerance, zero included) is replaced by one vertex at its
// midpoint; a vertex that touches a short edge disappears. All tests use the
// vertex positions as they were before the pass. Works in place in one
// forward pass with constant extra memory; midpoints are new straight
// segments.
#pragma once

#include "outline/glyphs.hpp"

namespace stairs {

void Remove_Stairs(glyphs::Glyph g, real_numbers::Real tolerance);
glyphs::Path Remove_Path_Stairs(glyphs::Path path, real_numbers::Real tolerance);

}  // namespace stairs
