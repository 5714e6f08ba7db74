#include "render/render_glyphs.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "render/heaps.hpp"
#include "text/number_strings.hpp"

namespace render_glyphs {

namespace {

using glyph_images::Glyph_Image_Record;
using packed_outlines::Packed_Outline;
using vectors::Vector;

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

// A whole-numbered Real for a message; beyond 64 bits only its order is told.
std::string Count_Text(Real v) {
  if (v > -9.0e18 && v < 9.0e18) {
    return number_strings::Integer_Image(static_cast<std::int64_t>(v));
  }
  return v < 0 ? "below -9e18" : "above 9e18";
}

// real_numbers::Nearest, inline for the sweep: halves away from zero, and
// out of its range the same error.
std::int32_t Nearest(Real x) {
  if (!(x > -1073741824.0 && x < 1073741824.0)) return real_numbers::Nearest(x);
  auto whole = static_cast<std::int32_t>(x);
  const Real fraction = x - static_cast<Real>(whole);
  if (fraction >= 0.5) whole += 1;
  if (fraction <= -0.5) whole -= 1;
  return whole;
}

// Pieces per cubic: enough for 1/16 pixel by the bound on the second
// differences of the control points, and no more than this many.
constexpr Real Tolerance = 1.0 / 16.0;
constexpr std::int32_t Maximum_Pieces = 1 << 16;

// The numbers every edge of one rendering is placed with.
struct Geometry {
  std::int64_t W;  // columns
  std::int64_t N;  // sub-rows
  std::int32_t A;  // sub-rows per pixel row
  Real Sx, X0, Sub_Scale, Sub_Offset, Shift;
  // Pixels per unit up, as the pieces of cubics are counted with.
  Real Sy;
};

Geometry Geometry_Of(const Picture_Layout& layout, std::int32_t a) {
  Geometry g{};
  g.W = layout.Width;
  g.N = std::int64_t{layout.Height} * a;
  g.A = a;
  g.Sx = layout.Scale_X;
  g.X0 = layout.Origin_Column;
  g.Sub_Scale = static_cast<Real>(a) * layout.Scale_Y;
  g.Sub_Offset = layout.Origin_Row * static_cast<Real>(a);
  g.Shift = -(static_cast<Real>(a) - 1.0) / 2.0;
  g.Sy = g.Sub_Scale / static_cast<Real>(a);
  return g;
}

// The sub-rows an edge that is not horizontal crosses: those j with
// S(lo) < j <= S(hi), as Reals (none when First > Last).
struct Edge_Rows {
  bool Up;
  Real S_Lo, S_Hi, First, Last;
};

Edge_Rows Rows_Of(const Geometry& g, Vector p, Vector q) {
  Edge_Rows e{};
  e.Up = p.Y < q.Y;
  const Real lo = e.Up ? p.Y : q.Y;
  const Real hi = e.Up ? q.Y : p.Y;
  e.S_Lo = (g.Sub_Offset + lo * g.Sub_Scale) + g.Shift;
  e.S_Hi = (g.Sub_Offset + hi * g.Sub_Scale) + g.Shift;
  e.First = std::floor(e.S_Lo) + 1.0;
  e.Last = std::floor(e.S_Hi);
  return e;
}

// The crossing of sub-row J by the edge from P of slope M (not vertical),
// step by step.
struct Crossing_Steps {
  Real Y, Rise, Run, X, Scaled, Pixel;
};

Crossing_Steps Steps_Of(const Geometry& g, Vector p, Real m, std::int64_t j) {
  Crossing_Steps s{};
  s.Y = ((static_cast<Real>(j) - g.Sub_Offset) - g.Shift) / g.Sub_Scale;
  s.Rise = s.Y - p.Y;
  s.Run = s.Rise / m;
  s.X = p.X + s.Run;
  s.Scaled = s.X * g.Sx;
  s.Pixel = s.Scaled + g.X0;
  return s;
}

Real Crossing_X(const Geometry& g, Vector p, Real m, std::int64_t j) {
  return Steps_Of(g, p, m, j).Pixel;
}

// Whether Crossing_X of sub-row J and every step on the way are finite.
// Each step is a monotone function of the one before, so an edge whose
// first and last crossings are finite this way has no crossing that is not
// a number.
bool Finite_Crossing(const Geometry& g, Vector p, Real m, std::int64_t j) {
  const Crossing_Steps s = Steps_Of(g, p, m, j);
  return std::isfinite(s.Y) && std::isfinite(s.Rise) && std::isfinite(s.Run) &&
         std::isfinite(s.X) && std::isfinite(s.Scaled) && std::isfinite(s.Pixel);
}

std::int32_t Pieces_Of(const Geometry& g, Vector from, Vector c1, Vector c2, Vector end) {
  // Uniform pieces stay within (3/4) M / n^2 of the curve, M the largest
  // second difference of the control points in pixels.
  const Vector d1 = (from - c1 * 2.0) + c2;
  const Vector d2 = (c1 - c2 * 2.0) + end;
  const Real m = std::max(vectors::Length(Vector{d1.X * g.Sx, d1.Y * g.Sy}),
                          vectors::Length(Vector{d2.X * g.Sx, d2.Y * g.Sy}));
  const Real bound = std::sqrt(0.75 * m / Tolerance);
  if (std::isnan(bound)) Fail("outline coordinate is not a number");
  if (bound < Maximum_Pieces) return std::max(1, real_numbers::Ceiling(bound));
  return Maximum_Pieces;
}

// Calls F(p, q) for every edge of segment S of O in order: a straight's
// chord, or the PIECES chords of a cubic.
template <typename F>
void For_Each_Edge(const Packed_Outline& o, std::uint64_t s, std::int32_t pieces, F&& f) {
  const Vector* points = o.Points.data() + packed_outlines::First_Point(s);
  const Vector from = points[-1];
  if (!packed_outlines::Is_Cubic(s)) {
    f(from, points[0]);
    return;
  }
  const Vector c1x3 = points[0] * 3.0;
  const Vector c2x3 = points[1] * 3.0;
  const Vector end = points[2];
  Vector p = from;
  for (std::int32_t i = 1; i < pieces; ++i) {
    const Real t = static_cast<Real>(i) / static_cast<Real>(pieces);
    const Vector q = cubics::Bezier_Point_Tripled(from, c1x3, c2x3, end, t);
    f(p, q);
    p = q;
  }
  f(p, end);
}

// A segment that crosses sub-rows: the first and last of them over all its
// edges.
struct Span {
  std::int64_t First;
  std::int64_t Last;
  std::size_t Segment;
};

// An edge that crosses sub-rows, as the bands take it: from P, of slope M,
// or vertical at X (whose crossings all lie at that X).
struct Edge {
  std::int64_t First;
  std::int64_t Last;
  Vector P;
  Real M_Or_X;
  bool Up;
  bool Vertical;
  std::uint32_t Block;
};

// The edges of a span, made when its first band is planned.
struct Edge_List {
  std::unique_ptr<Edge[]> Edges;
  std::size_t Count = 0;
};

// Checks an edge as the rows are made from it, and widens FIRST .. LAST to
// the sub-rows it crosses.
void Check_Edge(const Geometry& g, Vector p, Vector q, std::int64_t& first,
                std::int64_t& last) {
  if (p.Y == q.Y) return;
  const Edge_Rows e = Rows_Of(g, p, q);
  if (std::isnan(e.S_Lo) || std::isnan(e.S_Hi)) Fail("outline coordinate is not a number");
  // Checked as Reals, so that an outline far outside the frame fails with
  // the message that says so.
  if (e.First > e.Last) return;
  if (e.First < 1.0) {
    Fail("outline reaches below its frame (sub-row " + Count_Text(e.First) + " of 1 .. " +
         number_strings::Integer_Image(g.N) + ")");
  }
  if (e.Last > static_cast<Real>(g.N)) {
    Fail("outline reaches above its frame (sub-row " + Count_Text(e.Last) + " of 1 .. " +
         number_strings::Integer_Image(g.N) + ")");
  }
  // Within 1 .. N, so exact as 64-bit integers.
  const auto f = static_cast<std::int64_t>(e.First);
  const auto l = static_cast<std::int64_t>(e.Last);
  if (p.X == q.X) {
    if (std::isnan(p.X * g.Sx + g.X0)) Fail("outline coordinate is not a number");
  } else {
    const Real m = (p.Y - q.Y) / (p.X - q.X);
    const bool safe = std::isfinite(m) && m != 0.0 && Finite_Crossing(g, p, m, f) &&
                      Finite_Crossing(g, p, m, l);
    if (!safe) {
      for (std::int64_t j = f; j <= l; ++j) {
        if (std::isnan(Crossing_X(g, p, m, j))) Fail("outline coordinate is not a number");
      }
    }
  }
  first = std::min(first, f);
  last = std::max(last, l);
}

// The spans of segments FIRST .. END - 1, in order. Every error an outline
// can hold but one is found here, before any row is made.
std::vector<Span> Spans_Of(const Packed_Outline& o, const Geometry& g, std::size_t first,
                           std::size_t end) {
  std::vector<Span> spans;
  for (std::size_t i = first; i < end; ++i) {
    const std::uint64_t s = o.Segments[i];
    std::int32_t pieces = 0;
    if (packed_outlines::Is_Cubic(s)) {
      const Vector* points = o.Points.data() + packed_outlines::First_Point(s);
      pieces = Pieces_Of(g, points[-1], points[0], points[1], points[2]);
    }
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    For_Each_Edge(o, s, pieces, [&](Vector p, Vector q) { Check_Edge(g, p, q, low, high); });
    if (low <= high) spans.push_back({low, high, i});
  }
  return spans;
}

// Segments a thread takes at a time when the spans are found on several.
constexpr std::size_t Segments_Per_Piece = std::size_t{1} << 14;

// The spans of all segments, on up to JOBS threads for a long outline. The
// error raised is that of the first segment in outline order that has one,
// whatever the threads.
std::vector<Span> Spans_Of(const Packed_Outline& o, const Geometry& g, int jobs) {
  const std::size_t n = o.Segments.size();
  const std::size_t pieces = (n + Segments_Per_Piece - 1) / Segments_Per_Piece;
  if (jobs <= 1 || pieces < 4) return Spans_Of(o, g, 0, n);
  struct Piece {
    std::vector<Span> Spans;
    std::exception_ptr Error;
  };
  std::vector<Piece> results(pieces);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next++; k < pieces; k = next++) {
      try {
        results[k].Spans =
            Spans_Of(o, g, k * Segments_Per_Piece, std::min(n, (k + 1) * Segments_Per_Piece));
      } catch (...) {
        results[k].Error = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const std::size_t wanted = std::min(static_cast<std::size_t>(jobs - 1), pieces - 1);
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  std::size_t count = 0;
  for (const Piece& piece : results) {
    if (piece.Error) std::rethrow_exception(piece.Error);
    count += piece.Spans.size();
  }
  std::vector<Span> spans;
  spans.reserve(count);
  for (const Piece& piece : results) spans.insert(spans.end(), piece.Spans.begin(), piece.Spans.end());
  return spans;
}

// The fill block of segment I.
std::uint32_t Block_Of(const Packed_Outline& o, std::size_t i) {
  const auto path = std::upper_bound(o.Paths.begin(), o.Paths.end(), i) - o.Paths.begin();
  const auto block = std::upper_bound(o.Blocks.begin(), o.Blocks.end(), static_cast<std::size_t>(path),
                                      [](std::size_t k, const packed_outlines::Fill_Block& b) {
                                        return k < b.Path_End;
                                      }) -
                     o.Blocks.begin();
  return static_cast<std::uint32_t>(block);
}

// The edges of segment I that cross sub-rows, in order; in a block painted
// with the opposite sign, running the other way.
Edge_List Edges_Of(const Packed_Outline& o, const Geometry& g, std::size_t i) {
  const std::uint64_t s = o.Segments[i];
  const std::uint32_t block = o.Blocks.size() > 1 ? Block_Of(o, i) : 0;
  const bool turned = !o.Blocks.empty() &&
                      o.Blocks[block].Rule == packed_outlines::Fill_Rule::Negative_Winding;
  std::int32_t pieces = 0;
  const Vector* points = o.Points.data() + packed_outlines::First_Point(s);
  if (packed_outlines::Is_Cubic(s)) pieces = Pieces_Of(g, points[-1], points[0], points[1], points[2]);
  std::vector<Edge> edges;
  For_Each_Edge(o, s, pieces, [&](Vector p, Vector q) {
    if (p.Y == q.Y) return;
    const Edge_Rows e = Rows_Of(g, p, q);
    if (e.First > e.Last) return;
    Edge edge{static_cast<std::int64_t>(e.First), static_cast<std::int64_t>(e.Last), p, 0.0,
              e.Up != turned, p.X == q.X, block};
    edge.M_Or_X = edge.Vertical ? p.X * g.Sx + g.X0 : (p.Y - q.Y) / (p.X - q.X);
    edges.push_back(edge);
  });
  Edge_List list;
  list.Count = edges.size();
  list.Edges = std::make_unique<Edge[]>(edges.size());
  std::copy(edges.begin(), edges.end(), list.Edges.get());
  return list;
}

// One band of whole pixel rows and what becomes of it.
struct Band {
  std::int64_t Top_Row = 0;
  std::int64_t Bottom_Row = 0;
  // The spans that reach into the band, in outline order.
  std::vector<std::size_t> Active;
  // Its rows, the top one first.
  std::vector<std::uint8_t> Pixels;
  // The rows made, from the top; all of them unless Error.
  std::int64_t Rows_Done = 0;
  std::exception_ptr Error;
  bool Done = false;

  std::int64_t Rows() const { return Top_Row - Bottom_Row + 1; }
};

// What every thread reads and none changes while the bands are made.
struct Drawing {
  const Packed_Outline& Outline;
  const Geometry& Shape;
  const std::vector<Span>& Spans;
  std::int64_t Budget_Crossings;
  // Indexed like Spans; the planner fills an entry before the first band
  // that needs it goes out, and empties it once no band needs it.
  std::vector<Edge_List>& Edges;
  // One block painted by the sign of its winding: the plain sweep.
  bool Blocks_Alone;
};

// Makes bands, one at a time, with working storage it keeps from band to
// band. One per thread.
class Band_Maker {
public:
  explicit Band_Maker(const Drawing& d) : d_(d), g_(d.Shape) {}

  void Make(Band& band);

private:
  // F(edge) for the band's edges in outline order.
  template <typename F>
  void For_Each_Active_Edge(const Band& band, F&& f) {
    for (const std::size_t k : band.Active) {
      const Edge_List& list = d_.Edges[k];
      for (std::size_t i = 0; i < list.Count; ++i) f(list.Edges[i]);
    }
  }

  // Sub-rows Top down to Bottom of the band, each crossed Count times; in
  // a pass, the first of them is the pass's sub-row First_Slot.
  struct Strip {
    std::int64_t Top;
    std::int64_t Bottom;
    std::int64_t Count;
    std::int64_t First_Slot = 0;
  };

  void Find_Strips(const Band& band, std::int64_t j_top, std::int64_t j_bottom);
  void Collect(const Band& band);
  void Sweep(heaps::Crossing* items, std::int64_t count);
  void Settle(std::int64_t c);
  std::int64_t Start_Black(Real x, std::int64_t c);
  std::int64_t End_Black(Real x, std::int64_t c);
  void Store_Row(std::uint8_t* row);
  void Merge_Events();

  const Drawing& d_;
  const Geometry& g_;
  // Where the counts of crossings change, from the top: at sub-row J and
  // below, by DELTA.
  std::vector<std::pair<std::int64_t, std::int64_t>> changes_;
  std::vector<std::int64_t> dense_;
  // The band's sub-rows that have crossings, from the top, and those of the
  // current pass; where each pass sub-row's crossings begin in crossings_.
  std::vector<Strip> strips_;
  std::vector<Strip> pass_;
  std::vector<std::int64_t> starts_;
  std::vector<heaps::Crossing> crossings_;
  // Row_Sums kept as black shares, in units of 1/255: partial_ holds the
  // settled pixels, runs_ the wholly black stretches as differences (+255 at
  // the first pixel, -255 after the last), so that white pixels cost nothing.
  // The white share of a pixel is then 255 x A minus its black share.
  std::vector<std::int32_t> partial_;
  std::vector<std::int32_t> runs_;
  // The columns where partial_ or runs_ may be non-zero in the current pixel
  // row; between them the black share is constant, so a row is stored in
  // stretches and only these entries need clearing.
  std::vector<std::int64_t> events_;
  // The winding number of each block on the sub-row being swept, and the
  // blocks whose number it changed.
  std::vector<std::int64_t> windings_;
  std::vector<std::uint32_t> touched_;
  // Where each sub-row's events begin in events_: each sub-row adds its own
  // in rising order, so a row's are merged, not sorted.
  std::vector<std::size_t> event_runs_;
  Real carry_ = 0.0;
  Real span_start_ = 0.0;
};

void Band_Maker::Make(Band& band) {
  band.Rows_Done = 0;
  band.Pixels.resize(static_cast<std::size_t>(band.Rows() * g_.W));
  if (partial_.empty()) {
    partial_.assign(static_cast<std::size_t>(g_.W) + 2, 0);
    runs_.assign(static_cast<std::size_t>(g_.W) + 2, 0);
  }
  // What a band that failed half-way left.
  for (const std::int64_t e : events_) {
    partial_[static_cast<std::size_t>(e)] = 0;
    runs_[static_cast<std::size_t>(e)] = 0;
  }
  events_.clear();
  event_runs_.clear();

  const std::int64_t a = g_.A;
  const std::int64_t j_top = band.Top_Row * a;
  const std::int64_t j_bottom = (band.Bottom_Row - 1) * a + 1;
  Find_Strips(band, j_top, j_bottom);
  // The next row to store: every row above the sub-row being swept is done.
  std::int64_t row = band.Top_Row;
  const auto store_rows_above = [&](std::int64_t r) {
    for (; row > r; --row) {
      Store_Row(band.Pixels.data() + static_cast<std::size_t>((band.Top_Row - row) * g_.W));
      band.Rows_Done += 1;
    }
  };
  // Passes of sub-rows from the top whose crossings fit the budget, a
  // sub-row at least.
  std::size_t s = 0;
  std::int64_t at = strips_.empty() ? 0 : strips_[0].Top;
  while (s < strips_.size()) {
    pass_.clear();
    std::int64_t total = 0;
    std::int64_t slots = 0;
    while (s < strips_.size()) {
      const Strip& strip = strips_[s];
      const std::int64_t left = at - strip.Bottom + 1;
      std::int64_t n = std::min(left, (d_.Budget_Crossings - total) / strip.Count);
      if (pass_.empty()) n = std::max<std::int64_t>(n, 1);
      if (n <= 0) break;
      pass_.push_back({at, at - n + 1, strip.Count, slots});
      slots += n;
      total += n * strip.Count;
      at -= n;
      if (n < left) break;
      if (++s < strips_.size()) at = strips_[s].Top;
    }
    Collect(band);
    for (const Strip& piece : pass_) {
      for (std::int64_t j = piece.Top; j >= piece.Bottom; --j) {
        store_rows_above((j - 1) / a + 1);
        Sweep(crossings_.data() + starts_[static_cast<std::size_t>(piece.First_Slot + piece.Top - j)],
              piece.Count);
      }
    }
  }
  store_rows_above(band.Bottom_Row - 1);
}

// The strips of the band's sub-rows J_TOP down to J_BOTTOM that have
// crossings: where each edge begins and ends, sorted, then counted down.
void Band_Maker::Find_Strips(const Band& band, std::int64_t j_top, std::int64_t j_bottom) {
  changes_.clear();
  For_Each_Active_Edge(band, [&](const Edge& e) {
    const std::int64_t lo = std::max(e.First, j_bottom);
    const std::int64_t hi = std::min(e.Last, j_top);
    if (lo > hi) return;
    changes_.push_back({hi, 1});
    changes_.push_back({lo - 1, -1});
  });
  strips_.clear();
  const std::int64_t sub_rows = j_top - j_bottom + 1;
  if (sub_rows <= 4 * static_cast<std::int64_t>(changes_.size())) {
    // Few sub-rows for the edges (the usual case): counted on each.
    dense_.assign(static_cast<std::size_t>(sub_rows) + 1, 0);
    for (const auto& [j, delta] : changes_) dense_[static_cast<std::size_t>(j_top - j)] += delta;
    std::int64_t count = 0;
    for (std::int64_t k = 0; k < sub_rows; ++k) {
      const std::int64_t before = count;
      count += dense_[static_cast<std::size_t>(k)];
      if (count == 0) continue;
      if (count == before && !strips_.empty() && strips_.back().Bottom == j_top - k + 1) {
        strips_.back().Bottom -= 1;
      } else {
        strips_.push_back({j_top - k, j_top - k, count});
      }
    }
    return;
  }
  std::sort(changes_.begin(), changes_.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  std::int64_t count = 0;
  std::int64_t at = 0;
  for (const auto& [j, delta] : changes_) {
    if (count > 0 && at > j) strips_.push_back({at, j + 1, count});
    count += delta;
    at = j;
  }
}

// The crossings of the sub-rows of the pass, each sub-row's in outline
// order, as they would have gone into its heap.
void Band_Maker::Collect(const Band& band) {
  const std::int64_t slots = pass_.back().First_Slot + (pass_.back().Top - pass_.back().Bottom + 1);
  starts_.resize(static_cast<std::size_t>(slots));
  std::int64_t total = 0;
  for (const Strip& piece : pass_) {
    for (std::int64_t i = 0; i <= piece.Top - piece.Bottom; ++i) {
      starts_[static_cast<std::size_t>(piece.First_Slot + i)] = total;
      total += piece.Count;
    }
  }
  if (crossings_.size() < static_cast<std::size_t>(total)) {
    crossings_.resize(static_cast<std::size_t>(total));
  }
  const std::int64_t j_hi = pass_.front().Top;
  const std::int64_t j_lo = pass_.back().Bottom;
  heaps::Crossing* const items = crossings_.data();
  std::int64_t* const next = starts_.data();
  For_Each_Active_Edge(band, [&](const Edge& e) {
    const std::int64_t lo = std::max(e.First, j_lo);
    const std::int64_t hi = std::min(e.Last, j_hi);
    if (lo > hi) return;
    // Every sub-row an edge crosses has crossings, so from HI down they
    // lie in pieces one after the other, slot after slot.
    const auto piece = std::lower_bound(pass_.begin(), pass_.end(), hi,
                                        [](const Strip& p, std::int64_t j) { return p.Bottom > j; });
    std::int64_t* const slot = next + (piece->First_Slot + piece->Top - hi);
    if (e.Vertical) {
      for (std::int64_t j = hi; j >= lo; --j) items[slot[hi - j]++] = {e.M_Or_X, e.Up, e.Block};
      return;
    }
    for (std::int64_t j = hi; j >= lo; --j) {
      items[slot[hi - j]++] = {Crossing_X(g_, e.P, e.M_Or_X, j), e.Up, e.Block};
    }
  });
  // Back to the starts, which the collection moved to the ends.
  for (const Strip& piece : pass_) {
    for (std::int64_t i = 0; i <= piece.Top - piece.Bottom; ++i) {
      next[piece.First_Slot + i] -= piece.Count;
    }
  }
}

// Sweeps one sub-row, its COUNT crossings at ITEMS, from left to right.
void Band_Maker::Sweep(heaps::Crossing* items, std::int64_t count) {
  event_runs_.push_back(events_.size());
  for (std::int64_t i = 2; i <= count; ++i) heaps::Sift_Up(items, i);
  std::int64_t winding = 0;
  std::int64_t c = 1;
  carry_ = 0.0;
  if (d_.Blocks_Alone) {
    while (count > 0) {
      const heaps::Crossing e = heaps::Remove_First(items, count);
      if (e.White_To_Black) {
        winding += 1;
        if (winding == 1) c = Start_Black(e.X, c);
      } else {
        if (winding == 1) c = End_Black(e.X, c);
        winding -= 1;
      }
      if (c > g_.W) break;
    }
  } else {
    // Black where any block paints, each by its own rule: WINDING counts
    // the blocks that do.
    if (windings_.empty()) windings_.assign(d_.Outline.Blocks.size(), 0);
    while (count > 0) {
      const heaps::Crossing e = heaps::Remove_First(items, count);
      std::int64_t& w = windings_[e.Block];
      if (w == 0) touched_.push_back(e.Block);
      const bool odd = d_.Outline.Blocks[e.Block].Rule == packed_outlines::Fill_Rule::Even_Odd;
      const bool was = odd ? w % 2 != 0 : w > 0;
      w += e.White_To_Black ? 1 : -1;
      const bool is = odd ? w % 2 != 0 : w > 0;
      if (is && !was) {
        winding += 1;
        if (winding == 1) c = Start_Black(e.X, c);
      } else if (was && !is) {
        if (winding == 1) c = End_Black(e.X, c);
        winding -= 1;
      }
      if (c > g_.W) break;
    }
    for (const std::uint32_t b : touched_) windings_[b] = 0;
    touched_.clear();
  }
  if (c <= g_.W) c = Start_Black(static_cast<Real>(g_.W) + 2.0, c);
}

// Pixel C ends at or before the current event: its white share is settled.
void Band_Maker::Settle(std::int64_t c) {
  const std::int32_t white = Nearest((1.0 - carry_) * 255.0);
  if (white < 0) {
    Fail("outline reaches left of its frame (column " + number_strings::Integer_Image(c) +
         " is more than wholly black on a sub-row)");
  }
  if (white < 255) {
    partial_[static_cast<std::size_t>(c)] += 255 - white;
    events_.push_back(c);
  }
  carry_ = 0.0;
}

// The first column past the pixel that holds X - 0.5 at its right edge, for
// X - 0.5 >= 1: floor(X - 0.5) + 1, or W + 1 when that lies beyond W.
std::int64_t Past(Real x_minus_half, std::int64_t w) {
  return x_minus_half >= static_cast<Real>(w) ? w + 1
                                              : static_cast<std::int64_t>(x_minus_half) + 1;
}

std::int64_t Band_Maker::Start_Black(Real x, std::int64_t c) {
  // For a whole c, c <= floor(x - 0.5) exactly when c <= x - 0.5.
  const Real last_white = x - 0.5;
  if (c <= g_.W && static_cast<Real>(c) <= last_white) {
    Settle(c);
    c += 1;
    // The wholly white pixels up to floor(x - 0.5) add nothing.
    if (c <= g_.W && static_cast<Real>(c) <= last_white) c = Past(last_white, g_.W);
  }
  span_start_ = x;
  return c;
}

std::int64_t Band_Maker::End_Black(Real x, std::int64_t c) {
  if (x <= static_cast<Real>(c) + 0.5) {
    carry_ = (carry_ + x) - span_start_;
    return c;
  }
  carry_ = (carry_ + (static_cast<Real>(c) + 0.5)) - span_start_;
  const Real last_black = x - 0.5;
  if (c <= g_.W && static_cast<Real>(c) <= last_black) {
    Settle(c);
    c += 1;
  }
  if (c <= g_.W && static_cast<Real>(c) <= last_black) {
    const std::int64_t end = Past(last_black, g_.W);
    runs_[static_cast<std::size_t>(c)] += 255;
    runs_[static_cast<std::size_t>(end)] -= 255;
    events_.push_back(c);
    events_.push_back(end);
    c = end;
  }
  span_start_ = static_cast<Real>(c) - 0.5;
  carry_ = (carry_ + x) - span_start_;
  return c;
}

// The gray levels of one pixel row: the mean white share of its sub-rows,
// truncated.
void Band_Maker::Store_Row(std::uint8_t* row) {
  const std::int32_t a = g_.A;
  const std::int32_t full = 255 * a;
  // White sums are never negative, so a shift divides them exactly as '/'.
  int shift = -1;
  if ((a & (a - 1)) == 0) {
    shift = 0;
    while ((std::int32_t{1} << shift) < a) shift += 1;
  }
  const auto level = [a, shift](std::int32_t white) {
    return static_cast<std::uint8_t>(shift >= 0 ? white >> shift : white / a);
  };
  Merge_Events();
  events_.erase(std::unique(events_.begin(), events_.end()), events_.end());
  const std::int64_t w = g_.W;
  std::int32_t run = 0;
  std::int64_t next = 1;  // the first column not yet stored
  for (const std::int64_t e : events_) {
    if (e > w) break;
    std::fill(row + (next - 1), row + (e - 1), level(full - run));
    const std::size_t k = static_cast<std::size_t>(e);
    run += runs_[k];
    row[e - 1] = level(full - (partial_[k] + run));
    next = e + 1;
  }
  std::fill(row + (next - 1), row + w, level(full - run));
  for (const std::int64_t e : events_) {
    partial_[static_cast<std::size_t>(e)] = 0;
    runs_[static_cast<std::size_t>(e)] = 0;
  }
  events_.clear();
  event_runs_.clear();
}

// Merges the rising runs of events_ that the sub-rows left, pairwise.
void Band_Maker::Merge_Events() {
  event_runs_.push_back(events_.size());
  const auto at = [this](std::size_t i) {
    return events_.begin() + static_cast<std::ptrdiff_t>(event_runs_[i]);
  };
  while (event_runs_.size() > 2) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 2 < event_runs_.size(); i += 2) {
      std::inplace_merge(at(i), at(i + 1), at(i + 2));
      event_runs_[kept++] = event_runs_[i];
    }
    for (; i < event_runs_.size(); ++i) event_runs_[kept++] = event_runs_[i];
    event_runs_.resize(kept);
  }
}

// Cuts the picture into bands from the top down and finds each band's spans.
class Band_Planner {
public:
  Band_Planner(const Drawing& d, const Work_Split& split) : d_(d), split_(split) {
    order_.resize(d.Spans.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Highest last sub-row first; the bands take them in that order.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      return d.Spans[a].Last > d.Spans[b].Last;
    });
    next_top_ = d.Shape.N / d.Shape.A;
  }

