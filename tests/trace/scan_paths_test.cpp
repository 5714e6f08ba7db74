// A grayscale scan's cleaning: the preset's values at three staff heights,
// and which paths are specks, dust or hairs.
#include "trace/scan_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outline/straights.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

using vectors::Vector;

// A closed path through POINTS.
glyphs::Path Path_Of(const std::vector<Vector>& points) {
  glyphs::Path path = nullptr;
  for (const Vector p : points) path = lists::Append(path, straights::New_Straight(p));
  return path;
}

// A rectangle of W by H pixels, with the ink on the right of its way round
// (clockwise, y upwards) or, as a hole, the other way.
glyphs::Path Rectangle(double w, double h, bool ink = true) {
  std::vector<Vector> points;
  const int nx = static_cast<int>(std::ceil(w)), ny = static_cast<int>(std::ceil(h));
  // A vertex at each unit along the sides, as the sweep makes them.
  for (int i = 0; i < nx; ++i) points.push_back({w * i / nx, h});
  for (int i = 0; i < ny; ++i) points.push_back({w, h - h * i / ny});
  for (int i = 0; i < nx; ++i) points.push_back({w - w * i / nx, 0});
  for (int i = 0; i < ny; ++i) points.push_back({0, h * i / ny});
  if (!ink) points = std::vector<Vector>(points.rbegin(), points.rend());
  return Path_Of(points);
}

TEST(Scan_Paths, The_Preset_At_Three_Heights) {
  const struct {
    double staff;
    std::int64_t specks;
    double dust, hair_area, hair_width, radius;
  } cases[] = {
      {83.0, 2, 83.0 * 83.0 / 1600.0, 83.0 * 83.0 / 200.0, 1.5, 1.0},
      {166.0, 4, 166.0 * 166.0 / 1600.0, 166.0 * 166.0 / 200.0, 1.5, 166.0 / 150.0},
      // 2 + 22.5 rounded: 25.
      {-600.0, 25, 225.0, 1800.0, 4.0, 4.0},
  };
  for (const auto& c : cases) {
    const scan_paths::Cleaning p = scan_paths::Gray_Preset(c.staff);
    EXPECT_EQ(p.Specks, c.specks) << c.staff;
    EXPECT_DOUBLE_EQ(p.Dust, c.dust) << c.staff;
    EXPECT_DOUBLE_EQ(p.Hair_Area, c.hair_area) << c.staff;
    EXPECT_DOUBLE_EQ(p.Hair_Width, c.hair_width) << c.staff;
    EXPECT_DOUBLE_EQ(p.Smoothing.Radius, c.radius) << c.staff;
    EXPECT_DOUBLE_EQ(p.Smoothing.Corner_Degrees, 70.0) << c.staff;
  }
}

TEST(Scan_Paths, Specks_Dust_And_Hairs) {
  // At a staff height of 166: specks of 4, dust of 17.2, hairs of 137.8 and
  // a pixel and a half wide.
  const scan_paths::Cleaning c = scan_paths::Gray_Preset(166.0);
  const struct {
    const char* what;
    double w, h;
    bool ink;
    bool speck;
  } cases[] = {
      {"a hole of 2 by 2", 2, 2, false, true},
      {"a hole of 2 by 2.5", 2, 2.5, false, false},
      {"dust of 4 by 4", 4, 4, true, true},
      {"dust of 4 by 4.5", 4, 4.5, true, false},
      {"a hair of 90 by 1.4", 90, 1.4, true, true},
      {"a thin stroke of 90 by 1.6", 90, 1.6, true, false},
      {"a hair too long, 100 by 1.4", 100, 1.4, true, false},
      {"a thin white gap of 90 by 1.4", 90, 1.4, false, false},
      // A staccato: some 21 pixels across at this height.
      {"a dot", 21, 21, true, false},
  };
  for (const auto& k : cases) {
    const glyphs::Path path = Rectangle(k.w, k.h, k.ink);
    EXPECT_EQ(scan_paths::Is_Speck(path, c), k.speck) << k.what;
    glyphs::Release_Path(path);
  }
}

}  // namespace

namespace {

// A bitmap's --scan: specks of 2 + height^2 / 16000 rounded, a smoothing over
// a sixtieth of the height, as the README and the man page say.
TEST(Scan_Paths, The_Bitmap_Preset_At_Three_Heights) {
  const struct {
    double staff;
    std::int64_t specks;
    double radius;
  } cases[] = {{100.0, 3, 100.0 / 60.0}, {400.0, 12, 400.0 / 60.0}, {-800.0, 42, 800.0 / 60.0}};
  for (const auto& c : cases) {
    const trace_pipeline::Parameters p = trace_pipeline::Scan_Preset(c.staff);
    EXPECT_EQ(p.Specks, c.specks) << c.staff;
    EXPECT_DOUBLE_EQ(p.Smoothing.Radius, c.radius) << c.staff;
  }
}

}  // namespace
