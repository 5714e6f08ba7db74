#include "trace/curves.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace curves {

namespace {

using Node = lists::Node<Segment>;

constexpr Real Third = 0.3333333333333333;
constexpr Real Two_Thirds = 0.6666666666666666;
constexpr int Samples = 24;

// The Bernstein factors of the sample parameters, each computed in the order
// the Bezier point computes them.
struct Sample_Table {
  std::array<Real, Samples> t, u, t2, t3, u2, u3;
  Sample_Table() {
    for (int i = 0; i < Samples; ++i) {
      const Real s = static_cast<Real>(2 * (i + 1) - 1) / 48.0;
      t[i] = s;
      u[i] = 1.0 - s;
      t2[i] = s * s;
      t3[i] = s * s * s;
      u2[i] = u[i] * u[i];
      u3[i] = u[i] * u[i] * u[i];
    }
  }
};

const Sample_Table& Table() {
  static const Sample_Table table;
  return table;
}

// The next node round the closed path.
Node Ring_Next(Node n, glyphs::Path path) {
  Node next = lists::Next_Node(n);
  return next != nullptr ? next : lists::First_Node(path);
}

// A segment of the pair prepared for many evaluations: the same operations
// as its own Point, with the parts that do not depend on T computed once.
struct Piece {
  bool Cubic;
  Vector From, Difference, Control_1x3, Control_2x3, End;

  Piece(Vector from, Segment s) : Cubic(s->Is_Cubic()), From(from), End(s->End_Point) {
    if (Cubic) {
      const auto* c = static_cast<const cubics::Cubic_Record*>(s);
      Control_1x3 = c->Control_1 * 3.0;
      Control_2x3 = c->Control_2 * 3.0;
    } else {
      Difference = End - From;
    }
  }

  [[gnu::always_inline]] Vector At(Real t) const {
    if (!Cubic) return From + t * Difference;
    return cubics::Bezier_Point_Tripled(From, Control_1x3, Control_2x3, End, t);
  }
};

// Points of PIECE at the parameters (t - offset) x total / length for the
// samples FIRST .. LAST - 1, into X and Y.
template <bool Cubic>
[[gnu::always_inline]] inline void Sample_Piece(const Piece& piece, int first, int last, Real offset, Real total, Real length,
                  Real* x, Real* y) {
  const Sample_Table& s = Table();
  for (int i = first; i < last; ++i) {
    const Real t = ((s.t[i] - offset) * total) / length;
    if constexpr (!Cubic) {
      x[i] = piece.From.X + t * piece.Difference.X;
      y[i] = piece.From.Y + t * piece.Difference.Y;
    } else {
      const Vector p = piece.At(t);
      x[i] = p.X;
      y[i] = p.Y;
    }
  }
}

[[gnu::always_inline]] inline void Sample(const Piece& piece, int first, int last, Real offset, Real total, Real length,
            Real* x, Real* y) {
  if (piece.Cubic) {
    Sample_Piece<true>(piece, first, last, offset, total, length, x, y);
  } else {
    Sample_Piece<false>(piece, first, last, offset, total, length, x, y);
  }
}

}  // namespace

