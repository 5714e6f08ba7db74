// Curve fitting: single fits, the merging window, and the remembered fits
// checked against a plain window that fits every pair afresh.
#include "trace/curves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eps/eps_writer.hpp"
#include "front/ordered_work.hpp"
#include "outline/straights.hpp"
#include "support/pbm_art.hpp"
#include "text/memory_streams.hpp"
#include "trace/read_pbm.hpp"
#include "trace/stairs.hpp"

namespace {

using glyphs::Path;
using lines::Segment;
using vectors::Vector;
using Vertices = std::vector<Vector>;
using Node = lists::Node<Segment>;

const double Tolerances[] = {0.1, 0.2, 0.3, 0.4, 0.5};

Path Polygon(const Vertices& vertices) {
  Path p = nullptr;
  for (Vector v : vertices) p = lists::Append(p, straights::New_Straight(v));
  return p;
}

std::vector<Segment> Segments_Of(Path p) {
  std::vector<Segment> result;
  for (Node n = lists::First_Node(p); !lists::Is_Null(n); lists::Advance(n)) {
    result.push_back(lists::Element_Of(n));
  }
  EXPECT_EQ(lists::Length(p), static_cast<std::int64_t>(result.size()));
  EXPECT_EQ(lists::Element_Of(lists::Last_Node(p)), result.back());
  return result;
}

const cubics::Cubic_Record& As_Cubic(Segment s) {
  EXPECT_TRUE(s->Is_Cubic());
  return *static_cast<const cubics::Cubic_Record*>(s);
}

void Expect_Near(Vector actual, Vector expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// ---- Single fits -------------------------------------------------------

TEST(Curves, Fit_Pair_Of_Collinear_Equal_Segments_Is_Exact) {
  const curves::Fit_Result fit = curves::Fit_Pair(
      {0, 0}, straights::New_Straight({1, 0}), straights::New_Straight({2, 0}));
  EXPECT_LT(fit.Error, 1e-12);
  Expect_Near(fit.Curve.Control_1, {2.0 / 3, 0});
  Expect_Near(fit.Curve.Control_2, {4.0 / 3, 0});
  Expect_Near(fit.Curve.End_Point, {2, 0});
}

TEST(Curves, Fit_Pair_Of_A_Right_Angle) {
  for (const double k : {1.0, 3.0, 0.25}) {
    SCOPED_TRACE(k);
    const Segment first = straights::New_Straight({k, 0});
    const Segment second = straights::New_Straight({k, k});
    const curves::Fit_Result fit = curves::Fit_Pair({0, 0}, first, second);
    Expect_Near(fit.Curve.Control_1, {k * 5 / 6, -k / 6});
    Expect_Near(fit.Curve.Control_2, {k * 7 / 6, k / 6});
    Expect_Near(fit.Curve.End_Point, {k, k});
    // The error scales with the figure and is largest next to the corner.
    EXPECT_GT(fit.Error, 0.1 * k);
    EXPECT_LT(fit.Error, 0.2 * k);
    const Segment curve = cubics::New_Cubic(fit.Curve.End_Point, fit.Curve.Control_1, fit.Curve.Control_2);
    const double t = 23.0 / 48;  // on the first segment, just before the corner
    const Vector along = first->Point({0, 0}, t * 2);
    EXPECT_NEAR(fit.Error, vectors::Length(along - curve->Point({0, 0}, t)), 1e-15 * k);
    // The chords were measured and kept.
    EXPECT_EQ(first->Chord_Length, k);
    EXPECT_EQ(second->Chord_Length, k);
  }
}

// ---- The window on small paths -----------------------------------------

TEST(Curves, Paths_Of_One_Or_Two_Segments_Are_Left_Alone) {
  for (const Vertices& v : {Vertices{{0, 0}}, Vertices{{0.5, 3}, {0.5, 0}}}) {
    const Path p = Polygon(v);
    const std::vector<Segment> before = Segments_Of(p);
    EXPECT_EQ(curves::Make_Path_Curves(p, 1e9), p);
    EXPECT_EQ(Segments_Of(p), before);
  }
}

TEST(Curves, Three_Segments_Merge_At_Most_Once) {
  const Vertices triangles[] = {
      {{1, 0}, {1, 1}, {0, 0}},
      {{10, 0}, {10, 1}, {0, 0}},
      {{0, 1}, {-0.5, 1.5}, {-0.5, -2}},
  };
  for (const Vertices& v : triangles) {
    const Path p = Polygon(v);
    curves::Make_Path_Curves(p, 1e9);
    const std::vector<Segment> after = Segments_Of(p);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0]->Is_Cubic(), after[1]->Is_Cubic());
    // Nothing merges when nothing fits.
    const Path q = Polygon(v);
    curves::Make_Path_Curves(q, 0.01);
    EXPECT_EQ(lists::Length(q), 3);
  }
}

