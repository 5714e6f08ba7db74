// The rasterizer: sizing from the frame, exact coverage along sub-rows, the
// crossing rules at vertices, cut and failing outlines, curves, the cache.
#include "render/render_glyphs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "outline/packed_outlines.hpp"
#include "outline/straights.hpp"
#include "render/heaps.hpp"

namespace {

using glyphs::Glyph;
using vectors::Vector;

// Each path is the list of its straight segments' end points.
Glyph Polygon_Glyph(Vector low, Vector high, const std::vector<std::vector<Vector>>& paths) {
  Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, low.X, low.Y, high.X, high.Y);
  for (const auto& points : paths) {
    glyphs::Path path = nullptr;
    for (Vector v : points) path = lists::Append(path, straights::New_Straight(v));
    glyphs::Add_Path(g, path);
  }
  return g;
}

// Pixels top row first, as a picture is seen.
std::vector<std::vector<int>> Picture(const glyph_images::Glyph_Image_Record& image) {
  std::vector<std::vector<int>> rows;
  for (int r = image.Height; r >= 1; --r) {
    rows.emplace_back();
    for (int k = 1; k <= image.Width; ++k) rows.back().push_back(image.Pixel(r, k));
  }
  return rows;
}

// The default split with a working budget of BYTES.
render_glyphs::Work_Split Budget(std::int64_t bytes) {
  render_glyphs::Work_Split split;
  split.Working_Budget = bytes;
  return split;
}

const std::int64_t Default_Budget = render_glyphs::Work_Split{}.Working_Budget;

const std::vector<Vector> Unit_Square_Clockwise = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

TEST(Render_Glyphs, Coverage) {
  struct Case {
    const char* name;
    Vector low, high;
    std::vector<std::vector<Vector>> paths;
    double staff_height, factor;
    std::vector<std::vector<int>> picture;
  };
  const Case cases[] = {
      {"unit square clockwise", {0, 0}, {1, 1}, {Unit_Square_Clockwise}, 4, 1,
       {{191, 191}, {191, 191}}},
      {"unit square counter-clockwise", {0, 0}, {1, 1}, {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}}, 4, 1,
       {{255, 255}, {255, 255}}},
      {"counter-clockwise hole in a clockwise square", {-0.5, -0.5}, {1.5, 0.5},
       {{{-0.5, 0.5}, {1.5, 0.5}, {1.5, -0.5}, {-0.5, -0.5}},
        {{0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}}},
       4, 1, {{255, 0}}},
      {"twice as wide", {0, 0}, {1, 1}, {Unit_Square_Clockwise}, 4, 2,
       {{191, 127, 191}, {191, 127, 191}}},
      // Black from X = 0.5 to 1.0 on every sub-row: 127.5 goes up to 128.
      {"half-covered pixel", {-0.5, -0.5}, {1.5, 1.5},
       {{{-0.5, 1.5}, {0, 1.5}, {0, -0.5}, {-0.5, -0.5}}}, 4, 1, {{128, 255}, {128, 255}}},
      // Apex on sub-row 5: an upward and a downward crossing at X = 1.5.
      {"peak vertex on a sub-row", {0, 0}, {1, 1}, {{{0.5, 0.625}, {1, 0}, {0, 0}}}, 4, 1,
       {{255, 255}, {216, 216}}},
      // Bottom vertex on sub-row 4: neither edge crosses it.
      {"valley vertex on a sub-row", {0, 0}, {1, 1}, {{{1, 1}, {0.5, 0.375}, {0, 1}}}, 4, 1,
       {{216, 216}, {255, 255}}},
      {"overlapping squares as black as the rest", {-0.5, -0.5}, {2.5, 0.5},
       {{{-0.5, 0.5}, {1.5, 0.5}, {1.5, -0.5}, {-0.5, -0.5}},
        {{0.5, 0.5}, {2.5, 0.5}, {2.5, -0.5}, {0.5, -0.5}}},
       4, 1, {{0, 0, 0}}},
      {"outline right of the frame is cut", {0, 0}, {1, 1}, {{{0, 1}, {3, 1}, {3, 0}, {0, 0}}},
       4, 1, {{191, 127}, {191, 127}}},
      {"no paths: white, sized by the frame", {0, 0}, {3, 2}, {}, 4, 1,
       {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}},
      {"a path without segments is skipped", {0, 0}, {1, 1}, {{}, Unit_Square_Clockwise}, 4, 1,
       {{191, 191}, {191, 191}}},
      {"staff height 0: one white pixel", {-5, -5}, {7, 9}, {Unit_Square_Clockwise}, 0, 1,
       {{255}}},
      {"negative staff height and a point frame", {0, 0}, {0, 0}, {}, -4, 1, {{255}}},
      // The origin's pixel lies left of and below the picture.
      {"frame far from the origin", {10, 10}, {11, 11},
       {{{10, 11}, {11, 11}, {11, 10}, {10, 10}}}, 4, 1, {{191, 191}, {191, 191}}},
  };
  for (const Case& c : cases) {
    const Glyph g = Polygon_Glyph(c.low, c.high, c.paths);
    const auto image = render_glyphs::Render(g, c.staff_height, c.factor, 4);
    EXPECT_EQ(Picture(*image), c.picture) << c.name;
    EXPECT_EQ(image->Staff_Height, c.staff_height);
    EXPECT_EQ(image->Horizontal_Factor, c.factor);
    EXPECT_EQ(image->Oversampling, 4);
  }
}

