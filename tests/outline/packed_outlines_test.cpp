// The packed outline: built from a glyph and back, its signed area, scaled.
#include "outline/packed_outlines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "outline/cubics.hpp"
#include "outline/straights.hpp"

namespace {

using packed_outlines::Packed_Outline;
using vectors::Vector;

// A path of straights through POINTS, in that order.
void Add_Polygon(Packed_Outline& o, const std::vector<Vector>& points) {
  packed_outlines::Start_Path(o, points.back());
  for (const Vector v : points) packed_outlines::Add_Straight(o, v);
  packed_outlines::End_Path(o);
}

TEST(Packed_Outlines, Clockwise_Area) {
  Packed_Outline o;
  Add_Polygon(o, {{0, 10}, {10, 10}, {10, 0}, {0, 0}});  // clockwise, y up
  Add_Polygon(o, {{2, 2}, {4, 2}, {4, 4}, {2, 4}});      // counter-clockwise
  EXPECT_EQ(packed_outlines::Clockwise_Area(o, 0, 1), 100);
  EXPECT_EQ(packed_outlines::Clockwise_Area(o, 1, 2), -4);
  EXPECT_EQ(packed_outlines::Clockwise_Area(o, 0, 2), 96);
  // A circle of four cubics, clockwise: the cubics' own area, not their
  // chords' (a square of half of it).
  const double r = 10, k = 0.5522847498 * r;
  Packed_Outline circle;
  packed_outlines::Start_Path(circle, {0, r});
  packed_outlines::Add_Cubic(circle, {k, r}, {r, k}, {r, 0});
  packed_outlines::Add_Cubic(circle, {r, -k}, {k, -r}, {0, -r});
  packed_outlines::Add_Cubic(circle, {-k, -r}, {-r, -k}, {-r, 0});
  packed_outlines::Add_Cubic(circle, {-r, k}, {-k, r}, {0, r});
  packed_outlines::End_Path(circle);
  EXPECT_NEAR(packed_outlines::Clockwise_Area(circle, 0, 1), std::numbers::pi * r * r, 0.1);
}

TEST(Packed_Outlines, A_Glyph_And_Back) {
  glyphs::Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, -1, -2, 30, 40);
  glyphs::Path path = nullptr;
  path = lists::Append(path, straights::New_Straight({0, 10}));
  path = lists::Append(path, cubics::New_Cubic({20, 0}, {5, 20}, {15, 20}));
  path = lists::Append(path, straights::New_Straight({0, 0}));
  glyphs::Add_Path(g, path);
  glyphs::Add_Path(g, nullptr);  // a path without segments is left out
  Packed_Outline o = packed_outlines::From_Glyph(g);
  ASSERT_EQ(o.Paths.size(), 1u);
  ASSERT_EQ(o.Blocks.size(), 1u);
  EXPECT_EQ(o.Blocks[0].Path_End, 1u);
  // The start point is the last segment's end; the cubic's points follow
  // its start.
  EXPECT_EQ(o.Points.front(), (Vector{0, 0}));
  EXPECT_TRUE(packed_outlines::Is_Cubic(o.Segments[1]));
  EXPECT_EQ(o.Points[packed_outlines::First_Point(o.Segments[1]) - 1], (Vector{0, 10}));
  packed_outlines::Scale(o, 2);
  EXPECT_EQ(o.Frame.High, (Vector{60, 80}));
  const glyphs::Glyph back = packed_outlines::To_Glyph(o);
  const glyphs::Path p = lists::Element_Of(lists::First_Node(glyphs::Paths(back)));
  lists::Reset(p);
  ASSERT_TRUE(lists::Next(p));
  EXPECT_EQ(lists::Current_Element(p)->End_Point, (Vector{0, 20}));
  ASSERT_TRUE(lists::Next(p));
  const auto& cubic = static_cast<const cubics::Cubic_Record&>(*lists::Current_Element(p));
  EXPECT_EQ(cubic.Control_1, (Vector{10, 40}));
  EXPECT_EQ(cubic.Control_2, (Vector{30, 40}));
  EXPECT_EQ(cubic.End_Point, (Vector{40, 0}));
}

}  // namespace