// A pentagon with the unit right angle (0,0)-(1,0)-(1,1); its other
// vertices are far off, so every other pair fits much worse.
const Vertices corner = {{1, 0}, {1, 1}, {-20, 30}, {-30, -20}, {0, 0}};

TEST(Curves, Right_Angle_Merges_From_Tolerance_Two_Tenths) {
  const curves::Fit_Result fit = curves::Fit_Pair(
      {0, 0}, straights::New_Straight({1, 0}), straights::New_Straight({1, 1}));
  const struct {
    double tolerance;
    std::size_t segments;
  } cases[] = {{0.1, 5}, {fit.Error, 4}, {0.2, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tolerance);
    const Path p = Polygon(corner);
    curves::Make_Path_Curves(p, c.tolerance);
    const std::vector<Segment> after = Segments_Of(p);
    ASSERT_EQ(after.size(), c.segments);
    if (c.segments == 4) {
      // The cubic stands in the node of the second segment, at the front.
      const cubics::Cubic_Record& k = As_Cubic(after[0]);
      for (const auto& [stored, fitted] : {std::pair{k.Control_1, fit.Curve.Control_1},
                                           std::pair{k.Control_2, fit.Curve.Control_2},
                                           std::pair{k.End_Point, fit.Curve.End_Point}}) {
        EXPECT_EQ(stored.X, fitted.X);
        EXPECT_EQ(stored.Y, fitted.Y);
      }
      for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(after[i]->Is_Cubic());
    }
  }
}

TEST(Curves, Equal_Errors_Merge_The_Later_Pair) {
  // A zigzag from (0,-1): the pairs up-down and down-up are mirror images,
  // and their fits come out exactly equal. The far vertex keeps every other
  // pair well above the tolerance.
  const Vertices zigzag = {{1, 1}, {2, -1}, {3, 1}, {10, -30}, {0, -1}};
  const Path probe = Polygon(zigzag);
  const std::vector<Segment> s = Segments_Of(probe);
  const double e1 = curves::Fit_Pair({0, -1}, s[0], s[1]).Error;
  const double e2 = curves::Fit_Pair({1, 1}, s[1], s[2]).Error;
  ASSERT_EQ(e1, e2);

  // The window starts at (last, first, second, third): the pair (first,
  // second) ties with (second, third), so the third node goes.
  for (double tolerance : {e1, e1 + 0.001}) {
    SCOPED_TRACE(tolerance);
    const Path p = Polygon(zigzag);
    const std::vector<Segment> before = Segments_Of(p);
    curves::Make_Path_Curves(p, tolerance);
    const std::vector<Segment> after = Segments_Of(p);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    Expect_Near(As_Cubic(after[1]).End_Point, {3, 1});
    EXPECT_EQ(after[2], before[3]);
    EXPECT_EQ(after[3], before[4]);
  }
}

