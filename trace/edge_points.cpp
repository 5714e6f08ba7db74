#include "trace/edge_points.hpp"

#include <algorithm>

namespace edge_points {

namespace {

using real_numbers::Real;

// From the centre of the pixel of level A towards that of level B (one of
// them ink, the other paper), the share of the way where a half is crossed.
Real Crossing(float a, float b) {
  const bool a_ink = a > Ink_From;
  // Darker than the ink or brighter than the paper says no more.
  const Real ink = std::min(a_ink ? a : b, 1.0f);
  const Real paper = std::max(a_ink ? b : a, 0.0f);
  const Real from_ink = (ink - Real{Ink_From}) / (ink - paper);
  return a_ink ? from_ink : 1.0 - from_ink;
}

}  // namespace

Vector Boundary::Horizontal(std::int32_t c) const {
  const Real t = Crossing(Level(above_, c), Level(below_, c));
  return {static_cast<Real>(c) + 0.5, static_cast<Real>(y_) + 0.5 - t};
}

Vector Boundary::Vertical(std::int32_t x) const {
  const Real t = Crossing(Level(above_, std::int64_t{x} - 1), Level(above_, x));
  return {static_cast<Real>(x) - 0.5 + t, static_cast<Real>(y_) + 0.5};
}

}  // namespace edge_points