  // The next band's rows and spans; false when the picture is done.
  bool Plan(Band& band) {
    if (next_top_ < 1) return false;
    const std::int64_t a = d_.Shape.A;
    const std::int64_t j_top = next_top_ * a;
    // Spans wholly above the band are done with, once the bands planned
    // before this one are handed on.
    std::erase_if(active_, [&](std::size_t k) {
      if (d_.Spans[k].First <= j_top) return false;
      done_with_.push_back({planned_, k});
      return true;
    });
    Take_Spans_To(j_top);
    // As many rows as the crossings of the band's top sub-row, taken for
    // the band's density, fit the budget, within the band's bytes.
    const std::int64_t density = std::max<std::int64_t>(1, static_cast<std::int64_t>(active_.size()));
    std::int64_t rows = std::min(d_.Budget_Crossings / (a * density),
                                 split_.Band_Bytes / std::max<std::int64_t>(1, d_.Shape.W));
    rows = std::clamp<std::int64_t>(rows, 1, std::max<std::int64_t>(1, split_.Most_Band_Rows));
    const std::int64_t bottom = std::max<std::int64_t>(1, next_top_ - rows + 1);
    Take_Spans_To((bottom - 1) * a + 1);
    band.Top_Row = next_top_;
    band.Bottom_Row = bottom;
    band.Active = active_;
    band.Rows_Done = 0;
    band.Error = nullptr;
    band.Done = false;
    next_top_ = bottom - 1;
    planned_ += 1;
    return true;
  }

