// scan_paths: the closed paths of a grayscale scan cleaned up, before their
// curves are made.
//
// A scan's path (gray_sweep's: a vertex at every unit edge, between pixel
// corners) is a speck when the area it encloses is at most Specks square
// pixels, black or white: it is dropped as it closes, as dust::Is_Dust drops
// a bitmap's. What is left is smoothed (smoothing::Smoother::Smooth_Points),
// corners kept. Gray_Preset gives the cleaning for a staff height.
#pragma once

#include <cstdint>

#include "outline/glyphs.hpp"
#include "trace/smoothing.hpp"

namespace scan_paths {

using real_numbers::Real;

// The share of a bitmap's curve tolerances that a scan's curves are fitted
// with: each merge of the fitter may move the curve by its tolerance, and a
// scan's outline needs no stairs flattened.
inline constexpr Real Curve_Tolerance_Share = 0.5;

struct Cleaning {
  std::int64_t Specks = 0;
  smoothing::Settings Smoothing;
};

Cleaning Gray_Preset(Real staff_height);

// Whether PATH encloses at most CLEANING.Specks square pixels.
bool Is_Speck(glyphs::Path path, const Cleaning& cleaning);

// Keeps the smoother's arrays from path to path (one per thread).
class Reworker {
public:
  glyphs::Path Rework(glyphs::Path path, const Cleaning& cleaning);

private:
  smoothing::Smoother smoother_;
};

}  // namespace scan_paths