// The unit square's edges cross the sub-rows S = A y + A - (A - 1) / 2 with
// 0 < y <= 1.
TEST(Render_Glyphs, Sub_Rows_Per_Pixel_Row) {
  struct Case {
    int oversampling;
    std::vector<std::vector<int>> picture;
  };
  const Case cases[] = {
      {1, {{128, 128}, {255, 255}}},
      {2, {{191, 191}, {191, 191}}},
      {3, {{170, 170}, {212, 212}}},
      {4, {{191, 191}, {191, 191}}},
  };
  const Glyph g = Polygon_Glyph({0, 0}, {1, 1}, {Unit_Square_Clockwise});
  for (const Case& c : cases) {
    const auto image = render_glyphs::Render(g, 4, 1, c.oversampling);
    EXPECT_EQ(Picture(*image), c.picture) << c.oversampling;
    EXPECT_EQ(image->Oversampling, c.oversampling);
  }
}

TEST(Render_Glyphs, Origin_Pixel) {
  const render_glyphs::Picture_Layout layout =
      render_glyphs::Layout(Polygon_Glyph({-2, -1}, {1, 1}, {}), 4, 1, 4);
  EXPECT_EQ(layout.Origin_Column, 3);
  EXPECT_EQ(layout.Origin_Row, 2);
  EXPECT_EQ(layout.Width, 4);
  EXPECT_EQ(layout.Height, 3);
}

// Frame edges off a pixel edge by a hair are on it: by the rounding of the
// products always, by the precision the frame was written in when given;
// and a frame of no width or height is a pixel wide or high.
TEST(Render_Glyphs, Frame_Edges_Near_Pixel_Edges) {
  struct Case {
    const char* name;
    vectors::Box frame;
    double tolerance;  // in units
    int oversampling;
    int width, height;
  };
  const double hair = 1e-12, written = 3e-7;
  const Case cases[] = {
      {"on pixel edges", {{-0.5, -0.5}, {2.5, 1.5}}, 0, 4, 3, 2},
      {"a rounding off", {{-0.5 - hair, -0.5 - hair}, {2.5 + hair, 1.5 + hair}}, 0, 4, 3, 2},
      {"more than rounding off", {{-0.5 - written, -0.5}, {2.5 + written, 1.5}}, 0, 4, 5, 2},
      {"within what the frame was written to", {{-0.5 - written, -0.5}, {2.5 + written, 1.5}},
       1e-6, 4, 3, 2},
      {"beyond it", {{-0.5 - 2e-6, -0.5}, {2.5, 1.5}}, 1e-6, 4, 4, 2},
      {"no more than a quarter sub-row, at 4096 a row", {{-0.5, -0.5 - 1e-4}, {2.5, 1.5}}, 1, 4096, 3, 3},
      {"no height, on a pixel edge", {{0, 0.5}, {2, 0.5}}, 0, 4, 3, 1},
      {"no width, on a pixel edge", {{0.5, 0}, {0.5, 2}}, 0, 4, 1, 3},
  };
  for (const Case& c : cases) {
    const render_glyphs::Picture_Layout layout =
        render_glyphs::Layout(c.frame, 4, 1, c.oversampling, c.tolerance);
    EXPECT_EQ(layout.Width, c.width) << c.name;
    EXPECT_EQ(layout.Height, c.height) << c.name;
  }
}

