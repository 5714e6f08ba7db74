// Glyphs and their transforms: frame and segments move and scale together.
#include "outline/glyphs.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "outline/cubics.hpp"
#include "outline/straights.hpp"
#include "outline/transforms.hpp"

namespace {

using glyphs::Glyph;
using glyphs::Path;
using lines::Segment;
using vectors::Vector;

// Compares with plain equality, not a tolerance. The tests use coordinates and factors that binary
// floating point holds exactly, such as 0.5 and 6.5, so a rounding error in a transform shows up
// as a failure.
void Expect_Exact(Vector actual, Vector expected) {
  EXPECT_EQ(actual.X, expected.X);
  EXPECT_EQ(actual.Y, expected.Y);
}

void Expect_Frame(Glyph g, Vector low, Vector high) {
  Expect_Exact(glyphs::Frame(g).Low, low);
  Expect_Exact(glyphs::Frame(g).High, high);
}

// A glyph with frame (0, 0)-(10, 20): a square path of straights with
// measured chords, and a path with a cubic.
struct Sample {
  Glyph g = glyphs::New_Glyph();
  std::vector<Segment> square;
  cubics::Cubic_Record* cubic = nullptr;
  // Both paths start as null because Append creates the list on its first call and returns the
  // handle to keep.
  Path square_path = nullptr;
  Path curve_path = nullptr;

  // The chords of the square are measured here, before a test transforms the glyph, so that each
  // transform meets cached lengths it has to keep right.
  Sample() {
    glyphs::Set_Frame(g, 0, 0, 10, 20);
    for (Vector v : {Vector{2, 0}, Vector{2, 2}, Vector{0, 2}, Vector{0, 0}}) {
      square.push_back(straights::New_Straight(v));
      square_path = lists::Append(square_path, square.back());
    }
    // A segment stores its end point but not its start, so the walk carries the previous end
    // along. The square closes at (0, 0), which is therefore also where its first segment starts.
    Vector from{0, 0};
    for (Segment s : square) {
      EXPECT_EQ(s->Length(from), 2.0);
      from = s->End_Point;
    }
    // The end point comes first, then the two control points. The typed pointer is kept so that
    // tests can read the controls, and the chord is left unmeasured on purpose.
    cubic = static_cast<cubics::Cubic_Record*>(cubics::New_Cubic({4, 4}, {6, 4}, {6, 6}));
    curve_path = lists::Append(curve_path, straights::New_Straight({6, 8}));
    curve_path = lists::Append(curve_path, static_cast<Segment>(cubic));
    glyphs::Add_Path(g, square_path);
    glyphs::Add_Path(g, curve_path);
  }
};

TEST(Glyphs, New_Glyph_Is_Empty) {
  const Glyph g = glyphs::New_Glyph();
  EXPECT_EQ(lists::Length(glyphs::Paths(g)), 0);
  Expect_Frame(g, {0, 0}, {0, 0});
  EXPECT_EQ(glyphs::Height(g), 0.0);
}

// Paths stay in the order they were added, and the glyph holds the very handles it was given. That
// is why the other tests can transform the glyph and then look at the segments through the sample.
TEST(Glyphs, Set_Frame_And_Add_Path) {
  Sample s;
  Expect_Frame(s.g, {0, 0}, {10, 20});
  EXPECT_EQ(glyphs::Height(s.g), 20.0);
  ASSERT_EQ(lists::Length(glyphs::Paths(s.g)), 2);
  EXPECT_EQ(lists::Element_Of(lists::First_Node(glyphs::Paths(s.g))), s.square_path);
  EXPECT_EQ(lists::Last_Element(glyphs::Paths(s.g)), s.curve_path);
}

TEST(Glyphs, Translate_Moves_Frame_And_Every_Point) {
  Sample s;
  transforms::Translate(s.g, {-3, 5});
  Expect_Frame(s.g, {-3, 5}, {7, 25});
  Expect_Exact(s.square[0]->End_Point, {-1, 5});
  Expect_Exact(s.square[3]->End_Point, {-3, 5});
  Expect_Exact(lists::Element_Of(lists::First_Node(s.curve_path))->End_Point, {3, 13});
  Expect_Exact(s.cubic->End_Point, {1, 9});
  Expect_Exact(s.cubic->Control_1, {3, 9});
  Expect_Exact(s.cubic->Control_2, {3, 11});
  // Both ends of a chord move by the same offset, so the cached length of 2 must survive.
  for (Segment seg : s.square) EXPECT_EQ(seg->Chord_Length, 2.0);
  // The walks leave every cursor past the end.
  EXPECT_TRUE(lists::No_Current(glyphs::Paths(s.g)));
  EXPECT_TRUE(lists::No_Current(s.square_path));
  EXPECT_TRUE(lists::No_Current(s.curve_path));
}

// Scaling is about the origin: the corner (10, 20) becomes (5, 10), and a cached chord of 2
// becomes 1 without being measured again.
TEST(Glyphs, Scale_Scales_Frame_Points_And_Cached_Chords) {
  Sample s;
  transforms::Scale(s.g, 0.5);
  Expect_Frame(s.g, {0, 0}, {5, 10});
  EXPECT_EQ(glyphs::Height(s.g), 10.0);
  Expect_Exact(s.square[1]->End_Point, {1, 1});
  Expect_Exact(s.cubic->End_Point, {2, 2});
  Expect_Exact(s.cubic->Control_1, {3, 2});
  Expect_Exact(s.cubic->Control_2, {3, 3});
  for (Segment seg : s.square) EXPECT_EQ(seg->Chord_Length, 1.0);
  EXPECT_EQ(s.cubic->Chord_Length, 0.0);  // never measured
  EXPECT_TRUE(lists::No_Current(s.square_path));
}

// The translation gives the frame (1, 2)-(11, 22), and the factor -2 turns it into (-2, -4)-(-22,
// -44). The corners are not swapped, so the height is -44 + 4 = -40.
TEST(Glyphs, Negative_Scale_Leaves_The_Frame_Unnormalised) {
  Sample s;
  transforms::Translate(s.g, {1, 2});
  transforms::Scale(s.g, -2);
  Expect_Frame(s.g, {-2, -4}, {-22, -44});
  EXPECT_EQ(glyphs::Height(s.g), -40.0);
  Expect_Exact(s.square[0]->End_Point, {-6, -4});
  // The cached chord is still the chord measured afresh: never negative.
  const Segment last = s.square.back();
  // The path is closed, so the first segment starts at the last one's end, now (-2, -4). From
  // there to (-6, -4) is 4, which is the old chord 2 times the size of the factor.
  const real_numbers::Real fresh = vectors::Length(s.square[0]->End_Point - last->End_Point);
  EXPECT_EQ(fresh, 4.0);
  EXPECT_EQ(s.square[0]->Chord_Length, fresh);
}

// The order matters: scaling first takes the low corner (1, 2) to (3, 6) and then to (2, 6.5),
// while translating first would end at (0, 7.5). Both transforms must also accept a null list of
// paths.
TEST(Glyphs, Transforms_Of_A_Glyph_Without_Paths_Change_Only_The_Frame) {
  const Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, 1, 2, 3, 4);
  transforms::Scale(g, 3);
  transforms::Translate(g, {-1, 0.5});
  Expect_Frame(g, {2, 6.5}, {8, 12.5});
  EXPECT_EQ(glyphs::Paths(g), nullptr);
}

}  // namespace
