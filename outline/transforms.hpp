// transforms: moving and scaling paths and glyphs.
//
// A glyph's segments and frame are moved and scaled together. The frame is
// not normalised: a negative factor leaves Low above and right of High. The
// walks use the lists' cursors, which end past the end of every list.
#pragma once

#include "outline/glyphs.hpp"

namespace transforms {

using glyphs::Glyph;
using glyphs::Path;
using real_numbers::Real;
using vectors::Vector;

void Scale(Path p, Real factor);
void Translate(Path p, Vector offset);
void Scale(Glyph g, Real factor);
void Translate(Glyph g, Vector offset);
// Translate, then Scale, in one walk of the path: the same values.
void Translate_And_Scale(Path p, Vector offset, Real factor);

}  // namespace transforms
