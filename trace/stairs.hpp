// stairs: pixel stair removal.
//
// A traced outline follows pixel edges, so slanted contours come out as
// staircases. Every short axis-parallel edge (vertical or horizontal, length
// at most the tolerance, zero included) is replaced by one vertex at its
// midpoint; a vertex that touches a short edge disappears. All tests use the
// vertex positions as they were before the pass. Works in place in one
// forward pass with constant extra memory: a straight segment whose vertex
// moves is moved itself, and the segments of deleted vertices are released.
//
// Collapses tells, without changing the path, whether stair removal would
// leave a path that encloses at least one square pixel with less than a
// quarter of one: a stroke one or two pixels thick, drawn on its own, that
// would vanish from the glyph. The tracer asks it first and removes the
// stairs after, two walks with constant memory; one pass that removes and
// undoes what collapses was no faster on the benchmark page (and slower on
// noise) and needs undo records as long as the path.
//
// Is_Dot tells whether a path is no wider and no higher than the tolerance
// (a dot or a pinhole of one or two pixels each way): every edge of it is
// short, and stair removal would leave a diamond of half its area.
#pragma once

#include "outline/glyphs.hpp"

namespace stairs {

void Remove_Stairs(glyphs::Glyph g, real_numbers::Real tolerance);
glyphs::Path Remove_Path_Stairs(glyphs::Path path, real_numbers::Real tolerance);
bool Collapses(glyphs::Path path, real_numbers::Real tolerance);
bool Is_Dot(glyphs::Path path, real_numbers::Real tolerance);

}  // namespace stairs
