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
#include <functional>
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

// Fits one cubic to FIRST (which begins at START) followed by SECOND. The
// segments' chord lengths are measured (and kept in them) on the way: a
// segment keeps the length of its first measure, from whatever start.
Fit_Result Fit_Pair(Vector start, Segment first, Segment second);
// The same with the chords' lengths given, touching neither segment.
Fit_Result Fit_Pair_With(Vector start, Segment first, Segment second, Real len1, Real len2);

// Runs WORK (i) for every I below COUNT, maybe on several threads, and
// returns once all are done (see ordered_work::For_Each).
using Parallel = std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

// How a long path's first circuit is cut into pieces; the outline never
// depends on it.
struct Circuit_Split {
  // Paths of fewer segments are walked on one thread.
  std::int64_t Least_Segments = 32768;
  // Pieces (0: one for each 8192 steps, at most 64), and how far a piece's
  // steps go past the next one's start to meet them.
  std::int64_t Pieces = 0;
  std::int64_t Overlap = 512;
};

class Curve_Fitter {
public:
  // One pass over one path; returns the path's handle. With PARALLEL, a long
  // path's first circuit is worked out in pieces on several threads (see
  // First_Circuit): the outline is the same.
  glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance,
                                const Parallel* parallel = nullptr);
  void Set_Split(const Circuit_Split& split) { split_ = split; }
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
  // The first circuit of a pass over a long path: the window's steps up to
  // where it would come round to the merged start, which depend only on the
  // path as it was, worked out from several starts side by side; a start's
  // steps hold from where the true walk, entering a step without a merge,
  // meets one of them entered the same way, and where it meets none, the
  // walk goes on here. The steps are then made on the path; A is the node
  // before the window after them, STOP where the pass would end.
  void First_Circuit(glyphs::Path path, Real tolerance, const Parallel& parallel,
                     lists::Node<Segment>& a, lists::Node<Segment>& stop);

  struct Recent {
    Segment Before = nullptr, First = nullptr, After = nullptr;
    cubics::Cubic_Points Curve;
  };
  Recent recent_[2];
  int last_recent_ = 0;

  Circuit_Split split_;
  std::vector<Entry> table_;
  std::size_t count_ = 0;
  std::uint64_t generation_ = 1;
  Real least_error_ = 0.0;
};

void Make_Curves(glyphs::Glyph g, Real tolerance);
glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance);

}  // namespace curves