// Wider vectors where the processor has them; no fused operations either way,
// so every machine computes the same bits. ThreadSanitizer cannot run the
// resolver that picks the variant: it runs before the sanitizer is set up.
#if defined(__SANITIZE_THREAD__)
#define INK_FIT_PAIR_VARIANTS
#else
#define INK_FIT_PAIR_VARIANTS __attribute__((target_clones("avx2", "default")))
#endif
namespace {

// The fit of the pair with its chords' lengths given.
[[gnu::always_inline]] inline Fit_Result Fit_Body(Vector start, Segment first, Segment second,
                                                  Real len1, Real len2) {
  const Vector middle = first->End_Point;
  const Real total = len1 + len2;
  const Real r = len1 / total;
  const Piece one(start, first);
  const Piece two(middle, second);
  auto along = [&](Real t) {
    if (t < r) return one.At((t * total) / len1);
    return two.At(((t - r) * total) / len2);
  };

  Fit_Result result;
  const Vector q1 = along(Third);
  const Vector q2 = along(Two_Thirds);
  result.Curve = cubics::Cubic_Through_Points(start, q1, q2, second->End_Point);

  // The samples are independent: first all points of the pair, each piece in
  // one loop, then all points of the curve; the operations per point are
  // exactly those of the segments' own Point.
  const Sample_Table& s = Table();
  int split = 0;
  while (split < Samples && s.t[split] < r) ++split;
  alignas(32) Real pair_x[Samples];
  alignas(32) Real pair_y[Samples];
  Sample(one, 0, split, 0.0, total, len1, pair_x, pair_y);
  Sample(two, split, Samples, r, total, len2, pair_x, pair_y);

  const Vector p0 = start;
  const Vector p1x3 = result.Curve.Control_1 * 3.0;
  const Vector p2x3 = result.Curve.Control_2 * 3.0;
  const Vector p3 = result.Curve.End_Point;
  alignas(32) Real squared[Samples];
  for (int i = 0; i < Samples; ++i) {
    const Real cx = (((p0.X * s.u3[i]) + ((p1x3.X * s.u2[i]) * s.t[i])) +
                     ((p2x3.X * s.u[i]) * s.t2[i])) + (p3.X * s.t3[i]);
    const Real cy = (((p0.Y * s.u3[i]) + ((p1x3.Y * s.u2[i]) * s.t[i])) +
                     ((p2x3.Y * s.u[i]) * s.t2[i])) + (p3.Y * s.t3[i]);
    const Real dx = pair_x[i] - cx;
    const Real dy = pair_y[i] - cy;
    squared[i] = dx * dx + dy * dy;
  }
  // The largest distance is the root of the largest squared distance.
  Real largest = 0.0;
  for (int i = 0; i < Samples; ++i) {
    if (squared[i] > largest) largest = squared[i];
  }
  result.Error = largest > 0 ? std::sqrt(largest) : 0.0;
  return result;
}

}  // namespace

INK_FIT_PAIR_VARIANTS
Fit_Result Fit_Pair(Vector start, Segment first, Segment second) {
  const Real len1 = first->Length(start);
  const Real len2 = second->Length(first->End_Point);
  return Fit_Body(start, first, second, len1, len2);
}

INK_FIT_PAIR_VARIANTS
Fit_Result Fit_Pair_With(Vector start, Segment first, Segment second, Real len1, Real len2) {
  return Fit_Body(start, first, second, len1, len2);
}

namespace {

std::size_t Slot_Of(Segment s, std::size_t mask) {
  // Segments are pool slots: mix the address bits before masking.
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(s);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h) & mask;
}

}  // namespace

void Curve_Fitter::Grow() {
  std::vector<Entry> old;
  old.swap(table_);
  table_.resize(old.empty() ? 1024 : old.size() * 2);
  // Each first segment has one entry, so its probe ends at a free slot.
  for (Entry& e : old) {
    if (e.Generation == generation_) table_[Probe(e.First)] = e;
  }
}

Real Curve_Fitter::Error(Segment before, Segment first, Segment second) {
  if ((count_ + 1) * 4 > table_.size() * 3) Grow();
  Entry& entry = table_[Probe(first)];
  if (entry.Generation != generation_) {
    entry.Generation = generation_;
    entry.First = first;
    entry.Before = nullptr;
    count_ += 1;
  }
  if (entry.Before != before || entry.After != second) {
    entry.Before = before;
    entry.After = second;
    const Fit_Result fit = Fit_Pair(before->End_Point, first, second);
    entry.Error = fit.Error;
    last_recent_ ^= 1;
    recent_[last_recent_] = {before, first, second, fit.Curve};
  }
  return entry.Error;
}

void Curve_Fitter::Prefetch(Segment first) const {
  if (table_.empty()) return;
  __builtin_prefetch(&table_[Slot_Of(first, table_.size() - 1)]);
}

std::size_t Curve_Fitter::Probe(Segment first) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = Slot_Of(first, mask);
  while (table_[i].Generation == generation_ && table_[i].First != first) i = (i + 1) & mask;
  return i;
}

