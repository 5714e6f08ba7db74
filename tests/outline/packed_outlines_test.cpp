// The packed outline: built from a glyph and back, scaled.
#include "outline/packed_outlines.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "outline/cubics.hpp"
#include "outline/straights.hpp"

namespace {

using packed_outlines::Packed_Outline;
using vectors::Vector;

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
