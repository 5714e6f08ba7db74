// Where a scan's edge crosses between two pixels.
#include "trace/edge_points.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Edge_Points, Points_Between_Pixel_Centres) {
  // Boundary 5 between a row above and a row below, 3 pixels wide, each row
  // its levels, then its thresholds.
  const std::vector<float> above = {1.0f, 0.75f, 0.0f, 0.5f, 0.5f, 0.5f};
  const std::vector<float> below = {0.0f, 0.25f, 1.5f, 0.5f, 0.5f, 0.5f};
  edge_points::Boundary b;
  b.Set(above.data(), below.data(), 3, 5);
  const struct {
    bool horizontal;
    int at;
    double x, y;
  } cases[] = {
      // Ink above, paper below: halfway from 1 to 0 is the pixel edge.
      {true, 0, 0.5, 5.0},
      // From 0.75 down to 0.25: still halfway.
      {true, 1, 1.5, 5.0},
      // Paper above, ink below darker than ink: taken as ink, so the
      // crossing is halfway too.
      {true, 2, 2.5, 5.0},
      // Along the row above: 1 to 0.75 never crosses a half, 0.75 to 0 a
      // third of the way from the ink.
      {false, 2, 1.5 + 1.0 / 3.0, 5.5},
      // The left and right of the picture are paper.
      {false, 0, -0.5 + 0.5, 5.5},
  };
  for (const auto& c : cases) {
    const vectors::Vector p = c.horizontal ? b.Horizontal(c.at) : b.Vertical(c.at);
    EXPECT_DOUBLE_EQ(p.X, c.x) << c.horizontal << " " << c.at;
    EXPECT_DOUBLE_EQ(p.Y, c.y) << c.horizontal << " " << c.at;
  }
  // Above the first row and below the last: paper.
  const std::vector<float> row = {0.625f, 0.0f, 0.5f, 0.5f};
  b.Set(nullptr, row.data(), 2, 7);
  EXPECT_DOUBLE_EQ(b.Horizontal(0).Y, 6.5 + 0.125 / 0.625);
  b.Set(row.data(), nullptr, 2, 0);
  EXPECT_DOUBLE_EQ(b.Vertical(1).X, 0.5 + 0.125 / 0.625);
  EXPECT_DOUBLE_EQ(b.Horizontal(0).Y, 0.5 - 0.125 / 0.625);
  // Thresholds crowded up around ink: the lower of a pair's is crossed
  // where it lies between the two levels, else the higher, else halfway.
  const std::vector<float> crowded = {0.9f, 0.6f, 0.55f, 0.58f, 0.5f, 0.7f, 0.5f, 0.56f};
  b.Set(crowded.data(), nullptr, 4, 2);
  EXPECT_NEAR(b.Vertical(1).X, 0.5 + (0.9 - 0.7) / (0.9 - 0.6), 1e-6);
  // Ink of 0.55 beside paper of 0.6, each by its own threshold: halfway.
  EXPECT_DOUBLE_EQ(b.Vertical(2).X, 2.0);
}

}  // namespace