TEST(Render_Glyphs, Failures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vector low, high;
    std::vector<std::vector<Vector>> paths;
    double staff_height;
    int oversampling;
    const char* message_start;
  };
  const Case cases[] = {
      {"above the frame", {0, 0}, {1, 1}, {{{0, 3}, {1, 3}, {1, 0}, {0, 0}}}, 4, 4,
       "outline reaches above"},
      {"below the frame", {0, 0}, {1, 1}, {{{0, 1}, {1, 1}, {1, -2}, {0, -2}}}, 4, 4,
       "outline reaches below"},
      {"left of the frame", {0, 0}, {1, 1}, {{{-3, 1}, {1, 1}, {1, 0}, {-3, 0}}}, 4, 4,
       "outline reaches left"},
      {"negative staff height, large frame", {0, 0}, {10, 10}, {}, -4, 4, "picture would be"},
      {"oversampling 0", {0, 0}, {1, 1}, {}, 4, 0, "oversampling 0 is outside"},
      {"oversampling 65537", {0, 0}, {1, 1}, {}, 4, 65537, "oversampling 65537 is outside"},
      {"frame of 3e9", {0, 0}, {3e9, 1}, {}, 4, 4,
       "picture too large: 3000000001 x 2 pixels (at most 2147483647 each way)"},
      {"frame of 1e300", {0, 0}, {1e300, 1}, {}, 4, 4, "picture too large"},
      {"not a number in the frame", {0, 0}, {nan, 1}, {}, 4, 4, "frame or scale"},
      {"not a number in the outline", {0, 0}, {1, 1}, {{{0, 1}, {nan, 1}, {1, 0}, {0, 0}}}, 4, 4,
       "outline coordinate"},
      {"not a number as a height", {0, 0}, {1, 1}, {{{nan, nan}, {1, 1}, {1, 0}}}, 4, 4,
       "outline coordinate"},
      // Whatever the bands, every crossing is placed before any row is swept.
      {"left of the frame at the bottom, above it at the top", {0, 0}, {1, 9},
       {{{-3, 1}, {1, 1}, {1, 0}, {-3, 0}}, {{0, 9}, {1, 12}, {1, 8}}}, 4, 4,
       "outline reaches above"},
      // 0 / 0 on sub-row 38 only, where the edge of slope 0 ends.
      {"left of the frame at the bottom, not a number at the top", {0, 0}, {1, 9},
       {{{-3, 1}, {1, 1}, {1, 0}, {-3, 0}}, {{1e308, 8.875}, {-1e308, 8.5}, {0, 8}}}, 4, 4,
       "outline coordinate"},
  };
  for (const Case& c : cases) {
    const Glyph g = Polygon_Glyph(c.low, c.high, c.paths);
    // A budget of 0 makes every sub-row a band of its own.
    for (const std::int64_t budget : {Default_Budget, std::int64_t{0}}) {
      try {
        render_glyphs::Render(g, c.staff_height, 1, c.oversampling, Budget(budget));
        ADD_FAILURE() << "no error: " << c.name;
      } catch (const errors::Range_Error& e) {
        EXPECT_EQ(e.Message().rfind(c.message_start, 0), 0u)
            << c.name << ", budget " << budget << ": " << e.Message();
      }
    }
  }
}

// Four cubics close to a circle of radius R about the origin, clockwise.
Glyph Circle_Glyph(double r) {
  const double k = 0.5522847498 * r;
  Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, -r, -r, r, r);
  glyphs::Path path = nullptr;
  path = lists::Append(path, cubics::New_Cubic({r, 0}, {k, r}, {r, k}));
  path = lists::Append(path, cubics::New_Cubic({0, -r}, {r, -k}, {k, -r}));
  path = lists::Append(path, cubics::New_Cubic({-r, 0}, {-k, -r}, {-r, -k}));
  path = lists::Append(path, cubics::New_Cubic({0, r}, {-r, k}, {-k, r}));
  glyphs::Add_Path(g, path);
  return g;
}

TEST(Render_Glyphs, Cubics_Are_Drawn_As_Curves) {
  const double r = 20;
  const auto image = render_glyphs::Render(Circle_Glyph(r), 4, 1, 4);
  ASSERT_EQ(image->Width, 41);
  ASSERT_EQ(image->Height, 41);
  double black = 0;
  for (std::uint8_t p : image->Pixels) black += (255 - p) / 255.0;
  const double area = std::numbers::pi * r * r;
  // Drawn as chords it would be a diamond of area 2 r^2, far off.
  EXPECT_NEAR(black, area, 0.005 * area);
  EXPECT_EQ(image->Pixel(21, 21), 0);
  EXPECT_EQ(image->Pixel(1, 1), 255);
}

