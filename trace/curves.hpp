// curves: cubic curve fitting.
//
// Make_Path_Curves slides a window of four consecutive nodes (A, B, C, D)
// round a closed path and, at each step, fits one cubic to the pair (B, C)
// and one to (C, D); the better fit within the tolerance replaces its pair
// (the pair (C, D) on equal errors), and the pass ends one full circuit after
// the last merge, or when two segments are left. A fit depends only on its
// start point and its two segments, never on the tolerance, so a Curve_Fitter
// remembers fits across window steps and across passes; the outline is the
// same as with every fit computed afresh.
#pragma once

#include <unordered_map>

#include "outline/cubics.hpp"
#include "outline/glyphs.hpp"

namespace curves {

using lines::Segment;
using real_numbers::Real;
using vectors::Vector;

struct Fit_Result {
  cubics::Cubic_Points Curve;
  Real Error = 0.0;
};

// Fits one cubic to FIRST (which begins at START) followed by SECOND.
Fit_Result Fit_Pair(Vector start, Segment first, Segment second);

class Curve_Fitter {
public:
  // One pass over one path; returns the path's handle.
  glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance);
  // Forgets every remembered fit (call between paths to bound memory).
  void Clear() { fits_.clear(); }

private:
  struct Entry {
    Segment Before;  // the segment whose end point is the start
    Segment After;   // the second segment of the pair
    Fit_Result Fit;
  };
  const Fit_Result& Fit(Segment before, Segment first, Segment second);

  std::unordered_map<Segment, Entry> fits_;
};

// One pass with the given tolerance over every path of G.
void Make_Curves(glyphs::Glyph g, Real tolerance);
glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance);

}  // namespace curves
