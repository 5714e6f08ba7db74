// curves: cubic curve fitting.
//
// Make_Path_Curves slides a window of four consecutive nodes (A, B, C, D)
// round a closed path and, at each step, fits one cubic to the pair (B, C)
// and one to (C, D); the better fit within the tolerance replaces its pair
// (the pair (C, D) on equal errors), and the pass ends one full circuit after
// the last merge, or when two segments are left. A fit depends only on its
// start point and its two segments, never on the tolerance, so a Curve_Fitter
// remembers fits across window steps and across passes; the outline is the
// same as with every fit computed afresh. The two segments a merge replaces
// are released at once: the fits remembered with them are forgotten first,
// so that a new segment made at a released one's address cannot meet a fit
// of the old one.
#pragma once

#include <cstdint>
#include <vector>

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
  // Forgets every remembered fit, in constant time (call between paths).
  void Clear() {
    generation_ += 1;
    count_ = 0;
    recent_[0] = recent_[1] = Recent{};
    least_error_ = 0.0;
  }
  // The least error of a pair of the path after the last pass (0 when not
  // known): a pass whose tolerance is below it would merge nothing and leave
  // the path as it is.
  Real Least_Error() const { return least_error_; }

private:
  // A fit is remembered under its first segment, with the two segments
  // around it that it also depends on. Open addressing; an entry of an
  // older generation is a free slot.
  // Only the error is kept: the curve is needed just for a merge, and is
  // then fitted again (the same operations give the same bits).
  struct Entry {
    Segment First = nullptr;
    Segment Before = nullptr;
    Segment After = nullptr;
    std::uint64_t Generation = 0;
    Real Error = 0.0;
  };
  Real Error(Segment before, Segment first, Segment second);
  // Brings the table slot of FIRST's fit towards the cache.
  void Prefetch(Segment first) const;
  // The slot of FIRST's entry, or the free slot where it would go (the
  // table must not be empty).
  std::size_t Probe(Segment first) const;
  // The remembered entry of FIRST, or null.
  Entry* Find(Segment first);
  // Forgets every fit that depends on the pair FIRST, SECOND, which a merge
  // took out of the path between BEFORE and AFTER, and releases the pair.
  void Retire(Segment before, Segment first, Segment second, Segment after);
  // The curve of a pair, from the last two fits when it is one of them.
  cubics::Cubic_Points Curve(Segment before, Segment first, Segment second);
  void Grow();

  struct Recent {
    Segment Before = nullptr, First = nullptr, After = nullptr;
    cubics::Cubic_Points Curve;
  };
  Recent recent_[2];
  int last_recent_ = 0;

  std::vector<Entry> table_;
  std::size_t count_ = 0;
  std::uint64_t generation_ = 1;
  Real least_error_ = 0.0;
};

void Make_Curves(glyphs::Glyph g, Real tolerance);
glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance);

}  // namespace curves
