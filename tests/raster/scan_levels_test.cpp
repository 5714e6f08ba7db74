// A scan's paper and ink found locally: the block sizes, a small case whose
// levels are written down, and paper and ink evened out under a gradient of
// light, for every way of handing the rows in.
#include "raster/scan_levels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every row of a WIDTH x HEIGHT picture of LEVEL (column, row) through a
// leveller of BLOCK, each row taken only when the leveller needs it.
template <typename Level>
std::vector<std::vector<float>> Levels(int width, int height, int maxval, int block, Level level) {
  scan_levels::Leveller leveller(width, height, maxval, block);
  std::vector<std::vector<float>> out;
  int taken = 0;
  std::vector<std::uint16_t> row;
  for (int y = 0; y < height; ++y) {
    while (leveller.Needs_Row()) {
      row.resize(static_cast<std::size_t>(width));
      for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = level(x, taken);
      leveller.Take_Row(row);
      taken += 1;
    }
    out.push_back(leveller.Next_Row());
  }
  EXPECT_EQ(taken, height);
  return out;
}

TEST(Scan_Levels, Blocks_Are_A_Quarter_Of_The_Staff) {
  const struct {
    double staff;
    int block;
  } cases[] = {{0.0, 4}, {10.0, 4}, {-83.0, 21}, {83.0, 21}, {166.0, 42}, {600.0, 150}, {1e300, 65536}};
  for (const auto& c : cases) EXPECT_EQ(scan_levels::Block_Size(c.staff), c.block) << c.staff;
}

TEST(Scan_Levels, A_Small_Scan_Gives_Its_Levels) {
  // Paper of 200 and ink of 40 in blocks of 4: a bar across the middle
  // rows, lighter paper to the right.
  const auto levels = Levels(8, 8, 255, 4, [](int x, int y) {
    return static_cast<std::uint16_t>(y == 3 || y == 4 ? 40 : 200 + 5 * x);
  });
  std::string text;
  char number[16];
  for (const std::vector<float>& row : levels) {
    for (const float v : row) {
      std::snprintf(number, sizeof number, "%.3f ", v);
      text += number;
    }
    text += "\n";
  }
  EXPECT_EQ(text,
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n"
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n"
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n"
            "1.000 1.000 1.000 1.000 1.000 1.000 1.000 1.000 \n"
            "1.000 1.000 1.000 1.000 1.000 1.000 1.000 1.000 \n"
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n"
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n"
            "0.059 0.029 0.014 0.014 0.014 0.013 0.000 -0.026 \n");
}

TEST(Scan_Levels, Light_And_Shade_Are_Evened_Out) {
  // Bars of ink on paper lit from 250 at the left to 90 at the right, the
  // ink three tenths of the paper: paper comes out near 0 and ink near 1
  // across the whole picture (beyond the last blocks' centres the light
  // changes on unseen).
  const auto paper = [](int x) { return 250.0 - 160.0 * x / 400.0; };
  const auto ink = [](int x, int y) { return (x / 20) % 2 == 1 && y % 60 >= 10 && y % 60 < 50; };
  const auto levels = Levels(400, 130, 255, 25, [&](int x, int y) {
    return static_cast<std::uint16_t>(std::lround(paper(x) * (ink(x, y) ? 0.3 : 1.0)));
  });
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 400; ++x) {
      const float v = levels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (ink(x, y)) {
        EXPECT_NEAR(v, 1.0, 0.15) << x << " " << y;
      } else {
        EXPECT_NEAR(v, 0.0, 0.15) << x << " " << y;
      }
    }
  }
}

}  // namespace
