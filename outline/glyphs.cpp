/*
 * Keeps a glyph's frame and path list in a pooled record, and gives back whole paths segment by
 * segment.
 */
#include "outline/glyphs.hpp"

#include "front/storage.hpp"

namespace glyphs {

Glyph New_Glyph() { return storage::New<Glyph_Record>(); }

Box Frame(Glyph g) { return g->Frame; }

void Set_Frame(Glyph g, Real x1, Real y1, Real x2, Real y2) {
  g->Frame = Box{{x1, y1}, {x2, y2}};
}

Real Height(Glyph g) { return vectors::Height(g->Frame); }

Path_List Paths(Glyph g) { return g->Paths; }

void Add_Path(Glyph g, Path p) { g->Paths = lists::Append(g->Paths, p); }

void Release_Path(Path p) {
  while (!lists::Is_Empty(p)) {
    // Read before the node goes back to its pool. Deleting the last node nulls p, which ends the
    // loop.
    const lines::Segment s = lists::Element_Of(lists::First_Node(p));
    lists::Delete_Node(lists::Last_Node(p), lists::First_Node(p), p);
    s->Release();
  }
}

}  // namespace glyphs
