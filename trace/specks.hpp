// specks: the area a closed pixel outline encloses, to tell specks (of dust,
// or of the sensor's noise) and pinholes from the drawing.
//
// A path that encloses at most N square pixels, black (a speck of dust) or
// white (a pinhole in the ink), is too small to be part of the drawing.
// Dropping every such path is consistent for nested ones: whatever lies
// inside an outline encloses less than it, so a speck's holes, and anything
// in a dropped hole, go with it, while a blob that touches the glyph is on
// the glyph's own outline and stays.
#pragma once

#include <cstdint>

#include "outline/glyphs.hpp"

namespace specks {

// The area enclosed by PATH's vertices (straight segments), in square pixels,
// whatever its orientation; exact for whole coordinates.
std::int64_t Enclosed_Area(glyphs::Path path);

// Whether the pixel outline PATH encloses at most N square pixels. Each
// vertex is a corner of a pixel inside, met at most once from each side, so
// an outline of more than 4 N vertices is larger and is not walked.
bool Is_Speck(glyphs::Path path, std::int64_t n);

}  // namespace specks
