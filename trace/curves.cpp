#include "trace/curves.hpp"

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
INK_FIT_PAIR_VARIANTS
Fit_Result Fit_Pair(Vector start, Segment first, Segment second) {
  const Vector middle = first->End_Point;
  const Real len1 = first->Length(start);
  const Real len2 = second->Length(middle);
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

glyphs::Path Curve_Fitter::Make_Path_Curves(glyphs::Path path, Real tolerance) {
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