  // The first HANDED_ON bands have been handed on: the edges that only
  // they needed go.
  void Handed_On(std::int64_t handed_on) {
    while (!done_with_.empty() && done_with_.front().first <= handed_on) {
      d_.Edges[done_with_.front().second] = Edge_List{};
      done_with_.pop_front();
    }
  }

private:
  // Adds the spans whose last sub-row is J or above, in outline order, and
  // makes their edges.
  void Take_Spans_To(std::int64_t j) {
    const std::size_t old = active_.size();
    while (next_ < order_.size() && d_.Spans[order_[next_]].Last >= j) {
      const std::size_t k = order_[next_++];
      d_.Edges[k] = Edges_Of(d_.Outline, d_.Shape, d_.Spans[k].Segment);
      active_.push_back(k);
    }
    if (active_.size() == old) return;
    const auto middle = active_.begin() + static_cast<std::ptrdiff_t>(old);
    std::sort(middle, active_.end());
    std::inplace_merge(active_.begin(), middle, active_.end());
  }

  const Drawing& d_;
  const Work_Split& split_;
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
  std::vector<std::size_t> active_;
  std::int64_t next_top_ = 0;
  std::int64_t planned_ = 0;
  // Spans taken out of the active ones, with the number of bands planned
  // before that.
  std::deque<std::pair<std::int64_t, std::size_t>> done_with_;
};

// Makes the bands on the calling thread and up to WORKERS more, and hands
// them to the sink in order on the calling thread. A band that failed is
// handed on as far as it was made, and then its error raised.
class Band_Runner {
public:
  Band_Runner(const Drawing& d, const Work_Split& split, int workers, const Row_Sink& sink)
      : d_(d), planner_(d, split), sink_(sink), workers_wanted_(workers),
        window_(3 * static_cast<std::size_t>(workers + 1)), own_(d) {}

