/*
 * Moves and scales in place, segment by segment, the paths of a glyph and then its frame. The
 * glyph versions call the path versions for each path, and both walk by the list's own cursor, so
 * a walk must not be nested in another over the same list.
 */
#include "outline/transforms.hpp"

namespace transforms {

void Scale(Path p, Real factor) {
  lists::Reset(p);
  while (lists::Next(p)) lists::Current_Element(p)->Scale(factor);
}

void Translate(Path p, Vector offset) {
  lists::Reset(p);
  while (lists::Next(p)) lists::Current_Element(p)->Translate(offset);
}

void Translate_And_Scale(Path p, Vector offset, Real factor) {
  lists::Reset(p);
  while (lists::Next(p)) {
    const lines::Segment s = lists::Current_Element(p);
    // The order matters: x = 3 with offset 1 and factor 2 gives 8, where scaling first would give
    // 7.
    s->Translate(offset);
    s->Scale(factor);
  }
}

void Scale(Glyph g, Real factor) {
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) Scale(lists::Current_Element(paths), factor);
  const vectors::Box f = glyphs::Frame(g);
  glyphs::Set_Frame(g, f.Low.X * factor, f.Low.Y * factor, f.High.X * factor,
                    f.High.Y * factor);
}

void Translate(Glyph g, Vector offset) {
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) Translate(lists::Current_Element(paths), offset);
  const vectors::Box f = glyphs::Frame(g);
  glyphs::Set_Frame(g, f.Low.X + offset.X, f.Low.Y + offset.Y, f.High.X + offset.X,
                    f.High.Y + offset.Y);
}

}  // namespace transforms