Curve_Fitter::Entry* Curve_Fitter::Find(Segment first) {
  if (table_.empty()) return nullptr;
  Entry& entry = table_[Probe(first)];
  return entry.Generation == generation_ ? &entry : nullptr;
}

void Curve_Fitter::Retire(Segment before, Segment first, Segment second, Segment after) {
  // A remembered fit names its segment's neighbours at the time it was made;
  // a neighbour changes only by leaving the path, so only the fits of the
  // pair and of its neighbours now can name the pair.
  for (const Segment s : {first, second}) {
    if (Entry* e = Find(s)) e->Before = e->After = nullptr;
  }
  if (Entry* e = Find(before); e != nullptr && e->After == first) e->Before = e->After = nullptr;
  if (Entry* e = Find(after); e != nullptr && e->Before == second) e->Before = e->After = nullptr;
  for (Recent& r : recent_) {
    for (const Segment s : {first, second}) {
      if (r.Before == s || r.First == s || r.After == s) r = Recent{};
    }
  }
  first->Release();
  second->Release();
}

cubics::Cubic_Points Curve_Fitter::Curve(Segment before, Segment first, Segment second) {
  for (const Recent& r : recent_) {
    if (r.Before == before && r.First == first && r.After == second) return r.Curve;
  }
  return Fit_Pair(before->End_Point, first, second).Curve;
}

namespace {

enum class Action : std::uint8_t { None, Merge_First, Merge_Second };

// A step of the window with its B at segment State: what it did, the lower
// of its two errors, and the merged curve's index.
struct Step {
  std::int64_t State;
  Action Did;
  Real Low;
  std::int32_t Curve;
};

struct Steps {
  std::vector<Step> All;
  std::vector<cubics::Cubic_Points> Curves;
};

// Chord lengths as a walk measures them: a segment keeps the length of its
// first measure, from whatever start it was measured (see Fit_Pair). A piece
// worked out aside keeps what it measures to itself, over the segments of
// its range, and the segments are not touched; the walk on the path itself
// measures them.
class Lengths {
public:
  // Aside, for the segments from FIRST on, COUNT of them.
  Lengths(const std::vector<Segment>& segments, std::int64_t first, std::int64_t count)
      : s_(segments), first_(first), kept_(static_cast<std::size_t>(count), 0.0) {}
  // On the segments themselves.
  explicit Lengths(const std::vector<Segment>& segments) : s_(segments), first_(-1) {}

  Real Of(std::int64_t m, Vector from) {
    const Segment x = s_[static_cast<std::size_t>(m)];
    if (first_ < 0) return x->Length(from);
    if (x->Chord_Length != 0.0) return x->Chord_Length;
    Real& kept = kept_[static_cast<std::size_t>(m - first_)];
    if (kept == 0.0) kept = vectors::Length(x->End_Point - from);
    return kept;
  }

private:
  const std::vector<Segment>& s_;
  std::int64_t first_;
  std::vector<Real> kept_;
};

// The window's steps over the path as it was, from state I whose A ends at
// FROM, while the state is below END (every segment the window reads then
// is the one the path had).
class Simulation {
public:
  Simulation(const std::vector<Segment>& segments, Real tolerance)
      : s_(segments), tolerance_(tolerance) {}

