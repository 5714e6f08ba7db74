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
// would vanish from the glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "outline/glyphs.hpp"

namespace stairs {

void Remove_Stairs(glyphs::Glyph g, real_numbers::Real tolerance);
glyphs::Path Remove_Path_Stairs(glyphs::Path path, real_numbers::Real tolerance);
bool Collapses(glyphs::Path path, real_numbers::Real tolerance);

// Both in one pass: Remove is Remove_Path_Stairs, unless the path collapses;
// then the path is left as it was and COLLAPSED is set. Keeps its undo
// records from path to path, so that a thread that reworks many paths
// allocates them once.
class Stair_Remover {
public:
  glyphs::Path Remove(glyphs::Path path, real_numbers::Real tolerance, bool& collapsed);

private:
  friend glyphs::Path Remove_Path_Stairs(glyphs::Path, real_numbers::Real);
  static constexpr std::int64_t Most_Logged_Vertices = 1 << 16;
  // With KEEP_COLLAPSED false, a collapsing path is flattened all the same,
  // and nothing is recorded.
  glyphs::Path Pass(glyphs::Path path, real_numbers::Real tolerance, bool keep_collapsed,
                    bool& collapsed);

  struct Move {
    lines::Segment Moved;
    vectors::Vector End_Point;
    real_numbers::Real Chord_Length;
  };
  struct Replacement {
    lists::Node<lines::Segment> At;
    lines::Segment Old;
    lines::Segment Made;
  };
  struct Deletion {
    lists::Node<lines::Segment> Predecessor;
    lists::Node<lines::Segment> Gone;
  };
  std::vector<Move> moves_;
  std::vector<Replacement> replaced_;
  std::vector<Deletion> deletions_;
};

}  // namespace stairs
