// glyphs: a glyph is a frame and a list of closed paths.
//
// A Path is a list of segments; it is closed: its first segment starts at the
// end point of its last one. Glyphs come from a storage pool and live until
// the process ends; a path that is no longer needed can be given back whole
// with Release_Path.
#pragma once

#include "outline/lines.hpp"
#include "outline/lists.hpp"
#include "outline/vectors.hpp"

namespace glyphs {

using real_numbers::Real;
using vectors::Box;

// Glyph files hold this many units per staff height; both programs and the
// font workflow's scripts take the number from here.
inline constexpr Real Units_Per_Staff_Height = 400.0;

using Path = lists::List<lines::Segment>;
using Path_List = lists::List<Path>;

struct Glyph_Record {
  // A frame that was never set is (0, 0)-(0, 0).
  Box Frame{};
  Path_List Paths = nullptr;
};

using Glyph = Glyph_Record*;

Glyph New_Glyph();
Box Frame(Glyph g);
void Set_Frame(Glyph g, Real x1, Real y1, Real x2, Real y2);
Real Height(Glyph g);
Path_List Paths(Glyph g);
void Add_Path(Glyph g, Path p);
// Releases every segment, node and the record of P, which nothing else may
// refer to any more.
void Release_Path(Path p);

}  // namespace glyphs
