// Straight and cubic segments: the chord cache, points, EPS text and the
// cubic through four points.
#include <gtest/gtest.h>

#include <string>

#include "outline/cubics.hpp"
#include "outline/lines.hpp"
#include "outline/straights.hpp"

namespace {

using lines::Segment;
using vectors::Vector;

constexpr double Tight = 1e-12;

void Expect_Near(Vector actual, Vector expected, double tolerance = Tight) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

void Expect_Exact(Vector actual, Vector expected) {
  EXPECT_EQ(actual.X, expected.X);
  EXPECT_EQ(actual.Y, expected.Y);
}

TEST(Segments, Chord_Length_Is_Measured_Once_Then_Scaled_But_Not_Translated) {
  const Segment kinds[] = {
      straights::New_Straight({3, 4}),
      cubics::New_Cubic({3, 4}, {10, -7}, {-20, 30}),  // the chord, not the arc
  };
  for (Segment s : kinds) {
    SCOPED_TRACE(s->Is_Cubic() ? "cubic" : "straight");
    EXPECT_EQ(s->Chord_Length, 0.0);
    EXPECT_EQ(s->Length({0, 0}), 5.0);
    EXPECT_EQ(s->Chord_Length, 5.0);
    EXPECT_EQ(s->Length({100, 100}), 5.0);  // cached, whatever From
    s->Scale(2.0);
    EXPECT_EQ(s->Length({0, 0}), 10.0);
    s->Translate({-7, 9});
    EXPECT_EQ(s->Length({0, 0}), 10.0);
  }
}

TEST(Segments, Zero_Chord_Is_Measured_Again) {
  Segment s = straights::New_Straight({1, 1});
  EXPECT_EQ(s->Length({1, 1}), 0.0);
  EXPECT_EQ(s->Length({4, 5}), 5.0);
  EXPECT_EQ(s->Length({1, 1}), 5.0);
}

TEST(Segments, Scale_And_Translate_Move_Every_Point) {
  auto* c = static_cast<cubics::Cubic_Record*>(cubics::New_Cubic({5, 6}, {1, 2}, {3, 4}));
  c->Scale(-0.5);
  Expect_Exact(c->End_Point, {-2.5, -3});
  Expect_Exact(c->Control_1, {-0.5, -1});
  Expect_Exact(c->Control_2, {-1.5, -2});
  c->Translate({1, -1});
  Expect_Exact(c->End_Point, {-1.5, -4});
  Expect_Exact(c->Control_1, {0.5, -2});
  Expect_Exact(c->Control_2, {-0.5, -3});

  Segment s = straights::New_Straight({5, 6});
  s->Scale(3);
  s->Translate({0.25, -6});
  Expect_Exact(s->End_Point, {15.25, 12});
}

TEST(Segments, Point_Of_A_Straight_Interpolates_Without_Limit) {
  const Segment s = straights::New_Straight({4, 8});
  const Vector from{1, 2};
  const struct {
    double t;
    Vector expected;
  } cases[] = {{0, {1, 2}}, {0.5, {2.5, 5}}, {1, {4, 8}}, {2, {7, 14}}, {-1, {-2, -4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    Expect_Exact(s->Point(from, c.t), c.expected);
  }
}

TEST(Segments, Point_Of_A_Cubic) {
  const Vector p0{0.1, -3.7};
  const Segment s = cubics::New_Cubic({9.3, 1.1}, {2.2, 5.5}, {7.7, -4.4});
  // The ends are met exactly: the other terms vanish.
  Expect_Exact(s->Point(p0, 0), p0);
  Expect_Exact(s->Point(p0, 1), {9.3, 1.1});
  // The middle: (P0 + 3 P1 + 3 P2 + P3) / 8.
  Expect_Near(s->Point(p0, 0.5), {(0.1 + 3 * 2.2 + 3 * 7.7 + 9.3) / 8, (-3.7 + 3 * 5.5 - 3 * 4.4 + 1.1) / 8});
  // A cubic whose control points lie evenly on a line runs along it evenly.
  const Segment even = cubics::New_Cubic({3, 6}, {1, 2}, {2, 4});
  Expect_Near(even->Point({0, 0}, 0.25), {0.75, 1.5});
}

TEST(Segments, EPS_Text) {
  const struct {
    Segment s;
    const char* text;
  } cases[] = {
      {straights::New_Straight({1, 2}), "1 2 lineto"},
      {straights::New_Straight({0.5, -0.25}), ".5 -.24999 lineto"},
      {straights::New_Straight({2.0, -10}), "2 -10 lineto"},
      {cubics::New_Cubic({5, 6}, {1, 2}, {3, 4}), "1 2 3 4 5 6 curveto"},
      {cubics::New_Cubic({-1, 0.5}, {128.875, 0}, {0, -3}), "128.8750 0 0 -3 -1 .5 curveto"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.s->EPS_Text(), c.text);
}

// Cubic_Through must pass through its four points at 0, 1/3, 2/3 and 1.
TEST(Segments, Cubic_Through_Known_Fits) {
  const struct {
    const char* name;
    Vector p0, q1, q2, p3;
    Vector control_1, control_2;
  } cases[] = {
      // The samples of (0,0)-(1,0)-(2,0) at a third and two thirds.
      {"collinear", {0, 0}, {2.0 / 3, 0}, {4.0 / 3, 0}, {2, 0}, {2.0 / 3, 0}, {4.0 / 3, 0}},
      // The samples of the right angle (0,0)-(1,0)-(1,1).
      {"right angle", {0, 0}, {2.0 / 3, 0}, {1, 1.0 / 3}, {1, 1}, {5.0 / 6, -1.0 / 6}, {7.0 / 6, 1.0 / 6}},
      // The samples of the cubic (0,0) (1,2) (3,3) (4,0) at a third and two thirds.
      {"a cubic is its own fit", {0, 0}, {34.0 / 27, 42.0 / 27}, {74.0 / 27, 48.0 / 27}, {4, 0}, {1, 2}, {3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Segment s = cubics::Cubic_Through(c.p0, c.q1, c.q2, c.p3);
    ASSERT_TRUE(s->Is_Cubic());
    const auto* k = static_cast<const cubics::Cubic_Record*>(s);
    EXPECT_EQ(k->Chord_Length, 0.0);
    Expect_Near(k->Control_1, c.control_1);
    Expect_Near(k->Control_2, c.control_2);
    Expect_Near(k->End_Point, c.p3);
    Expect_Near(s->Point(c.p0, 1.0 / 3), c.q1);
    Expect_Near(s->Point(c.p0, 2.0 / 3), c.q2);
  }
}

TEST(Segments, Cubic_Through_Points_Agrees_With_The_Segment) {
  const Vector p0{1.5, -2}, q1{3.25, 0.125}, q2{-1, 7}, p3{0.3, 0.7};
  const cubics::Cubic_Points k = cubics::Cubic_Through_Points(p0, q1, q2, p3);
  const auto* s = static_cast<const cubics::Cubic_Record*>(cubics::Cubic_Through(p0, q1, q2, p3));
  Expect_Exact(s->End_Point, k.End_Point);
  Expect_Exact(s->Control_1, k.Control_1);
  Expect_Exact(s->Control_2, k.Control_2);
  // The end point is computed, not copied, yet agrees up to rounding.
  Expect_Near(k.End_Point, p3);
}

}  // namespace
