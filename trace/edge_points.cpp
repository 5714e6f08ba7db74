#include "trace/edge_points.hpp"

#include <algorithm>

namespace edge_points {

namespace {

using real_numbers::Real;

// From the centre of the pixel of level A (ink above TA) towards that of
// level B (ink above TB), one of them ink and the other paper, the share of
// the way where the lower of the two thresholds is crossed (at a plain edge
// the paper side's, a half), else the higher one (at a halo's edge), each
// only where it lies strictly between the two levels, else halfway.
Real Crossing(float a, float ta, float b, float tb) {
  const bool a_ink = a > ta;
  // Darker than the ink or brighter than the paper says no more.
  const Real ink = std::min(a_ink ? a : b, 1.0f);
  const Real paper = std::max(a_ink ? b : a, 0.0f);
  Real from_ink = 0.5;
  if (ink > paper) {
    const Real low = std::min(ta, tb), high = std::max(ta, tb);
    const Real t = low > paper ? low : high;
    if (t > paper && t < ink) from_ink = (ink - t) / (ink - paper);
  }
  return a_ink ? from_ink : 1.0 - from_ink;
}

}  // namespace

Vector Boundary::Horizontal(std::int32_t c) const {
  const Real t = Crossing(Level(above_, c), Threshold(above_, c), Level(below_, c), Threshold(below_, c));
  return {static_cast<Real>(c) + 0.5, static_cast<Real>(y_) + 0.5 - t};
}

Vector Boundary::Vertical(std::int32_t x) const {
  const Real t = Crossing(Level(above_, std::int64_t{x} - 1), Threshold(above_, std::int64_t{x} - 1),
                          Level(above_, x), Threshold(above_, x));
  return {static_cast<Real>(x) - 0.5 + t, static_cast<Real>(y_) + 0.5};
}

}  // namespace edge_points