// The same outlines with each cubic drawn as a polygon of many pieces,
// far closer to the curve than the rasterizer's own flattening.
Glyph Finely_Subdivided(Glyph g) {
  constexpr int pieces = 1024;
  Glyph fine = glyphs::New_Glyph();
  const vectors::Box frame = glyphs::Frame(g);
  glyphs::Set_Frame(fine, frame.Low.X, frame.Low.Y, frame.High.X, frame.High.Y);
  glyphs::Path_List paths = glyphs::Paths(g);
  for (auto node = lists::First_Node(paths); node != nullptr; node = lists::Next_Node(node)) {
    const glyphs::Path path = lists::Element_Of(node);
    glyphs::Path polygon = nullptr;
    Vector p = lists::Last_Element(path)->End_Point;
    for (auto s = lists::First_Node(path); s != nullptr; s = lists::Next_Node(s)) {
      const lines::Segment segment = lists::Element_Of(s);
      if (segment->Is_Cubic()) {
        for (int i = 1; i < pieces; ++i) {
          const Vector q = segment->Point(p, static_cast<double>(i) / pieces);
          polygon = lists::Append(polygon, straights::New_Straight(q));
        }
      }
      polygon = lists::Append(polygon, straights::New_Straight(segment->End_Point));
      p = segment->End_Point;
    }
    glyphs::Add_Path(fine, polygon);
  }
  return fine;
}

// The length of a polygon glyph's outline in pixels.
double Outline_Length(Glyph g, double sx, double sy) {
  double length = 0;
  glyphs::Path_List paths = glyphs::Paths(g);
  for (auto node = lists::First_Node(paths); node != nullptr; node = lists::Next_Node(node)) {
    const glyphs::Path path = lists::Element_Of(node);
    Vector p = lists::Last_Element(path)->End_Point;
    for (auto s = lists::First_Node(path); s != nullptr; s = lists::Next_Node(s)) {
      const Vector q = lists::Element_Of(s)->End_Point;
      length += std::hypot((q.X - p.X) * sx, (q.Y - p.Y) * sy);
      p = q;
    }
  }
  return length;
}

// One closed path of cubics, each given as end point, control 1, control 2.
Glyph Cubic_Glyph(Vector low, Vector high, const std::vector<std::vector<Vector>>& cubics) {
  Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, low.X, low.Y, high.X, high.Y);
  glyphs::Path path = nullptr;
  for (const auto& k : cubics) path = lists::Append(path, cubics::New_Cubic(k[0], k[1], k[2]));
  glyphs::Add_Path(g, path);
  return g;
}

// Cubics are drawn as polygons within 1/16 pixel of the curve, and the
// area between such a polygon and the curve is at most 2/3 of that times the
// curve's length. The gray levels, compared pixel by pixel with those of a
// far finer polygon, may differ by no more than that area in all.
TEST(Render_Glyphs, Curves_Agree_With_A_Fine_Polygon) {
  struct Case {
    const char* name;
    Glyph glyph;
    double staff_height, factor;
  };
  const Glyph wave = Cubic_Glyph({-3, -4}, {31, 16},
                                 {{{30, 2}, {10, 14}, {20, -10}},
                                  {{30, 0}, {30, 1}, {30, 0}},
                                  {{0, 0}, {20, 0}, {10, 0}},
                                  {{0, 6}, {-2, 2}, {-2, 4}}});
  const Case cases[] = {
      {"circle of radius 2", Circle_Glyph(2), 4, 1},
      {"circle of radius 5", Circle_Glyph(5), 4, 1},
      {"circle of radius 20", Circle_Glyph(20), 4, 1},
      {"circle of radius 80", Circle_Glyph(80), 4, 1},
      {"circle of radius 300", Circle_Glyph(300), 4, 1},
      {"circle of radius 10 at twice the scale", Circle_Glyph(10), 8, 1},
      {"circle of radius 10 three times as wide", Circle_Glyph(10), 4, 3},
      {"wave with tight turns and flat stretches", wave, 4, 1},
  };
  for (const Case& c : cases) {
    const Glyph fine = Finely_Subdivided(c.glyph);
    const auto curved = render_glyphs::Render(c.glyph, c.staff_height, c.factor, 4);
    const auto polygon = render_glyphs::Render(fine, c.staff_height, c.factor, 4);
    ASSERT_EQ(curved->Pixels.size(), polygon->Pixels.size()) << c.name;
    double differing = 0;
    for (std::size_t i = 0; i < curved->Pixels.size(); ++i) {
      differing += std::abs(curved->Pixels[i] - polygon->Pixels[i]) / 255.0;
    }
    const double sy = c.staff_height / 4;
    const double length = Outline_Length(fine, sy * c.factor, sy);
    EXPECT_LE(differing, 2.0 / 3.0 / 16.0 * length) << c.name;
  }
}