TEST(Curves, A_Merged_Pair_At_The_Wrap_Moves_First) {
  // Only the collinear pair (last, first) fits. It is met as (C, D) before
  // it comes round as (B, C): the cubic goes into the last node and the
  // first node is deleted with the last as its predecessor.
  const Vertices path = {{2, 0}, {2, 30}, {-30, 0}, {1, 0}};
  const Path p = Polygon(path);
  const std::vector<Segment> before = Segments_Of(p);
  curves::Make_Path_Curves(p, 0.001);
  const std::vector<Segment> after = Segments_Of(p);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  Expect_Near(As_Cubic(after[2]).End_Point, {2, 0});
  Expect_Near(As_Cubic(after[2]).Control_1, {-30 + 32.0 / 3, 0});
  EXPECT_EQ(lists::Next_Node(lists::Last_Node(p)), nullptr);
}

// ---- The remembered fits against a plain window --------------------------

struct Plain_Fit {
  Segment Curve;
  double Error;
};

// Every step written out with the segment operations, as simply as it goes.
Plain_Fit Plain_Fit_Pair(Vector p0, Segment first, Segment second) {
  const double len1 = first->Length(p0);
  const double len2 = second->Length(first->End_Point);
  const double total = len1 + len2;
  const double r = len1 / total;
  auto along = [&](double t) {
    if (t < r) return first->Point(p0, (t * total) / len1);
    return second->Point(first->End_Point, ((t - r) * total) / len2);
  };
  const Segment curve = cubics::Cubic_Through(p0, along(0.3333333333333333),
                                              along(0.6666666666666666), second->End_Point);
  double error = 0;
  for (int i = 1; i <= 24; ++i) {
    const double t = (2.0 * i - 1) / 48;
    const double distance = vectors::Length(along(t) - curve->Point(p0, t));
    if (distance > error) error = distance;
  }
  return {curve, error};
}

Node Ring_Next(Node n, Path p) {
  const Node next = lists::Next_Node(n);
  return lists::Is_Null(next) ? lists::First_Node(p) : next;
}

Path Plain_Make_Path_Curves(Path path, double tolerance) {
  if (lists::Length(path) < 3) return path;
  Node a = lists::Last_Node(path);
  Node b = lists::First_Node(path);
  Node c = Ring_Next(b, path);
  Node d = Ring_Next(c, path);
  Node stop = c;
  for (;;) {
    if (lists::Length(path) <= 2) return path;
    const Plain_Fit f1 = Plain_Fit_Pair(lists::Element_Of(a)->End_Point, lists::Element_Of(b), lists::Element_Of(c));
    const Plain_Fit f2 = Plain_Fit_Pair(lists::Element_Of(b)->End_Point, lists::Element_Of(c), lists::Element_Of(d));
    if (f1.Error <= tolerance && f2.Error > f1.Error) {
      lists::Set_Element(c, f1.Curve);
      lists::Delete_Node(a, b, path);
      // (A, C, D, after D)
      b = c;
      c = d;
      d = Ring_Next(d, path);
      stop = c;
    } else if (f2.Error <= tolerance) {
      lists::Set_Element(c, f2.Curve);
      Node e = lists::Delete_Node(c, d, path);
      if (lists::Is_Null(e)) e = lists::First_Node(path);
      // (B, C, E, after E)
      a = b;
      b = c;
      c = e;
      d = Ring_Next(e, path);
      stop = c;
    }
    a = b;
    b = c;
    c = d;
    d = Ring_Next(d, path);
    if (c == stop) return path;
  }
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The first difference between two outlines, bit for bit; empty when equal.
std::string Difference(Path actual, Path expected) {
  const std::vector<Segment> a = Segments_Of(actual);
  const std::vector<Segment> e = Segments_Of(expected);
  std::ostringstream out;
  out.precision(17);
  if (a.size() != e.size()) {
    out << a.size() << " segments, expected " << e.size();
    return out.str();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::vector<Vector> pa{a[i]->End_Point}, pe{e[i]->End_Point};
    if (a[i]->Is_Cubic() != e[i]->Is_Cubic()) {
      out << "segment " << i << " is of the wrong kind";
      return out.str();
    }
    if (a[i]->Is_Cubic()) {
      pa.insert(pa.end(), {As_Cubic(a[i]).Control_1, As_Cubic(a[i]).Control_2});
      pe.insert(pe.end(), {As_Cubic(e[i]).Control_1, As_Cubic(e[i]).Control_2});
    }
    for (std::size_t j = 0; j < pa.size(); ++j) {
      if (Bits(pa[j].X) != Bits(pe[j].X) || Bits(pa[j].Y) != Bits(pe[j].Y)) {
        out << "segment " << i << " point " << j << ": (" << pa[j].X << ", " << pa[j].Y
            << "), expected (" << pe[j].X << ", " << pe[j].Y << ")";
        return out.str();
      }
    }
    if (Bits(a[i]->Chord_Length) != Bits(e[i]->Chord_Length)) {
      out << "segment " << i << ": chord " << a[i]->Chord_Length << ", expected " << e[i]->Chord_Length;
      return out.str();
    }
  }
  return "";
}

// A circle of N vertices whose radius wobbles by up to NOISE.
Vertices Noisy_Circle(std::mt19937& random, int n, double radius, double noise, Vector centre) {
  std::uniform_real_distribution<double> wobble(-noise, noise);
  Vertices v;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    const double r = radius + wobble(random);
    v.push_back({centre.X + r * std::cos(angle), centre.Y + r * std::sin(angle)});
  }
  return v;
}

