// scan_paths: the closed paths of a grayscale scan cleaned up, before their
// curves are made.
//
// A scan's path (gray_sweep's: a vertex at every unit edge, between pixel
// corners) is a speck when the area it encloses is at most Specks square
// pixels, black or white, or when it is ink on its own (an outer contour,
// not a hole) of dust's size or a hair's size and thinness: rework drops it
// as specks::Is_Speck drops a bitmap's. What is left is smoothed
// (smoothing::Smoother::Smooth_Points), corners kept, and its curves made
// with Curve_Tolerance_Share of a bitmap's tolerances. Gray_Preset gives
// the cleaning for a staff height.
#pragma once

#include <cstdint>

#include "outline/glyphs.hpp"
#include "trace/smoothing.hpp"

namespace scan_paths {

using real_numbers::Real;

// The share of a bitmap's curve tolerances that a scan's curves are fitted
// with: each merge of the fitter may move the curve by its tolerance, and a
// scan's outline needs no stairs flattened.
inline constexpr Real Curve_Tolerance_Share = 0.25;

// Dust on its own is dropped up to an area of the square staff height over
// this (a dot or a staccato has more than 20 times as much), hairs up to
// the square staff height over Hair_Per_Square_Staff if their mean width
// is at most the staff height over Hair_Widths_Per_Staff (a pixel and a
// half at least).
inline constexpr Real Dust_Per_Square_Staff = 1600.0;
inline constexpr Real Hair_Per_Square_Staff = 200.0;
inline constexpr Real Hair_Widths_Per_Staff = 150.0;

struct Cleaning {
  // Paths of ink and holes in it of at most this many square pixels.
  std::int64_t Specks = 0;
  // Ink on its own: dust up to this area, hairs up to Hair_Area whose mean
  // width (twice the area over the length) is at most Hair_Width.
  Real Dust = 0.0;
  Real Hair_Area = 0.0;
  Real Hair_Width = 0.0;
  smoothing::Settings Smoothing;
};

Cleaning Gray_Preset(Real staff_height);

// Whether PATH encloses at most CLEANING.Specks square pixels.
bool Is_Speck(glyphs::Path path, const Cleaning& cleaning);

}  // namespace scan_paths