// A bar half a pixel wide and many rows tall, and a row of squares whose
// sub-rows each need more room than the budget: in bands or not, the same
// picture.
TEST(Render_Glyphs, Bands_Give_The_Same_Picture) {
  const double tall = 300000;
  const Glyph bar =
      Polygon_Glyph({0, 0}, {0.5, tall}, {{{0, tall}, {0.5, tall}, {0.5, 0}, {0, 0}}});
  std::vector<std::vector<Vector>> squares;
  for (int i = 0; i < 100; ++i) {
    squares.push_back({{2.0 * i, 1}, {2.0 * i + 1, 1}, {2.0 * i + 1, 0}, {2.0 * i, 0}});
  }
  const Glyph row = Polygon_Glyph({0, 0}, {199, 1}, squares);
  for (const Glyph g : {bar, row}) {
    const auto whole = render_glyphs::Render(g, 4, 1, 4);
    for (const std::int64_t budget : {std::int64_t{1} << 16, std::int64_t{1000}}) {
      EXPECT_TRUE(*render_glyphs::Render(g, 4, 1, 4, Budget(budget)) == *whole) << budget;
    }
  }
  const auto image = render_glyphs::Render(bar, 4, 1, 4, Budget(std::int64_t{1} << 16));
  ASSERT_EQ(image->Width, 1);
  ASSERT_EQ(image->Height, 300001);
  for (int r = 1; r <= image->Height; ++r) {
    // Half covered; the end rows on half their sub-rows only.
    ASSERT_EQ(image->Pixel(r, 1), r == 1 || r == image->Height ? 191 : 128) << r;
  }
}

// 65536 sub-rows per row and 32770 rows: sub-rows past 2^31, where an
// outline near the top and one at the bottom meet each only its own rows.
// Labels: threaded
TEST(Render_Glyphs, Sub_Rows_Past_Two_To_The_31) {
  const double top = 32769;
  const Glyph g = Polygon_Glyph({0, 0}, {1, top},
                                {{{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                                 {{0, top}, {1, top}, {1, top - 1}, {0, top - 1}}});
  for (const int jobs : {1, 3}) {
    render_glyphs::Work_Split split;
    split.Jobs = jobs;
    split.Threaded_Crossings = 0;
    const auto image = render_glyphs::Render(g, 4, 1, render_glyphs::Maximum_Oversampling, split);
    ASSERT_EQ(image->Height, 32770);
    ASSERT_GT(std::int64_t{image->Height} * render_glyphs::Maximum_Oversampling,
              std::int64_t{1} << 31);
    int wrong = 0;
    for (int r = 1; r <= image->Height; ++r) {
      // Each square covers half of two columns and of two rows.
      const bool covered = r <= 2 || r >= image->Height - 1;
      for (int k = 1; k <= 2; ++k) wrong += image->Pixel(r, k) != (covered ? 191 : 255);
    }
    EXPECT_EQ(wrong, 0) << "jobs " << jobs;
  }
}

// An outline that reaches left of its frame at rows 51 and 52 of 101, found
// only when those rows are made: the rows above them are handed on, then the
// error, however the work is split.
// Labels: threaded
TEST(Render_Glyphs, A_Failure_While_The_Rows_Are_Made_Leaves_The_Rows_Above_It) {
  struct Case {
    const char* name;
    double bottom;  // of the rectangle that reaches left
    std::int64_t rows_above;
  } cases[] = {{"in the middle", 50, 49}, {"at the top", 99, 0}};
  for (const Case& c : cases) {
    const Glyph g = Polygon_Glyph(
        {0, 0}, {1, 100},
        {{{0, 100}, {1, 100}, {1, 99}, {0, 99}},
         {{-3, c.bottom + 1}, {1, c.bottom + 1}, {1, c.bottom}, {-3, c.bottom}}});
    const render_glyphs::Picture_Layout layout = render_glyphs::Layout(g, 4, 1, 4);
    const packed_outlines::Packed_Outline o = packed_outlines::From_Glyph(g);
    std::vector<std::string> seen;
    for (const int jobs : {1, 2, 16}) {
      for (const std::int64_t band_rows : {std::int64_t{1}, std::int64_t{7}, std::int64_t{256}}) {
        render_glyphs::Work_Split split;
        split.Jobs = jobs;
        split.Most_Band_Rows = band_rows;
        split.Threaded_Crossings = 0;
        std::string rows;
        try {
          render_glyphs::Render_Rows(o, layout, 4, split, [&](const std::uint8_t* p, std::int64_t n) {
            rows.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n * layout.Width));
            return true;
          });
          ADD_FAILURE() << c.name << ": no error";
        } catch (const errors::Range_Error& e) {
          EXPECT_EQ(e.Message().rfind("outline reaches left", 0), 0u) << e.Message();
        }
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows_above * layout.Width))
            << c.name << ", jobs " << jobs << ", bands of " << band_rows;
        seen.push_back(rows);
      }
    }
    for (const std::string& rows : seen) EXPECT_TRUE(rows == seen.front()) << c.name;
  }
}