// The pixel outline of a disc, as the tracer would give it: corners only,
// counter-clockwise, down the left side and up the right.
Vertices Pixel_Disc(double radius) {
  const int rows = static_cast<int>(2 * radius);
  std::vector<int> left, right;
  for (int y = 0; y < rows; ++y) {
    const double dy = y + 0.5 - radius;
    const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    left.push_back(static_cast<int>(std::floor(radius - half + 0.5)));
    right.push_back(static_cast<int>(std::floor(radius + half + 0.5)));
  }
  Vertices raw;
  for (int y = rows - 1; y >= 0; --y) {  // left side, downwards
    raw.push_back({static_cast<double>(left[static_cast<std::size_t>(y)]), y + 1.0});
    raw.push_back({static_cast<double>(left[static_cast<std::size_t>(y)]), static_cast<double>(y)});
  }
  for (int y = 0; y < rows; ++y) {  // right side, upwards
    raw.push_back({static_cast<double>(right[static_cast<std::size_t>(y)]), static_cast<double>(y)});
    raw.push_back({static_cast<double>(right[static_cast<std::size_t>(y)]), y + 1.0});
  }
  // Drop repeated points and the middle of straight runs.
  Vertices v;
  const std::size_t n = raw.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector p = raw[(i + n - 1) % n], q = raw[i], r = raw[(i + 1) % n];
    if (q == r) continue;
    if ((p.X == q.X && q.X == r.X) || (p.Y == q.Y && q.Y == r.Y)) continue;
    v.push_back(q);
  }
  return v;
}

