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

}  // namespace

glyphs::Path Remove_Path_Stairs(glyphs::Path path, Real tolerance) {
  if (lists::Is_Empty(path)) return path;
  const Node last = lists::Last_Node(path);
  Node predecessor = nullptr;
  Node a_node = last;
  Vector a = lists::Element_Of(last)->End_Point;
  bool a_is_wrap = true;
  bool wrap_short = false;
  Segment final_value = lists::Element_Of(last);
  bool pending = false;

  Node b_node = lists::First_Node(path);
  for (;;) {
    const Vector b = lists::Element_Of(b_node)->End_Point;
    Vector midpoint;
    bool deleted = false;
    if (Short_Midpoint(a, b, tolerance, midpoint)) {
      const Segment m = straights::New_Straight(midpoint);
      lists::Set_Element(b_node, m);
      if (a_is_wrap) {
        final_value = m;
        wrap_short = true;
      } else {
        lists::Set_Element(a_node, m);
      }
      pending = true;
    } else if (pending) {
      // A's node holds the same point as its predecessor.
      lists::Delete_Node(predecessor, a_node, path);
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
    lists::Delete_Node(predecessor, last, path);
  } else {
    lists::Set_Element(last, final_value);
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
