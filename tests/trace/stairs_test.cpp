// Stair removal: short axis-parallel edges become their midpoints.
#include "trace/stairs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "outline/straights.hpp"

namespace {

using glyphs::Path;
using vectors::Vector;
using Vertices = std::vector<Vector>;

// The node at index k holds v(k) as its end point, and the edge from the last vertex back to the
// first is implied, never stored. An empty list gives the null path.
Path Polygon(const Vertices& vertices) {
  Path p = nullptr;
  for (Vector v : vertices) p = lists::Append(p, straights::New_Straight(v));
  return p;
}

// The vertices along the node links; checks that Last, Count and the null
// Next at the end agree with the links.
Vertices Vertices_Of(Path p) {
  Vertices result;
  // The null path stands for no vertices, so it returns before its nodes are asked for.
  if (p == nullptr) return result;
  lists::Node<lines::Segment> last = nullptr;
  for (auto n = lists::First_Node(p); !lists::Is_Null(n); lists::Advance(n)) {
    EXPECT_FALSE(lists::Element_Of(n)->Is_Cubic());
    result.push_back(lists::Element_Of(n)->End_Point);
    last = n;
  }
  EXPECT_EQ(last, lists::Last_Node(p));
  EXPECT_EQ(lists::Length(p), static_cast<std::int64_t>(result.size()));
  return result;
}

std::string Text(const Vertices& vertices) {
  std::ostringstream text;
  for (Vector v : vertices) text << '(' << v.X << ", " << v.Y << ") ";
  return text.str();
}

// Compares position by position, so the same polygon started at another vertex fails. Exact
// equality is sound here: midpoints of small whole coordinates are halves, which a double holds
// exactly.
void Expect_Vertices(const Vertices& actual, const Vertices& expected) {
  // ASSERT leaves only this helper, which keeps the loop from indexing past the shorter list; the
  // calling test runs on.
  ASSERT_EQ(actual.size(), expected.size()) << Text(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].X, expected[i].X) << "vertex " << i << ": " << Text(actual);
    EXPECT_EQ(actual[i].Y, expected[i].Y) << "vertex " << i << ": " << Text(actual);
  }
}

struct Stairs_Case {
  const char* name;
  double tolerance;
  Vertices input;
  Vertices expected;
};