  ~Band_Runner() { Stop(); }
  Band_Runner(const Band_Runner&) = delete;
  Band_Runner& operator=(const Band_Runner&) = delete;

  void Run() {
    for (int i = 0; i < workers_wanted_; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // The system gives no more threads: the ones there are do the work.
        break;
      }
    }
    bool planned_all = false;
    for (;;) {
      while (!planned_all && bands_.size() < window_) {
        Band* band = Fresh_Band();
        if (!planner_.Plan(*band)) {
          spare_.push_back(band);
          planned_all = true;
          break;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        bands_.push_back(band);
        queue_.push_back(band);
        work_.notify_one();
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (bands_.empty()) return;
      Band* next = bands_.front();
      if (next->Done) {
        bands_.pop_front();
        lock.unlock();
        if (!Hand_On(*next)) return;
        planner_.Handed_On(++handed_on_);
        spare_.push_back(next);
        continue;
      }
      // While the band the output waits for is being made, this thread
      // makes the oldest band not yet begun.
      if (!queue_.empty()) {
        Band* band = queue_.front();
        queue_.pop_front();
        lock.unlock();
        Make(own_, *band);
        continue;
      }
      done_.wait(lock, [&] { return next->Done; });
    }
  }

private:
  Band* Fresh_Band() {
    if (!spare_.empty()) {
      Band* band = spare_.back();
      spare_.pop_back();
      return band;
    }
    storage_.emplace_back(std::make_unique<Band>());
    return storage_.back().get();
  }

  void Make(Band_Maker& maker, Band& band) {
    try {
      maker.Make(band);
    } catch (...) {
      band.Error = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    band.Done = true;
    done_.notify_all();
  }

  void Work() {
    Band_Maker maker(d_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Band* band = queue_.front();
      queue_.pop_front();
      lock.unlock();
      Make(maker, *band);
      lock.lock();
    }
  }

  // The band's rows to the sink; false when the rendering stops.
  bool Hand_On(Band& band) {
    if (band.Rows_Done > 0 && !sink_(band.Pixels.data(), band.Rows_Done)) return false;
    if (band.Error) std::rethrow_exception(band.Error);
    return true;
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const Drawing& d_;
  Band_Planner planner_;
  const Row_Sink& sink_;
  const int workers_wanted_;
  const std::size_t window_;
  Band_Maker own_;
  std::vector<std::unique_ptr<Band>> storage_;
  std::vector<Band*> spare_;
  std::int64_t handed_on_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  // The bands planned and not yet handed on, in order; those not yet begun.
  std::deque<Band*> bands_;
  std::deque<Band*> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace

namespace {

// ceiling(V), but V within TOLERANCE of a whole number is that number.
Real Snapped_Ceiling(Real v, Real tolerance) {
  const Real whole = std::round(v);
  if (std::fabs(v - whole) <= tolerance) return whole;
  return std::ceil(v);
}

// The tolerance in pixels for frame edges FRAME_TOLERANCE from a pixel edge
// in units at SCALE pixels per unit: at least the rounding of the products,
// and small enough that an outline on a frame edge so moved stays inside the
// frame's sub-rows and gives a pixel of column 1 no more than its width of
// black (1 + 1/510).
Real Pixel_Tolerance(Real frame_tolerance, Real scale, std::int32_t oversampling) {
  const Real most = std::min(1e-3, 0.25 / static_cast<Real>(oversampling));
  const Real t = frame_tolerance * std::fabs(scale);
  return std::isfinite(t) ? std::clamp(t, Frame_Rounding, most) : Frame_Rounding;
}

}  // namespace

Picture_Layout Layout(const vectors::Box& frame, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling, Real frame_tolerance) {
  if (oversampling < 1 || oversampling > Maximum_Oversampling) {
    Fail("oversampling " + number_strings::Integer_Image(oversampling) + " is outside 1 .. " +
         number_strings::Integer_Image(Maximum_Oversampling));
  }
  const Real sy = staff_height / 4.0;
  const Real sx = sy * horizontal_factor;
  const Real tx = Pixel_Tolerance(frame_tolerance, sx, oversampling);
  const Real ty = Pixel_Tolerance(frame_tolerance, sy, oversampling);
  // Whole numbers computed as Reals, so that no value can overflow on the way.
  const Real x0 = Snapped_Ceiling(-0.5 - sx * frame.Low.X, tx) + 1.0;
  const Real y0 = Snapped_Ceiling(-0.5 - sy * frame.Low.Y, ty) + 1.0;
  Real w = Snapped_Ceiling(sx * frame.High.X - 0.5, tx) + x0;
  Real h = Snapped_Ceiling(sy * frame.High.Y - 0.5, ty) + y0;
  if (std::isnan(w) || std::isnan(h) || std::isinf(x0) || std::isinf(y0)) {
    Fail("frame or scale is not a finite number");
  }
  // A frame of no width or no height on a pixel edge would be no pixel wide
  // or high: it is one, as anywhere else.
  if (frame.Low.X == frame.High.X) w = std::max(w, 1.0);
  if (frame.Low.Y == frame.High.Y) h = std::max(h, 1.0);
  if (w < 1.0 || h < 1.0) {
    Fail("picture would be " + Count_Text(w) + " x " + Count_Text(h) +
         " pixels; width and height must be at least 1");
  }
  const Real most = static_cast<Real>(Maximum_Side);
  if (w > most || h > most) {
    Fail("picture too large: " + Count_Text(w) + " x " + Count_Text(h) + " pixels (at most " +
         number_strings::Integer_Image(Maximum_Side) + " each way)");
  }
  return {real_numbers::To_Integer(w), real_numbers::To_Integer(h), x0, y0, sx, sy};
}

Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  return Layout(glyphs::Frame(g), staff_height, horizontal_factor, oversampling);
}

void Render_Rows(const Packed_Outline& o, const Picture_Layout& layout, std::int32_t oversampling,
                 const Work_Split& split, const Row_Sink& sink) {
  if (oversampling < 1 || oversampling > Maximum_Oversampling) {
    Fail("oversampling " + number_strings::Integer_Image(oversampling) + " is outside 1 .. " +
         number_strings::Integer_Image(Maximum_Oversampling));
  }
  const Geometry g = Geometry_Of(layout, oversampling);
  const std::vector<Span> spans = Spans_Of(o, g, split.Jobs);
  const std::int64_t budget =
      std::max<std::int64_t>(0, split.Working_Budget) /
      static_cast<std::int64_t>(sizeof(heaps::Crossing));
  if (o.Blocks.size() > std::size_t{0xffffffff}) Fail("more than 2^32 - 1 fill blocks");
  std::vector<Edge_List> edges(spans.size());
  const bool alone = o.Blocks.size() <= 1 &&
                     (o.Blocks.empty() || o.Blocks[0].Rule != packed_outlines::Fill_Rule::Even_Odd);
  const Drawing d{o, g, spans, budget, edges, alone};
  // Threads pay only for pictures with work enough for them.
  std::int64_t crossings = 0;
  for (const Span& span : spans) crossings += span.Last - span.First + 1;
  const bool large = crossings >= split.Threaded_Crossings ||
                     g.W * std::int64_t{layout.Height} >= split.Threaded_Pixels;
  const int workers = large && layout.Height > 1 ? std::max(0, split.Jobs - 1) : 0;
  Band_Runner runner(d, split, workers, sink);
  runner.Run();
}

std::unique_ptr<Glyph_Image_Record> Render(glyphs::Glyph g, Real staff_height,
                                           Real horizontal_factor, std::int32_t oversampling,
                                           const Work_Split& split) {
  const Picture_Layout layout = Layout(g, staff_height, horizontal_factor, oversampling);
  const Packed_Outline o = packed_outlines::From_Glyph(g);
  auto image = std::make_unique<Glyph_Image_Record>(layout.Width, layout.Height);
  image->Staff_Height = staff_height;
  image->Horizontal_Factor = horizontal_factor;
  image->Oversampling = oversampling;
  std::int32_t row = layout.Height;
  const auto width = static_cast<std::size_t>(layout.Width);
  Render_Rows(o, layout, oversampling, split, [&](const std::uint8_t* rows, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      std::copy_n(rows + static_cast<std::size_t>(i) * width, width, image->Row(row--));
    }
    return true;
  });
  return image;
}

Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                                  std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  Glyph_Image_Record* cached = g->Cached_Image;
  if (cached != nullptr && cached->Staff_Height == staff_height &&
      cached->Horizontal_Factor == horizontal_factor && cached->Oversampling == oversampling) {
    return cached;
  }
  std::unique_ptr<Glyph_Image_Record> image =
      Render(g, staff_height, horizontal_factor, oversampling);
  if (cached != nullptr) {
    // Never destroyed, so that replaced images stay reachable to the end.
    static auto* const replaced = new std::vector<std::unique_ptr<Glyph_Image_Record>>;
    replaced->emplace_back(cached);
  }
  g->Cached_Image = image.release();
  return g->Cached_Image;
}

}  // namespace render_glyphs