  // One step at state I with A ending at FROM; E1 is KNOWN where KNOWN_SET
  // (the step before made no merge), as the walk on the path has it.
  Step Next(std::int64_t i, Vector& from, Steps& out, bool& known_set, Real& known,
            Lengths& lengths) const {
    const auto k = static_cast<std::size_t>(i);
    const bool had_known = known_set;
    Fit_Result first{};
    Real error1 = known;
    if (!had_known) {
      const Real len1 = lengths.Of(i, from);
      const Real len2 = lengths.Of(i + 1, s_[k]->End_Point);
      first = Fit_Pair_With(from, s_[k], s_[k + 1], len1, len2);
      error1 = first.Error;
    }
    const Real len2 = lengths.Of(i + 1, s_[k]->End_Point);
    const Real len3 = lengths.Of(i + 2, s_[k + 1]->End_Point);
    const Fit_Result second = Fit_Pair_With(s_[k]->End_Point, s_[k + 1], s_[k + 2], len2, len3);
    const Real error2 = second.Error;
    Step step{i, Action::None, std::min(error1, error2), -1};
    known_set = false;
    if (error1 <= tolerance_ && error2 > error1) {
      // A merge only follows a measured first pair: its error was known
      // only after a step without a merge, which measured the same pair.
      const cubics::Cubic_Points curve =
          had_known ? Fit_Pair_With(from, s_[k], s_[k + 1], lengths.Of(i, from), len2).Curve
                    : first.Curve;
      step.Did = Action::Merge_First;
      step.Curve = static_cast<std::int32_t>(out.Curves.size());
      out.Curves.push_back(curve);
      from = curve.End_Point;
    } else if (error2 <= tolerance_) {
      step.Did = Action::Merge_Second;
      step.Curve = static_cast<std::int32_t>(out.Curves.size());
      out.Curves.push_back(second.Curve);
      from = second.Curve.End_Point;
    } else {
      from = s_[k]->End_Point;
      known_set = true;
      known = error2;
    }
    return step;
  }

  // A piece's steps from state I to END, its lengths kept aside.
  void Run(std::int64_t i, std::int64_t end, Steps& out) const {
    const auto n = static_cast<std::int64_t>(s_.size());
    Lengths lengths(s_, i, std::min(n, end + 3) - i);
    Vector from = s_[static_cast<std::size_t>((i + n - 1) % n)]->End_Point;
    bool known_set = false;
    Real known = 0.0;
    while (i < end) {
      const Step step = Next(i, from, out, known_set, known, lengths);
      out.All.push_back(step);
      i += step.Did == Action::None ? 1 : step.Did == Action::Merge_First ? 2 : 3;
    }
  }

private:
  const std::vector<Segment>& s_;
  const Real tolerance_;
};

}  // namespace