// Traced for the 1 x 3 bar: (0, 0) follows the short closing edge and starts a long one, so it
// goes; (0, 3) starts an edge of length 1 and becomes (0.5, 3); (1, 3) goes; (1, 0) starts the
// closing edge and becomes (0.5, 0).
const Stairs_Case stairs_cases[] = {
    {"single pixel becomes a diamond", 2.5,
     {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
     {{0, 0.5}, {0.5, 1}, {1, 0.5}, {0.5, 0}}},
    {"2 x 2 square becomes a diamond", 2.5,
     {{0, 0}, {0, 2}, {2, 2}, {2, 0}},
     {{0, 1}, {1, 2}, {2, 1}, {1, 0}}},
    {"3 x 3 square is unchanged", 2.5,
     {{0, 0}, {0, 3}, {3, 3}, {3, 0}},
     {{0, 0}, {0, 3}, {3, 3}, {3, 0}}},
    {"1 x 3 bar keeps the midpoints of its ends", 2.5,
     {{0, 0}, {0, 3}, {1, 3}, {1, 0}},
     {{0.5, 3}, {0.5, 0}}},
    {"2 x 5 bar", 2.5,
     {{0, 0}, {0, 5}, {2, 5}, {2, 0}},
     {{1, 5}, {1, 0}}},
    {"tolerance below one keeps the pixel", 0.5,
     {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
     {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {"tolerance three flattens the 3 x 3 square", 3,
     {{0, 0}, {0, 3}, {3, 3}, {3, 0}},
     {{0, 1.5}, {1.5, 3}, {3, 1.5}, {1.5, 0}}},
    // The midpoints lie on y = x + 1/2.
    {"unit staircase becomes a straight row of midpoints", 2.5,
     {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {10, 3}, {10, 0}},
     {{0, 0.5}, {0.5, 1}, {1, 1.5}, {1.5, 2}, {2, 2.5}, {2.5, 3}, {10, 3}, {10, 0}}},
    {"short closing edge after a short edge: its midpoint ends up last", 2.5,
     {{0, 0}, {0, 5}, {5, 5}, {5, 1}, {1, 1}, {1, 0}},
     {{0, 5}, {5, 5}, {5, 1}, {1, 0.5}, {0.5, 0}}},
    {"short closing edge before a long first edge: the first node goes", 2.5,
     {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {1, 0}},
     {{0, 5}, {5, 5}, {5, 0}, {0.5, 0}}},
    {"short closing edge before a short first edge", 2.5,
     {{0, 0}, {0, 2}, {6, 2}, {6, -4}, {-2, -4}, {-2, 0}},
     {{0, 1}, {6, 2}, {6, -4}, {-2, -4}, {-1, 0}}},
    {"short last edge before a long closing edge: the last node goes", 2.5,
     {{0, 0}, {0, 5}, {5, 5}, {5, 1}, {4, 1}},
     {{0, 0}, {0, 5}, {5, 5}, {4.5, 1}}},
    {"a repeated vertex is an edge of length zero", 2.5,
     {{0, 0}, {0, 5}, {0, 5}, {5, 5}, {5, 0}},
     {{0, 0}, {0, 5}, {5, 5}, {5, 0}}},
    {"slanted edges are never short", 2.5,
     {{0, 0}, {1, 1}, {2, -1}},
     {{0, 0}, {1, 1}, {2, -1}}},
    {"two vertices one apart", 2.5,
     {{0, 0}, {0, 1}},
     {{0, 0.5}, {0, 0.5}}},
};

// The signed area of a polygon, by the shoelace formula.
double Area(const Vertices& v) {
  // The sum is negative for a clockwise outline: the 3 x 3 square gives -18, hence -9. Callers
  // therefore take the absolute value. No vertices give 0.
  double twice = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Vector a = v[i];
    const Vector b = v[(i + 1) % v.size()];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return twice / 2;
}

TEST(Stairs, Remove_Path_Stairs) {
  for (const Stairs_Case& c : stairs_cases) {
    SCOPED_TRACE(c.name);
    const Path p = stairs::Remove_Path_Stairs(Polygon(c.input), c.tolerance);
    Expect_Vertices(Vertices_Of(p), c.expected);
  }
}

TEST(Stairs, Remove_Stairs_Rewrites_Every_Path_Of_A_Glyph) {
  const glyphs::Glyph g = glyphs::New_Glyph();
  glyphs::Add_Path(g, Polygon({{0, 0}, {0, 3}, {1, 3}, {1, 0}}));
  glyphs::Add_Path(g, Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  stairs::Remove_Stairs(g, 2.5);
  // The paths are fetched only after the pass, so the test sees what the glyph now holds, in the
  // order in which they were added.
  const glyphs::Path_List paths = glyphs::Paths(g);
  ASSERT_EQ(lists::Length(paths), 2);
  Expect_Vertices(Vertices_Of(lists::Element_Of(lists::First_Node(paths))), {{0.5, 3}, {0.5, 0}});
  Expect_Vertices(Vertices_Of(lists::Last_Element(paths)), {{0, 0.5}, {0.5, 1}, {1, 0.5}, {0.5, 0}});
}

// The rule, written plainly: node k keeps v(k) when neither e(k-1) nor e(k)
// is short, becomes the midpoint of e(k) when e(k) is short, and goes when
// only e(k-1) is.
bool Short(Vector a, Vector b, double tolerance) {
  // The limit itself counts as short, which is why a tolerance of 3 flattens the 3 x 3 square. A
  // repeated vertex lands here too, with length 0.
  if (a.X == b.X) return std::fabs(a.Y - b.Y) <= tolerance;
  if (a.Y == b.Y) return std::fabs(a.X - b.X) <= tolerance;
  return false;
}

// Each vertex is judged from the untouched input, so no midpoint already made can change whether a
// later edge is short. That keeps this an independent check on a pass that moves segments in
// place.
Vertices Reference(const Vertices& v, double tolerance) {
  const std::size_t n = v.size();
  Vertices result;
  for (std::size_t k = 0; k < n; ++k) {
    const Vector a = v[k];
    const Vector b = v[(k + 1) % n];
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at k = 0.
    // With n = 1 the vertex is its own neighbour, its edge has length zero, and it stays where it
    // is.
    const bool before = Short(v[(k + n - 1) % n], a, tolerance);
    if (Short(a, b, tolerance)) {
      result.push_back(a.X == b.X ? Vector{a.X, (a.Y + b.Y) / 2} : Vector{(a.X + b.X) / 2, a.Y});
    } else if (!before) {
      // A vertex after a short edge is left out because the midpoint pushed for that edge already
      // stands for both of its ends.
      result.push_back(a);
    }
  }
  return result;
}

TEST(Stairs, Random_Polygons_Follow_The_Rule) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> kind(0, 4);
  // Against the tolerance of 2.5, axis-parallel steps of 0, 1 and 2 are short, and 3 and 4 long.
  std::uniform_int_distribution<int> step(-4, 4);
  std::uniform_int_distribution<int> size(1, 40);
  for (int round = 0; round < 2000; ++round) {
    Vertices v;
    Vector at{0, 0};
    const int n = size(random);
    for (int i = 0; i < n; ++i) {
      // Mostly axis-parallel steps, long and short, some of length zero.
      switch (kind(random)) {
        case 0: case 1: at.X += step(random); break;
        case 2: case 3: at.Y += step(random); break;
        // If one of the two steps is zero, this edge is axis-parallel after all and may be short.
        default: at.X += step(random); at.Y += step(random); break;
      }
      v.push_back(at);
    }
    SCOPED_TRACE(Text(v));
    const Vertices expected = Reference(v, 2.5);
    const Path p = stairs::Remove_Path_Stairs(Polygon(v), 2.5);
    if (expected.empty()) {
      // Impossible: every short edge leaves a vertex.
      ADD_FAILURE() << "reference is empty";
      continue;
    }
    Expect_Vertices(Vertices_Of(p), expected);
    // Collapses foretells the area of what the pass leaves.
    const bool collapsed = std::fabs(Area(v)) >= 1.0 && std::fabs(Area(expected)) < 0.25;
    // A fresh polygon is built because the pass above has already rewritten the segments of the
    // first one.
    EXPECT_EQ(stairs::Collapses(Polygon(v), 2.5), collapsed);
    // The ASSERT in Expect_Vertices does not end this loop, so it stops here at the first bad
    // polygon, whose vertices the trace prints.
    if (testing::Test::HasFailure()) break;
  }
}

TEST(Stairs, Long_Paths_Follow_The_Rule) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> step(-3, 3);
  Vertices v;
  Vector at{0, 0};
  for (int i = 0; i < 70000; ++i) {
    // Moving X and Y in turn makes every stored step axis-parallel, of length 0 to 3, where only 3
    // is long; the closing edge alone may slant.
    if (i % 2 == 0) at.X += step(random); else at.Y += step(random);
    v.push_back(at);
  }
  EXPECT_FALSE(stairs::Collapses(Polygon(v), 2.5));
  Expect_Vertices(Vertices_Of(stairs::Remove_Path_Stairs(Polygon(v), 2.5)), Reference(v, 2.5));
  // A bar two pixels thick with 70000 vertices on its long sides, three
  // pixels apart: only its ends are short.
  Vertices bar;
  // Out along y = 0 and back along y = 2. The end edges of length 2 shrink to (105000, 1) and (0,
  // 1), but the vertices between stay on their sides, so the area only falls from 210000 to
  // 209994. The bar of four vertices below has nothing between its ends and collapses to a line.
  for (int i = 0; i <= 35000; ++i) bar.push_back({3.0 * i, 0});
  for (int i = 35000; i >= 0; --i) bar.push_back({3.0 * i, 2});
  EXPECT_FALSE(stairs::Collapses(Polygon(bar), 2.5));
  Expect_Vertices(Vertices_Of(stairs::Remove_Path_Stairs(Polygon(bar), 2.5)), Reference(bar, 2.5));
}

TEST(Stairs, Collapses_When_Stair_Removal_Would_Flatten_A_Path) {
  for (const Stairs_Case& c : stairs_cases) {
    SCOPED_TRACE(c.name);
    // Both limits matter: the 1 x 3 bar goes from area 3 to 0 and collapses, while the single
    // pixel goes from 1 to 0.5 and does not.
    const bool collapsed = std::fabs(Area(c.input)) >= 1.0 && std::fabs(Area(c.expected)) < 0.25;
    EXPECT_EQ(stairs::Collapses(Polygon(c.input), c.tolerance), collapsed);
  }
  struct Case {
    const char* name;
    Vertices input;
    bool collapses;
  } const cases[] = {
      {"a bar two pixels thick", {{0, 0}, {0, 2}, {50, 2}, {50, 0}}, true},
      {"a bar one pixel thick", {{0, 0}, {0, 1}, {50, 1}, {50, 0}}, true},
      {"a bar three pixels thick", {{0, 0}, {0, 3}, {50, 3}, {50, 0}}, false},
      {"a hole two pixels high", {{0, 0}, {50, 0}, {50, 2}, {0, 2}}, true},
      {"a single pixel: its diamond has half its area", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
      {"a stem on a block stays, thinned", {{0, 0}, {0, 20}, {1, 20}, {1, 4}, {6, 4}, {6, 0}}, false},
      {"less than a pixel to begin with", {{0, 0}, {0, 1}, {0.5, 1}, {0.5, 0}}, false},
      {"no vertices", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stairs::Collapses(c.input.empty() ? nullptr : Polygon(c.input), 2.5), c.collapses)
        << c.name;
  }
}

// The extent in each direction counts, not the number of vertices or the way round: the L has six
// vertices but spans 2 by 2, and the pinhole runs opposite to the pixel. A single side of 3
// exceeds 2.5 and is enough to fail.
TEST(Stairs, Dots_Are_Paths_Within_The_Tolerance_Both_Ways) {
  struct Case {
    const char* name;
    Vertices input;
    bool dot;
  } const cases[] = {
      {"a pixel", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
      {"two pixels", {{5, 5}, {5, 7}, {6, 7}, {6, 5}}, true},
      {"a 2 x 2 square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true},
      {"a pinhole", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, true},
      {"three pixels in an L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, true},
      {"a bar three long", {{0, 0}, {0, 3}, {1, 3}, {1, 0}}, false},
      {"a 2 x 3 block", {{0, 0}, {0, 2}, {3, 2}, {3, 0}}, false},
      {"no vertices", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stairs::Is_Dot(c.input.empty() ? nullptr : Polygon(c.input), 2.5), c.dot) << c.name;
  }
}

TEST(Stairs, Moved_Vertices_Keep_Their_Segments_And_Are_Measured_Again) {
  // Stair removal moves the straight segments in place; a chord measured
  // before the move is measured again after it.
  const Path p = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  std::vector<lines::Segment> before;
  for (auto n = lists::First_Node(p); !lists::Is_Null(n); lists::Advance(n)) {
    before.push_back(lists::Element_Of(n));
    // Called for its effect on the segment, not for its result: measured from the origin, three of
    // the four chords are longer than zero, so a stale length would show below.
    lists::Element_Of(n)->Length({0, 0});
  }
  // The returned path can be ignored here because all four edges have length 1: every node stays
  // and only its end point moves.
  stairs::Remove_Path_Stairs(p, 2.5);
  std::vector<lines::Segment> after;
  for (auto n = lists::First_Node(p); !lists::Is_Null(n); lists::Advance(n)) {
    after.push_back(lists::Element_Of(n));
    // Zero marks a chord that has yet to be measured again.
    EXPECT_EQ(lists::Element_Of(n)->Chord_Length, 0.0);
  }
  // Compares the segments themselves, in order, so replacing one by a new segment at the right
  // point would still fail.
  EXPECT_EQ(after, before);
}

}  // namespace
