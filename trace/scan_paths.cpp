#include "trace/scan_paths.hpp"

#include <algorithm>
#include <cmath>

namespace scan_paths {

namespace {

using Node = lists::Node<lines::Segment>;

// Twice the signed area PATH encloses.
Real Twice_Area(glyphs::Path path) {
  Real twice = 0.0;
  vectors::Vector from = lists::Last_Element(path)->End_Point;
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    const vectors::Vector to = lists::Element_Of(n)->End_Point;
    twice += from.X * to.Y - to.X * from.Y;
    from = to;
  }
  return twice;
}

}  // namespace

Cleaning Gray_Preset(Real staff_height) {
  Cleaning c;
  const Real staff = std::fabs(staff_height);
  c.Specks = std::llround(std::min(2.0 + staff * staff / 16000.0, 1e15));
  c.Smoothing.Radius = std::min(std::max(1.0, staff / 150.0), 100.0);
  return c;
}

bool Is_Speck(glyphs::Path path, const Cleaning& cleaning) {
  const std::int64_t n = cleaning.Specks;
  // One vertex per unit edge: a path that encloses at most N pixels has no
  // more than 2 N + 2 unit edges, but its ink may be thinner than a pixel.
  if (n <= 0 || lists::Is_Empty(path) || lists::Length(path) > 8 * n + 16) return false;
  return std::fabs(Twice_Area(path)) <= 2.0 * static_cast<Real>(n);
}

glyphs::Path Reworker::Rework(glyphs::Path path, const Cleaning& cleaning) {
  return smoother_.Smooth_Points(path, cleaning.Smoothing);
}

}  // namespace scan_paths