TEST(Curves, Remembered_Fits_Give_The_Same_Outline_As_Fitting_Afresh) {
  std::mt19937 random(5);
  std::vector<Vertices> shapes;
  for (const auto& [radius, noise] : std::vector<std::pair<double, double>>{
           {30, 0.05}, {30, 0.3}, {8, 0.02}, {100, 1.5}, {32, 0}}) {
    shapes.push_back(Noisy_Circle(random, 200, radius, noise, {radius + 1, radius + 1}));
  }
  std::uniform_real_distribution<double> radii(5, 120), noises(0, 1), centres(-500, 500);
  for (int i = 0; i < 40; ++i) {
    const double radius = radii(random);
    shapes.push_back(Noisy_Circle(random, 200, radius, noises(random) * radius / 40,
                                  {centres(random), centres(random)}));
  }
  // Polygons with exact ties: the stair-removed outlines of pixel discs.
  std::vector<std::size_t> stair_shapes;
  for (double radius : {4.5, 12.0, 40.25}) {
    stair_shapes.push_back(shapes.size());
    shapes.push_back(Pixel_Disc(radius));
  }

  // Three copies of every shape: one glyph for Make_Curves, paths for one
  // fitter kept over every pass and path, and paths for the plain window.
  const glyphs::Glyph whole = glyphs::New_Glyph();
  std::vector<Path> kept, plain;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const bool stair = std::find(stair_shapes.begin(), stair_shapes.end(), i) != stair_shapes.end();
    auto make = [&] {
      const Path p = Polygon(shapes[i]);
      return stair ? stairs::Remove_Path_Stairs(p, 2.5) : p;
    };
    glyphs::Add_Path(whole, make());
    kept.push_back(make());
    plain.push_back(make());
  }

  curves::Curve_Fitter fitter;
  for (double tolerance : Tolerances) {
    SCOPED_TRACE(tolerance);
    curves::Make_Curves(whole, tolerance);
    for (Path& p : kept) p = fitter.Make_Path_Curves(p, tolerance);
    for (Path& p : plain) p = Plain_Make_Path_Curves(p, tolerance);
    std::size_t i = 0;
    const glyphs::Path_List paths = glyphs::Paths(whole);
    for (auto n = lists::First_Node(paths); !lists::Is_Null(n); lists::Advance(n), ++i) {
      SCOPED_TRACE("shape " + std::to_string(i));
      EXPECT_EQ(Difference(lists::Element_Of(n), plain[i]), "") << "Make_Curves";
      EXPECT_EQ(Difference(kept[i], plain[i]), "") << "one fitter for every pass";
    }
  }
  // The fits did merge: every shape lost most of its segments.
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_LT(lists::Length(plain[i]), static_cast<std::int64_t>(shapes[i].size()) / 2) << "shape " << i;
  }
}

// A fitter remembers fits by their segments, so a pair whose start segment
// was replaced between passes must be fitted again.
TEST(Curves, A_Kept_Fitter_Refits_A_Pair_Whose_Start_Changed) {
  const Vertices shape = {{1, 0}, {2, 0.1}, {3, 0.3}, {4, 0.6}, {4, 4}, {0, 4}, {0, 0}};
  const Path kept = Polygon(shape);
  const Path plain = Polygon(shape);
  curves::Curve_Fitter fitter;
  fitter.Make_Path_Curves(kept, 0);
  Plain_Make_Path_Curves(plain, 0);
  // Move the start of the first segment.
  for (Path p : {kept, plain}) lists::Set_Element(lists::Last_Node(p), straights::New_Straight({-0.5, 0.2}));
  for (double tolerance : Tolerances) {
    SCOPED_TRACE(tolerance);
    fitter.Make_Path_Curves(kept, tolerance);
    Plain_Make_Path_Curves(plain, tolerance);
    EXPECT_EQ(Difference(kept, plain), "");
  }
}

TEST(Curves, Fit_Pair_Agrees_With_The_Plain_Fit_Bit_For_Bit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  auto point = [&] { return Vector{coordinate(random), coordinate(random)}; };
  for (int round = 0; round < 500; ++round) {
    const Vector p0 = point();
    // Straights and cubics in both places, as in later passes.
    Segment first = round % 2 == 0 ? straights::New_Straight(point()) : cubics::New_Cubic(point(), point(), point());
    Segment second = round % 3 == 0 ? straights::New_Straight(point()) : cubics::New_Cubic(point(), point(), point());
    const curves::Fit_Result fit = curves::Fit_Pair(p0, first, second);
    const Plain_Fit plain = Plain_Fit_Pair(p0, first, second);
    const auto& k = As_Cubic(plain.Curve);
    ASSERT_EQ(Bits(fit.Error), Bits(plain.Error)) << round;
    ASSERT_EQ(Bits(fit.Curve.End_Point.X), Bits(k.End_Point.X)) << round;
    ASSERT_EQ(Bits(fit.Curve.End_Point.Y), Bits(k.End_Point.Y)) << round;
    ASSERT_EQ(Bits(fit.Curve.Control_1.X), Bits(k.Control_1.X)) << round;
    ASSERT_EQ(Bits(fit.Curve.Control_1.Y), Bits(k.Control_1.Y)) << round;
    ASSERT_EQ(Bits(fit.Curve.Control_2.X), Bits(k.Control_2.X)) << round;
    ASSERT_EQ(Bits(fit.Curve.Control_2.Y), Bits(k.Control_2.Y)) << round;
  }
}

}  // namespace

