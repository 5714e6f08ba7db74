#include "render/edges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "text/number_strings.hpp"

namespace edges {

namespace {

using packed_outlines::Packed_Outline;
using picture_layouts::Count_Text;

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

// Pieces per cubic: enough for 1/16 pixel by the bound on the second
// differences of the control points, and no more than this many.
constexpr Real Tolerance = 1.0 / 16.0;
constexpr std::int32_t Maximum_Pieces = 1 << 16;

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
// chord, or the chords of a cubic.
template <typename F>
void For_Each_Edge(const Packed_Outline& o, const Geometry& g, std::uint64_t s, F&& f) {
  const Vector* points = o.Points.data() + packed_outlines::First_Point(s);
  const Vector from = points[-1];
  if (!packed_outlines::Is_Cubic(s)) {
    f(from, points[0]);
    return;
  }
  const std::int32_t pieces = Pieces_Of(g, from, points[0], points[1], points[2]);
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

// Checks an edge as the rows are made from it, and widens FIRST .. LAST to
// the sub-rows it crosses.
void Check_Edge(const Geometry& g, Vector p, Vector q, std::int64_t& first, std::int64_t& last) {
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

}  // namespace

Geometry Geometry_Of(const picture_layouts::Picture_Layout& layout, std::int32_t oversampling) {
  const std::int32_t a = oversampling;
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

std::vector<Span> Spans_Of(const Packed_Outline& o, const Geometry& g, std::size_t first,
                           std::size_t end) {
  std::vector<Span> spans;
  for (std::size_t i = first; i < end; ++i) {
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    For_Each_Edge(o, g, o.Segments[i], [&](Vector p, Vector q) { Check_Edge(g, p, q, low, high); });
    if (low <= high) spans.push_back({low, high, i});
  }
  return spans;
}

Edge_List Edges_Of(const Packed_Outline& o, const Geometry& g, std::size_t i) {
  const std::uint32_t block = o.Blocks.size() > 1 ? Block_Of(o, i) : 0;
  std::vector<Edge> edges;
  For_Each_Edge(o, g, o.Segments[i], [&](Vector p, Vector q) {
    if (p.Y == q.Y) return;
    const Edge_Rows e = Rows_Of(g, p, q);
    if (e.First > e.Last) return;
    Edge edge{static_cast<std::int64_t>(e.First), static_cast<std::int64_t>(e.Last), p, 0.0,
              e.Up, p.X == q.X, block};
    edge.M_Or_X = edge.Vertical ? p.X * g.Sx + g.X0 : (p.Y - q.Y) / (p.X - q.X);
    edges.push_back(edge);
  });
  Edge_List list;
  list.Count = edges.size();
  list.Edges = std::make_unique<Edge[]>(edges.size());
  std::copy(edges.begin(), edges.end(), list.Edges.get());
  return list;
}

}  // namespace edges