void Curve_Fitter::First_Circuit(glyphs::Path path, Real tolerance, const Parallel& parallel,
                                 Node& a, Node& stop) {
  const auto n = static_cast<std::int64_t>(lists::Length(path));
  std::vector<Segment> segments;
  std::vector<Node> nodes;
  segments.reserve(static_cast<std::size_t>(n));
  nodes.reserve(static_cast<std::size_t>(n));
  for (Node x = lists::First_Node(path); x != nullptr; x = lists::Next_Node(x)) {
    nodes.push_back(x);
    segments.push_back(lists::Element_Of(x));
  }
  // The window reads three segments from its B: the steps with B below
  // END read only segments the walk has not yet changed.
  const std::int64_t end = n - 2;
  const Simulation simulation(segments, tolerance);
  const std::int64_t pieces =
      split_.Pieces > 0 ? split_.Pieces
                        : std::max<std::int64_t>(1, std::min<std::int64_t>(64, end / 8192));
  std::vector<std::int64_t> starts(static_cast<std::size_t>(pieces) + 1);
  for (std::int64_t k = 0; k <= pieces; ++k) starts[static_cast<std::size_t>(k)] = end * k / pieces;
  std::vector<Steps> steps(static_cast<std::size_t>(pieces));
  parallel(static_cast<std::size_t>(pieces), [&](std::size_t k) {
    Steps& own = steps[k];
    own.All.clear();
    own.Curves.clear();
    const std::int64_t to = k + 1 == static_cast<std::size_t>(pieces)
                                ? end
                                : std::min(end, starts[k + 1] + split_.Overlap);
    simulation.Run(starts[k], to, own);
  });
  // Whether piece K's step J was entered without a merge (its first was).
  const auto entered_plain = [&](std::size_t k, std::size_t j) {
    return j == 0 || steps[k].All[j - 1].Did == Action::None;
  };
  std::size_t piece = 0;
  std::size_t next = 0;
  Steps here;  // steps worked out here where a piece's ran out
  std::int64_t state = 0;
  bool plain = true;
  Vector from = segments.back()->End_Point;
  bool known_set = false;
  Real known = 0.0;
  Node a_node = lists::Last_Node(path);
  Real least = std::numeric_limits<Real>::infinity();
  Lengths measured(segments);
  // Whether the walk on the path knew the step's first error (the step
  // before made no merge), and so measured nothing for it.
  bool first_known = false;
  while (state < end) {
    // Pieces the walk has passed by are of no use.
    while (piece + 2 < steps.size() && state >= starts[piece + 2] &&
           (steps[piece + 1].All.empty() || steps[piece + 1].All.back().State < state)) {
      piece += 1;
      next = std::numeric_limits<std::size_t>::max();
    }
    // Onto the next piece where the walk meets it.
    if (plain && piece + 1 < steps.size() && state >= starts[piece + 1]) {
      const std::vector<Step>& later = steps[piece + 1].All;
      const auto at = std::lower_bound(later.begin(), later.end(), state,
                                       [](const Step& s, std::int64_t v) { return s.State < v; });
      const auto j = static_cast<std::size_t>(at - later.begin());
      if (at != later.end() && at->State == state && entered_plain(piece + 1, j)) {
        piece += 1;
        next = j;
      }
    }
    const Steps* source = &steps[piece];
    Step step;
    const auto i = static_cast<std::size_t>(state);
    if (next < source->All.size() && source->All[next].State == state) {
      step = source->All[next++];
      // A step taken from a piece leaves its second error unknown here.
      known_set = false;
      // The lengths the walk on the path measures at this step.
      if (!first_known) {
        (void)segments[i]->Length(from);
        (void)segments[i + 1]->Length(segments[i]->End_Point);
      }
      (void)segments[i + 1]->Length(segments[i]->End_Point);
      (void)segments[i + 2]->Length(segments[i + 1]->End_Point);
    } else {
      // The piece's steps ran out before the next piece's met the walk: it
      // goes on here, on the segments themselves. A first error known to
      // the walk but not here is fitted again: the same pair from the same
      // point, its lengths already measured, the same error.
      here.Curves.clear();
      step = simulation.Next(state, from, here, known_set, known, measured);
      source = &here;
      next = std::numeric_limits<std::size_t>::max();
    }
    first_known = step.Did == Action::None;
    if (step.Did == Action::None) {
      least = std::min(least, step.Low);
      a_node = nodes[i];
      from = segments[i]->End_Point;
      state += 1;
      plain = true;
      continue;
    }
    const cubics::Cubic_Points k = source->Curves[static_cast<std::size_t>(step.Curve)];
    const Segment merged = cubics::New_Cubic(k.End_Point, k.Control_1, k.Control_2);
    lists::Set_Element(nodes[i + 1], merged);
    if (step.Did == Action::Merge_First) {
      const Segment sa = lists::Element_Of(a_node);
      lists::Delete_Node(a_node, nodes[i], path);
      Retire(sa, segments[i], segments[i + 1], segments[i + 2]);
      stop = Ring_Next(nodes[i + 1], path);
      state += 2;
    } else {
      Node e = lists::Delete_Node(nodes[i + 1], nodes[i + 2], path);
      if (e == nullptr) e = lists::First_Node(path);
      Retire(segments[i], segments[i + 1], segments[i + 2], lists::Element_Of(e));
      stop = e;
      state += 3;
    }
    least = std::numeric_limits<Real>::infinity();
    a_node = nodes[i + 1];
    from = k.End_Point;
    plain = false;
    known_set = false;
  }
  a = a_node;
  least_error_ = least;
}