namespace {

// The outlines of a bitmap as a test draws it, after stair removal.
std::vector<glyphs::Path> Stair_Free_Outlines(const std::string& pbm) {
  memory_streams::Memory_Stream input(pbm);
  std::vector<glyphs::Path> paths;
  read_pbm::Trace_Paths(
      input, [](pbm::Size) {},
      [&](glyphs::Path p) { paths.push_back(stairs::Remove_Path_Stairs(p, 2.5)); });
  return paths;
}

std::string Fitted(glyphs::Path path, const curves::Circuit_Split& split,
                   const curves::Parallel* parallel, double& least) {
  curves::Curve_Fitter fitter;
  fitter.Set_Split(split);
  fitter.Clear();
  for (const double tolerance : Tolerances) {
    if (tolerance < fitter.Least_Error()) continue;
    path = fitter.Make_Path_Curves(path, tolerance, parallel);
  }
  least = fitter.Least_Error();
  std::string text;
  eps_writer::Append_Path_Text(path, text, false);
  glyphs::Release_Path(path);
  return text;
}

// A long path's first circuit worked out in pieces on several threads, in
// any order, with pieces that meet the walk and pieces it has to go past:
// the outline of the one walk, bit for bit, and its least error.
// Labels: threaded
TEST(Curves, A_Long_Path_In_Pieces_Is_Fitted_As_In_One_Walk) {
  std::mt19937 random(7);
  const std::string noise = pbm_art::Pbm(120, 120, [&](int, int) { return random() % 2 == 0; });
  const std::string disc = pbm_art::Pbm(
      400, 400, [](int c, int r) { return (c - 200) * (c - 200) + (r - 200) * (r - 200) <= 190 * 190; });
  const std::string waves = pbm_art::Pbm(600, 80, [](int c, int r) {
    return std::abs(r - 40 - static_cast<int>(25.0 * std::sin(c / 17.0))) < 6;
  });
  const curves::Parallel in_order = [](std::size_t count, const std::function<void(std::size_t)>& work) {
    for (std::size_t i = 0; i < count; ++i) work(i);
  };
  const curves::Parallel backwards = [](std::size_t count, const std::function<void(std::size_t)>& work) {
    for (std::size_t i = count; i-- > 0;) work(i);
  };
  const curves::Parallel threads = [](std::size_t count, const std::function<void(std::size_t)>& work) {
    ordered_work::For_Each(4, count, work);
  };
  for (const std::string* shape : {&noise, &disc, &waves}) {
    const std::vector<glyphs::Path> outlines = Stair_Free_Outlines(*shape);
    for (std::size_t k = 0; k < outlines.size(); ++k) {
      // Short paths have little to cut.
      if (lists::Length(outlines[k]) < 200) continue;
      double one_least = 0.0;
      const std::string one = Fitted(Stair_Free_Outlines(*shape)[k], {}, nullptr, one_least);
      for (const std::int64_t pieces : {2, 7, 40}) {
        for (const std::int64_t overlap : {0, 3, 64}) {
          for (const curves::Parallel* parallel : {&in_order, &backwards, &threads}) {
            double least = 0.0;
            const std::string split =
                Fitted(Stair_Free_Outlines(*shape)[k], {16, pieces, overlap}, parallel, least);
            // Compared whole, reported short: the outlines are long.
            ASSERT_TRUE(split == one) << "path " << k << ", " << pieces << " pieces, overlap "
                                      << overlap;
            EXPECT_EQ(least, one_least);
          }
        }
      }
    }
  }
}

}  // namespace
