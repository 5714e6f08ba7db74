// smoothing: ragged pixel outlines of a scan made smooth, corners kept.
//
// A scanned edge wanders by a pixel or two where the true edge is straight
// or gently curved. Smooth_Path takes a pixel outline (as traced, whole
// coordinates, axis-parallel edges), samples it at the middle of every unit
// of its edges, and averages each sample with its neighbours along the
// outline under a Gaussian of the given radius (in pixels of arc length),
// twice over, the second time on what the first left out, so that curves
// keep their size where a single average would shrink them. Where the
// outline turns by more than the corner angle within about the radius, the
// sample that turns most is a corner: it stays where it is, and no average
// reaches across it, so the corners of rests, flags and accidentals stay
// sharp. A long straight edge is sampled only at its ends, as far as an
// average or a turn reaches, and no average reaches across what is left
// out: memory and work do not grow with the length of straight edges.
// The result replaces the path (which is released) by straight segments
// through the averaged samples, in order from the first corner, one every
// half radius and one at every corner. A radius of 0 or less, and a path
// too short for the corner reach, leave the path alone. Working memory: a few numbers per sample. Deterministic: the
// same path always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "outline/glyphs.hpp"

namespace smoothing {

using real_numbers::Real;
using vectors::Vector;

struct Settings {
  // The Gaussian's standard deviation, in pixels along the outline.
  Real Radius = 0.0;
  // A turn sharper than this (degrees) over about the radius is a corner.
  Real Corner_Degrees = 70.0;
};

// Keeps its working arrays from path to path, so that a thread that smooths
// many paths allocates them once.
class Smoother {
public:
  // Replaces PATH by its smoothed outline and returns true; false where it
  // leaves the path alone.
  bool Smooth_Path(glyphs::Path& path, const Settings& settings);
  // The same for an outline whose vertices are its samples already (one
  // per unit edge of a pixel outline, as a grayscale scan's are traced).
  bool Smooth_Points(glyphs::Path& path, const Settings& settings);

private:
  // Smooth_Path's work on the samples of PATH, in samples_ and gaps_.
  bool Smooth_Samples(glyphs::Path& path, const Settings& settings);

  std::vector<Vector> samples_;
  std::vector<Vector> line_;
  std::vector<Vector> averaged_;
  std::vector<Real> turns_;
  std::vector<std::int64_t> corners_;
  std::vector<std::int64_t> gaps_;
  struct Stop {
    std::int64_t At;
    bool Corner;
  };
  std::vector<Stop> stops_;
  std::vector<Real> weights_;
};

}  // namespace smoothing
