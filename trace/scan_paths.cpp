#include "trace/scan_paths.hpp"

#include <algorithm>
#include <cmath>

namespace scan_paths {

namespace {

using Node = lists::Node<lines::Segment>;

struct Measure {
  // Twice the signed area PATH encloses (negative around ink: the sweep
  // leaves the ink on the right), and its length.
  Real Twice_Area = 0.0;
  Real Length = 0.0;
};

Measure Measure_Path(glyphs::Path path) {
  Measure m;
  vectors::Vector from = lists::Last_Element(path)->End_Point;
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    const vectors::Vector to = lists::Element_Of(n)->End_Point;
    m.Twice_Area += from.X * to.Y - to.X * from.Y;
    m.Length += std::hypot(to.X - from.X, to.Y - from.Y);
    from = to;
  }
  return m;
}

}  // namespace

Cleaning Gray_Preset(Real staff_height) {
  Cleaning c;
  const Real staff = std::fabs(staff_height);
  c.Specks = std::llround(std::min(2.0 + staff * staff / 16000.0, 1e15));
  c.Dust = std::max(static_cast<Real>(c.Specks), staff * staff / Dust_Per_Square_Staff);
  c.Hair_Area = staff * staff / Hair_Per_Square_Staff;
  c.Hair_Width = std::max(1.5, staff / Hair_Widths_Per_Staff);
  c.Smoothing.Radius = std::min(std::max(1.0, staff / 150.0), 100.0);
  return c;
}

bool Is_Speck(glyphs::Path path, const Cleaning& cleaning) {
  const Real most = std::max({static_cast<Real>(cleaning.Specks), cleaning.Dust, cleaning.Hair_Area});
  // One vertex per unit edge, each ink pixel's centre inside: a path of
  // more vertices than 8 times the area it may have is larger.
  if (!(most > 0.0) || lists::Is_Empty(path) ||
      static_cast<Real>(lists::Length(path)) > 8.0 * most + 16.0) {
    return false;
  }
  const Measure m = Measure_Path(path);
  const Real area = std::fabs(m.Twice_Area) / 2.0;
  if (area <= static_cast<Real>(cleaning.Specks)) return true;
  // Only ink on its own beyond that: a hole in the ink may be the drawing's.
  if (m.Twice_Area > 0.0) return false;
  return area <= cleaning.Dust ||
         (area <= cleaning.Hair_Area && 2.0 * area / m.Length <= cleaning.Hair_Width);
}

}  // namespace scan_paths
