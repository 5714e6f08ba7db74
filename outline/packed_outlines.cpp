/*
 * Builds a flat outline step by step, converts it from and to the linked glyph form, and scales it
 * in place. Each building step appends at the end of an array and records a position: a segment
 * notes where its points go, a finished path how many segments there are so far, a block how many
 * paths. From_Glyph drives these steps over a glyph; To_Glyph walks the recorded ends back into
 * lists.
 */
#include "outline/packed_outlines.hpp"

#include "outline/cubics.hpp"
#include "outline/lists.hpp"
#include "outline/straights.hpp"

namespace packed_outlines {

namespace {

// The first segment of the path being built is the end of the last finished one, or 0 before there
// is one.
std::size_t Path_Start(const Packed_Outline& o) {
  return o.Paths.empty() ? 0 : o.Paths.back();
}

}  // namespace

void Start_Path(Packed_Outline& o, Vector start) { o.Points.push_back(start); }

void Add_Straight(Packed_Outline& o, Vector end) {
  // Taken before the push, so it names the point about to be added: with 5 points stored, a
  // straight becomes 10 and a cubic 11.
  o.Segments.push_back(std::uint64_t{o.Points.size()} << 1);
  o.Points.push_back(end);
}

void Add_Cubic(Packed_Outline& o, Vector control_1, Vector control_2, Vector end) {
  o.Segments.push_back((std::uint64_t{o.Points.size()} << 1) | 1);
  o.Points.push_back(control_1);
  o.Points.push_back(control_2);
  o.Points.push_back(end);
}

void End_Path(Packed_Outline& o) {
  if (o.Segments.size() == Path_Start(o)) {
    // Without segments the start point is still the last point stored, so one pop undoes
    // Start_Path.
    o.Points.pop_back();
    return;
  }
  o.Paths.push_back(o.Segments.size());
}

void End_Block(Packed_Outline& o, Fill_Rule rule) { o.Blocks.push_back({o.Paths.size(), rule}); }

void Scale(Packed_Outline& o, Real factor) {
  for (Vector& v : o.Points) v = v * factor;
  o.Frame = {o.Frame.Low * factor, o.Frame.High * factor};
}

Packed_Outline From_Glyph(glyphs::Glyph g) {
  Packed_Outline o;
  o.Frame = glyphs::Frame(g);
  glyphs::Path_List paths = glyphs::Paths(g);
  if (!lists::Is_Empty(paths)) {
    for (auto node = lists::First_Node(paths); node != nullptr; node = lists::Next_Node(node)) {
      const glyphs::Path path = lists::Element_Of(node);
      if (lists::Is_Empty(path)) continue;
      Start_Path(o, lists::Last_Element(path)->End_Point);
      for (auto s = lists::First_Node(path); s != nullptr; s = lists::Next_Node(s)) {
        const lines::Segment segment = lists::Element_Of(s);
        if (segment->Is_Cubic()) {
          const auto& cubic = static_cast<const cubics::Cubic_Record&>(*segment);
          Add_Cubic(o, cubic.Control_1, cubic.Control_2, cubic.End_Point);
        } else {
          Add_Straight(o, segment->End_Point);
        }
      }
      End_Path(o);
    }
  }
  End_Block(o, Fill_Rule::Nonzero_Winding);
  return o;
}

glyphs::Glyph To_Glyph(const Packed_Outline& o) {
  const glyphs::Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, o.Frame.Low.X, o.Frame.Low.Y, o.Frame.High.X, o.Frame.High.Y);
  std::size_t first = 0;
  for (const std::size_t end : o.Paths) {
    glyphs::Path path = nullptr;
    for (std::size_t i = first; i < end; ++i) {
      const std::uint64_t s = o.Segments[i];
      const std::size_t k = First_Point(s);
      // New_Cubic takes the end point first, though the array holds it last, hence k + 2 before k.
      const lines::Segment segment =
          Is_Cubic(s) ? cubics::New_Cubic(o.Points[k + 2], o.Points[k], o.Points[k + 1])
                      : straights::New_Straight(o.Points[k]);
      path = lists::Append(path, segment);
    }
    glyphs::Add_Path(g, path);
    first = end;
  }
  return g;
}

}  // namespace packed_outlines