glyphs::Path Curve_Fitter::Make_Path_Curves(glyphs::Path path, Real tolerance,
                                            const Parallel* parallel) {
  if (lists::Length(path) < 3) return path;
  if (count_ == 0) {
    // A table grown for a large path would spread a small one's fits over
    // memory that is not in the cache: size it for this path (its passes
    // add at most one fit per merge, so twice its length keeps the table
    // below the load that makes it grow).
    std::size_t wanted = 1024;
    while (wanted < static_cast<std::size_t>(lists::Length(path)) * 2) wanted *= 2;
    if (table_.size() > 2 * wanted) std::vector<Entry>(wanted).swap(table_);
  }
  Node a = lists::Last_Node(path);
  Node b = lists::First_Node(path);
  Node c = Ring_Next(b, path);
  Node d = Ring_Next(c, path);
  Node stop = c;
  // After a step without a merge, the first pair of the window is the second
  // pair of the step before: its error is known without a look-up.
  Segment known_before = nullptr;
  Real known_error = 0.0;
  // Over the steps since the last merge: at the end of the pass, a full
  // circuit in which every pair of the path was fitted as it now stands.
  least_error_ = std::numeric_limits<Real>::infinity();
  if (parallel != nullptr && lists::Length(path) >= split_.Least_Segments) {
    // The walk goes on where the first circuit's steps end, as after any
    // step: the pass may end there.
    First_Circuit(path, tolerance, *parallel, a, stop);
    b = Ring_Next(a, path);
    c = Ring_Next(b, path);
    d = Ring_Next(c, path);
    if (c == stop) return path;
  }
  for (;;) {
    if (lists::Length(path) <= 2) {
      least_error_ = 0.0;
      return path;
    }
    const Segment sa = lists::Element_Of(a);
    const Segment sb = lists::Element_Of(b);
    const Segment sc = lists::Element_Of(c);
    const Segment sd = lists::Element_Of(d);
    const Real error1 = known_before == sa ? known_error : Error(sa, sb, sc);
    const Real error2 = Error(sb, sc, sd);
    known_before = sb;
    known_error = error2;
    if (error1 < least_error_) least_error_ = error1;
    if (error2 < least_error_) least_error_ = error2;
    if (error1 <= tolerance && error2 > error1) {
      const cubics::Cubic_Points k = Curve(sa, sb, sc);
      const Segment merged = cubics::New_Cubic(k.End_Point, k.Control_1, k.Control_2);
      lists::Set_Element(c, merged);
      lists::Delete_Node(a, b, path);
      Retire(sa, sb, sc, sd);
      known_before = nullptr;
      least_error_ = std::numeric_limits<Real>::infinity();
      // With the shift below, the window goes on at (C, D, ...): the merged
      // curve in C becomes its A.
      b = c;
      c = d;
      d = Ring_Next(d, path);
      stop = c;
    } else if (error2 <= tolerance) {
      const cubics::Cubic_Points k = Curve(sb, sc, sd);
      lists::Set_Element(c, cubics::New_Cubic(k.End_Point, k.Control_1, k.Control_2));
      Node e = lists::Delete_Node(c, d, path);
      if (e == nullptr) e = lists::First_Node(path);
      const Segment se = lists::Element_Of(e);
      Retire(sb, sc, sd, se);
      known_before = nullptr;
      least_error_ = std::numeric_limits<Real>::infinity();
      // With the shift below, the window goes on at (C, E, ...): the merged
      // curve in C becomes its A, and the pass ends when the window comes
      // back to E with no merge in between.
      a = b;
      b = c;
      c = e;
      d = Ring_Next(e, path);
      stop = e;
    }
    // Shift the window by one node.
    a = b;
    b = c;
    c = d;
    d = Ring_Next(d, path);
    // The next step looks up the fit of the pair after C and reads the
    // segment after D: on a long path both are far away in memory.
    Prefetch(lists::Element_Of(c));
    __builtin_prefetch(lists::Element_Of(d));
    __builtin_prefetch(lists::Next_Node(d));
    if (c == stop) return path;
  }
}

glyphs::Path Make_Path_Curves(glyphs::Path path, Real tolerance) {
  Curve_Fitter fitter;
  return fitter.Make_Path_Curves(path, tolerance);
}

void Make_Curves(glyphs::Glyph g, Real tolerance) {
  Curve_Fitter fitter;
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) {
    lists::Replace_Current(paths, fitter.Make_Path_Curves(lists::Current_Element(paths), tolerance));
  }
}

}  // namespace curves
