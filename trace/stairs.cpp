#include "trace/stairs.hpp"

#include <cmath>

#include "outline/straights.hpp"

namespace stairs {

namespace {

using lines::Segment;
using real_numbers::Real;
using vectors::Vector;
using Node = lists::Node<Segment>;

// The midpoint of the edge a-b when it is short; false otherwise.
bool Short_Midpoint(Vector a, Vector b, Real tolerance, Vector& midpoint) {
  if (a.X == b.X) {
    if (std::fabs(a.Y - b.Y) > tolerance) return false;
    midpoint = Vector{a.X, (a.Y + b.Y) / 2.0};
    return true;
  }
  if (a.Y == b.Y) {
    if (std::fabs(a.X - b.X) > tolerance) return false;
    midpoint = Vector{(a.X + b.X) / 2.0, a.Y};
    return true;
  }
  return false;
}

// Deletes node N and gives back its segment, which only N refers to.
void Delete_Vertex(Node predecessor, Node n, glyphs::Path& path) {
  const Segment s = lists::Element_Of(n);
  lists::Delete_Node(predecessor, n, path);
  s->Release();
}

// Twice the signed area of the polygon fed point by point, with the first
// point repeated at the end.
class Shoelace {
public:
  void Add(Vector p) {
    if (empty_) {
      first_ = p;
      empty_ = false;
    } else {
      sum_ += last_.X * p.Y - p.X * last_.Y;
    }
    last_ = p;
  }
  Real Twice_Area() const {
    if (empty_) return 0.0;
    return sum_ + (last_.X * first_.Y - first_.X * last_.Y);
  }

private:
  Vector first_{}, last_{};
  Real sum_ = 0.0;
  bool empty_ = true;
};

// A path that encloses at least one square pixel and, after stair removal,
// less than a quarter of one (the areas given twice over).
bool Flattened(const Shoelace& before, const Shoelace& after) {
  return std::fabs(before.Twice_Area()) >= 2.0 && std::fabs(after.Twice_Area()) < 0.5;
}

}  // namespace

bool Collapses(glyphs::Path path, Real tolerance) {
  if (lists::Is_Empty(path)) return false;
  // Each vertex ends at the midpoint of its outgoing edge when that is
  // short, else at the midpoint of its incoming one when that is, else where
  // it is; the vertices Remove_Path_Stairs deletes repeat their predecessor,
  // which adds no area.
  Shoelace before;
  Shoelace after;
  const Node first = lists::First_Node(path);
  Vector in_midpoint{};
  bool in_short = Short_Midpoint(lists::Last_Element(path)->End_Point,
                                 lists::Element_Of(first)->End_Point, tolerance, in_midpoint);
  for (Node n = first; n != nullptr; n = lists::Next_Node(n)) {
    const Vector v = lists::Element_Of(n)->End_Point;
    const Node next = lists::Next_Node(n);
    const Vector w = lists::Element_Of(next != nullptr ? next : first)->End_Point;
    Vector out_midpoint{};
    const bool out_short = Short_Midpoint(v, w, tolerance, out_midpoint);
    before.Add(v);
    after.Add(out_short ? out_midpoint : in_short ? in_midpoint : v);
    in_short = out_short;
    in_midpoint = out_midpoint;
  }
  return Flattened(before, after);
}

bool Is_Dot(glyphs::Path path, Real tolerance) {
  if (lists::Is_Empty(path)) return false;
  const Vector first = lists::Element_Of(lists::First_Node(path))->End_Point;
  Vector low = first;
  Vector high = first;
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    const Vector v = lists::Element_Of(n)->End_Point;
    low = {std::fmin(low.X, v.X), std::fmin(low.Y, v.Y)};
    high = {std::fmax(high.X, v.X), std::fmax(high.Y, v.Y)};
    // Most paths are told from their first few vertices.
    if (high.X - low.X > tolerance || high.Y - low.Y > tolerance) return false;
  }
  return true;
}

glyphs::Path Remove_Path_Stairs(glyphs::Path path, Real tolerance) {
  if (lists::Is_Empty(path)) return path;
  // A straight segment whose vertex moves is moved itself (its chord to be
  // measured again); another kind is replaced by a new straight segment.
  auto move = [](Node n, Vector p) {
    const Segment s = lists::Element_Of(n);
    if (!s->Is_Cubic()) {
      s->End_Point = p;
      s->Chord_Length = 0.0;
    } else {
      lists::Set_Element(n, straights::New_Straight(p));
    }
  };
  const Node last = lists::Last_Node(path);
  Node predecessor = nullptr;
  Node a_node = last;
  Vector a = lists::Element_Of(last)->End_Point;
  bool a_is_wrap = true;
  bool wrap_short = false;
  Vector final_point = a;
  bool pending = false;

  Node b_node = lists::First_Node(path);
  for (;;) {
    // B's position before the pass: a midpoint stored in it is not a vertex.
    const Vector b = lists::Element_Of(b_node)->End_Point;
    Vector midpoint;
    bool deleted = false;
    if (Short_Midpoint(a, b, tolerance, midpoint)) {
      move(b_node, midpoint);
      if (a_is_wrap) {
        final_point = midpoint;
        wrap_short = true;
      } else {
        move(a_node, midpoint);
      }
      pending = true;
    } else if (pending) {
      // A's node holds the same point as its predecessor.
      Delete_Vertex(predecessor, a_node, path);
      deleted = true;
      pending = false;
    }
    if (!deleted) predecessor = a_node;
    a_node = b_node;
    a = b;
    a_is_wrap = false;
    if (b_node == last) break;
    b_node = lists::Next_Node(b_node);
  }
  if (pending && !wrap_short) {
    Delete_Vertex(predecessor, last, path);
  } else if (wrap_short) {
    move(last, final_point);
  }
  return path;
}

void Remove_Stairs(glyphs::Glyph g, Real tolerance) {
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) {
    lists::Replace_Current(paths, Remove_Path_Stairs(lists::Current_Element(paths), tolerance));
  }
}

}  // namespace stairs