// A sink that takes no more stops the rendering without an error.
// Labels: threaded
TEST(Render_Glyphs, A_Sink_That_Refuses_Stops_The_Rendering) {
  const Glyph g = Polygon_Glyph({0, 0}, {1, 1000}, {{{0, 1000}, {1, 1000}, {1, 0}, {0, 0}}});
  const render_glyphs::Picture_Layout layout = render_glyphs::Layout(g, 4, 1, 4);
  for (const int jobs : {1, 4}) {
    render_glyphs::Work_Split split;
    split.Jobs = jobs;
    split.Most_Band_Rows = 10;
    split.Threaded_Crossings = 0;
    int calls = 0;
    render_glyphs::Render_Rows(packed_outlines::From_Glyph(g), layout, 4, split,
                               [&](const std::uint8_t*, std::int64_t) { return ++calls < 3; });
    EXPECT_EQ(calls, 3) << jobs;
  }
}

TEST(Render_Glyphs, Cache_Is_Keyed_By_All_Three_Parameters) {
  const Glyph g = Polygon_Glyph({0, 0}, {1, 1}, {Unit_Square_Clockwise});
  glyph_images::Glyph_Image_Record* first = render_glyphs::Cached_Render(g, 4, 1, 4);
  EXPECT_EQ(g->Cached_Image, first);
  EXPECT_EQ(render_glyphs::Cached_Render(g, 4, 1, 4), first);
  struct Request {
    double staff_height, factor;
    int oversampling;
  };
  const Request others[] = {{8, 1, 4}, {4, 2, 4}, {4, 1, 2}};
  for (const Request& q : others) {
    glyph_images::Glyph_Image_Record* again = render_glyphs::Cached_Render(g, 4, 1, 4);
    glyph_images::Glyph_Image_Record* other =
        render_glyphs::Cached_Render(g, q.staff_height, q.factor, q.oversampling);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->Staff_Height, q.staff_height);
    EXPECT_EQ(other->Horizontal_Factor, q.factor);
    EXPECT_EQ(other->Oversampling, q.oversampling);
    EXPECT_EQ(g->Cached_Image, other);
  }
}

}  // namespace

