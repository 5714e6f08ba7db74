// rework: what a closed pixel outline goes through before it is written.
//
// The one place that decides, path by path, which stages run, in this
// order: a speck (a path enclosing at most Specks square pixels) is dropped
// whole; a path that stair removal would flatten to nothing or halve (a
// thin stroke on its own, a dot, a pinhole), and every path with Pixels,
// keeps its pixel outline, so that its ink stays in the glyph; otherwise a
// scan's ragged outline is smoothed where the smoothing has a radius and the
// path is large enough for it, else its pixel stairs are removed; then,
// unless Straight, cubic curves are made in passes of rising tolerance. The
// result says which stages ran. The outline is not moved or scaled here.
//
// A Reworker keeps the working arrays of smoothing and the curve fitter's
// remembered fits from path to path: one per thread. The result depends
// only on the path and the settings, never on the paths before it.
#pragma once

#include <cstdint>

#include "outline/glyphs.hpp"
#include "trace/curves.hpp"
#include "trace/scan_paths.hpp"
#include "trace/smoothing.hpp"

namespace rework {

using real_numbers::Real;

inline constexpr Real Stair_Tolerance = 2.5;
inline constexpr Real Curve_Tolerances[] = {0.1, 0.2, 0.3, 0.4, 0.5};

struct Settings {
  // Keep every pixel outline (no stair removal, no curves).
  bool Pixels = false;
  // Remove the stairs but make no curves.
  bool Straight = false;
  // Paths that enclose at most this many square pixels are dropped.
  std::int64_t Specks = 0;
  smoothing::Settings Smoothing;
  // Threads that the curves of one long path may be fitted on (the outline
  // is the same for every number).
  int Jobs = 1;
  // A grayscale scan's path (gray_sweep's) is cleaned as SCAN says instead
  // (scan_paths), its curves made closer to it; null for a bitmap's. Must
  // outlive the Reworker.
  const scan_paths::Cleaning* Scan = nullptr;
};

// The stages, as bits of a set, in the order they run.
enum Stage : unsigned {
  Speck_Dropped = 1u << 0,
  Pixels_Kept = 1u << 1,
  Smoothed = 1u << 2,
  Stairs_Removed = 1u << 3,
  Curves_Made = 1u << 4,
};
using Stages = unsigned;

struct Reworked {
  // Null for a dropped speck (the path is then released).
  glyphs::Path Outline = nullptr;
  Stages Done = 0;
};

class Reworker {
public:
  explicit Reworker(const Settings& settings) : settings_(settings) {}
  // Takes PATH, a pixel outline as traced, and returns what it became.
  Reworked Rework(glyphs::Path path);

private:
  Reworked Rework_Scan(glyphs::Path path);
  // Curves in passes of the tolerances times SHARE.
  void Make_Curves(glyphs::Path& path, Real share);

  const Settings settings_;
  smoothing::Smoother smoother_;
  curves::Curve_Fitter fitter_;
};

}  // namespace rework