namespace reference {

// The sweep written the plain way: white shares summed per pixel, every pixel
// visited on every sub-row. The renderer must agree with it exactly.
std::vector<std::vector<int>> Render(const std::vector<std::vector<Vector>>& paths, int w, int h,
                                     double x0, double y0, int a) {
  const int n = h * a;
  const double shift = -(a - 1) / 2.0;
  std::vector<heaps::Heap> rows(n + 1, nullptr);
  for (const auto& path : paths) {
    Vector p = path.back();
    for (Vector q : path) {
      if (p.Y != q.Y) {
        const bool up = p.Y < q.Y;
        const double lo = std::min(p.Y, q.Y), hi = std::max(p.Y, q.Y);
        const int first = static_cast<int>(std::floor((y0 * a + lo * a) + shift)) + 1;
        const int last = static_cast<int>(std::floor((y0 * a + hi * a) + shift));
        for (int j = first; j <= last; ++j) {
          double x = p.X + x0;
          if (p.X != q.X) {
            const double m = (p.Y - q.Y) / (p.X - q.X);
            const double y_j = ((j - y0 * a) - shift) / a;
            x = (p.X + (y_j - p.Y) / m) + x0;
          }
          rows[j] = heaps::Insert(rows[j], {x, up});
        }
      }
      p = q;
    }
  }
  std::vector<int> sums(w + 1, 0);
  std::vector<std::vector<int>> picture(h, std::vector<int>(w));
  double carry = 0, span_start = 0;
  const auto start_black = [&](double x, int c) {
    if (c <= std::floor(x - 0.5) && c <= w) {
      sums[c] += static_cast<int>(std::round((1 - carry) * 255));
      carry = 0;
      c += 1;
    }
    while (c <= std::floor(x - 0.5) && c <= w) sums[c++] += 255;
    span_start = x;
    return c;
  };
  const auto end_black = [&](double x, int c) {
    if (x <= c + 0.5) {
      carry = carry + x - span_start;
      return c;
    }
    carry = carry + (c + 0.5) - span_start;
    if (c <= std::floor(x - 0.5) && c <= w) {
      sums[c] += static_cast<int>(std::round((1 - carry) * 255));
      carry = 0;
      c += 1;
    }
    while (c <= std::floor(x - 0.5) && c <= w) c += 1;
    span_start = c - 0.5;
    carry = carry + x - span_start;
    return c;
  };
  for (int j = 1; j <= n; ++j) {
    int winding = 0, c = 1;
    carry = 0;
    while (heaps::Length(rows[j]) > 0 && c <= w) {
      const heaps::Crossing e = heaps::Remove_First(rows[j]);
      if (e.White_To_Black) {
        if (++winding == 1) c = start_black(e.X, c);
      } else {
        if (winding == 1) c = end_black(e.X, c);
        winding -= 1;
      }
    }
    heaps::Free(rows[j]);
    if (c <= w) start_black(w + 2, c);
    if (j % a == 0) {
      for (int k = 1; k <= w; ++k) {
        picture[h - j / a][k - 1] = sums[k] / a;
        sums[k] = 0;
      }
    }
  }
  return picture;
}

}  // namespace reference

// Random clockwise and counter-clockwise polygons on a grid of quarter units,
// so that vertices fall on sub-rows and crossings tie; some reach past the
// right edge of the frame. Some have many corners, so that a sub-row's heap
// outgrows its first block. Each is also rendered in bands of sub-rows, with
// budgets that split them down to single sub-rows.
TEST(Render_Glyphs, Agrees_With_The_Plain_Sweep) {
  std::mt19937 random(4);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + static_cast<int>(random() % 12);
    const int h = 1 + static_cast<int>(random() % 8);
    // Frame (0, 0)-(w - 1, h - 1): X0 = Y0 = 1, a w x h picture.
    std::vector<std::vector<Vector>> paths;
    const int count = 1 + static_cast<int>(random() % 3);
    const int most_corners = round < 200 ? 5 : 40;
    for (int i = 0; i < count; ++i) {
      std::vector<Vector> path;
      const int corners = 3 + static_cast<int>(random() % most_corners);
      for (int k = 0; k < corners; ++k) {
        const double x = static_cast<int>(random() % (4 * w + 6)) / 4.0 - 0.25;
        const double y = static_cast<int>(random() % (4 * h - 3)) / 4.0 - 0.25;
        path.push_back({x, y});
      }
      paths.push_back(path);
    }
    const int a = 1 + static_cast<int>(random() % 5);
    const Glyph g = Polygon_Glyph({0, 0}, {w - 1.0, h - 1.0}, paths);
    const std::vector<std::vector<int>> expected = reference::Render(paths, w, h, 1, 1, a);
    for (const std::int64_t budget : {Default_Budget, std::int64_t{3000},
                                      std::int64_t{600}, std::int64_t{0}}) {
      try {
        EXPECT_EQ(Picture(*render_glyphs::Render(g, 4, 1, a, Budget(budget))), expected)
            << "round " << round << ", budget " << budget;
      } catch (const errors::Range_Error& e) {
        // Only left of the frame may fail here, and the plain sweep must see it too.
        ADD_FAILURE() << "round " << round << ", budget " << budget << ": " << e.Message();
      }
    }
  }
}
