// Smoothing of ragged pixel outlines: straight edges and corners stay where
// they are, curves keep their size, the wander of a ragged edge goes; and a
// damaged scan traced with --scan comes back closer to the clean drawing it
// was made from than without.
#include "trace/smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "support/netpbm_pictures.hpp"
#include "support/pbm_art.hpp"
#include "support/run_program.hpp"
#include "text/memory_streams.hpp"
#include "trace/read_pbm.hpp"

namespace {

using vectors::Vector;

// The pixel outlines of a bitmap, in closing order.
std::vector<glyphs::Path> Outlines(const std::string& pbm) {
  memory_streams::Memory_Stream input(pbm);
  std::vector<glyphs::Path> paths;
  read_pbm::Trace_Paths(
      input, [](pbm::Size) {}, [&](glyphs::Path path) { paths.push_back(path); });
  return paths;
}

std::vector<Vector> Points(glyphs::Path path) {
  std::vector<Vector> points;
  for (auto n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    points.push_back(lists::Element_Of(n)->End_Point);
  }
  return points;
}

glyphs::Path Smoothed(const std::string& pbm, smoothing::Real radius) {
  const std::vector<glyphs::Path> paths = Outlines(pbm);
  EXPECT_EQ(paths.size(), 1u);
  smoothing::Smoother smoother;
  glyphs::Path path = paths.front();
  smoother.Smooth_Path(path, {radius, 70.0});
  return path;
}

TEST(Smoothing, A_Block_Keeps_Its_Straight_Sides_And_Its_Corners) {
  // 3000 x 20 pixels from (5, 5) to (3005, 25), y upwards: the long sides
  // are sampled only at their ends, and nothing strays past them.
  const std::string pbm =
      pbm_art::Pbm(3010, 30, [](int c, int r) { return c >= 5 && c < 3005 && r >= 5 && r < 25; });
  const std::vector<Vector> points = Points(Smoothed(pbm, 5.0));
  for (const Vector p : points) {
    const double off = std::min({std::fabs(p.X - 5), std::fabs(p.X - 3005), std::fabs(p.Y - 5),
                                 std::fabs(p.Y - 25)});
    EXPECT_LT(off, 0.05) << p.X << " " << p.Y;
    EXPECT_TRUE(p.X > 4.95 && p.X < 3005.05 && p.Y > 4.95 && p.Y < 25.05) << p.X << " " << p.Y;
  }
  EXPECT_LT(points.size(), 120u);
  for (const Vector corner : {Vector{5, 5}, Vector{5, 25}, Vector{3005, 25}, Vector{3005, 5}}) {
    double nearest = 1e9;
    for (const Vector p : points) nearest = std::min(nearest, std::hypot(p.X - corner.X, p.Y - corner.Y));
    EXPECT_LT(nearest, 0.75) << corner.X << " " << corner.Y;
  }
}

TEST(Smoothing, A_Disc_Keeps_Its_Size) {
  // A single average would pull a circle of radius 20 in by radius^2 / 40:
  // by .225 pixels for a radius of 3, which also keeps every sample.
  const std::string pbm = pbm_art::Pbm(50, 50, [](int c, int r) {
    return (c - 24.5) * (c - 24.5) + (r - 24.5) * (r - 24.5) <= 400.0;
  });
  const auto mean_radius = [](const std::vector<Vector>& points) {
    double sum = 0;
    for (const Vector p : points) sum += std::hypot(p.X - 25.0, p.Y - 25.0);
    return sum / static_cast<double>(points.size());
  };
  // The pixel outline's own mean, from the middles of its unit edges.
  std::vector<Vector> middles;
  const std::vector<Vector> corners = Points(Outlines(pbm).front());
  Vector from = corners.back();
  for (const Vector to : corners) {
    const double length = std::fabs(to.X - from.X) + std::fabs(to.Y - from.Y);
    for (double j = 0.5; j < length; j += 1.0) {
      middles.push_back({from.X + (to.X - from.X) * j / length, from.Y + (to.Y - from.Y) * j / length});
    }
    from = to;
  }
  const std::vector<Vector> smooth = Points(Smoothed(pbm, 3.0));
  EXPECT_EQ(smooth.size(), middles.size());
  EXPECT_NEAR(mean_radius(smooth), mean_radius(middles), 0.05);
  for (const Vector p : smooth) EXPECT_NEAR(std::hypot(p.X - 25.0, p.Y - 25.0), 20.0, 0.5);
}

TEST(Smoothing, A_Ragged_Edge_Comes_Out_Straight) {
  // The top edge of a long bar wanders by a pixel up and down at random.
  std::uint64_t state = 12345;
  std::vector<int> top(200);
  for (int& t : top) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    t = 10 + static_cast<int>((state >> 33) % 3) - 1;
  }
  const std::string pbm =
      pbm_art::Pbm(200, 40, [&](int c, int r) { return r >= top[c] && r < 35; });
  // Rows from the top: the edge wanders about the line y = 40 - 10 = 30,
  // by 2/3 of a pixel on average.
  double sum = 0;
  int count = 0;
  for (const Vector p : Points(Smoothed(pbm, 4.0))) {
    if (p.X > 20 && p.X < 180 && p.Y > 20) {
      sum += std::fabs(p.Y - 30.0);
      count += 1;
    }
  }
  EXPECT_LT(sum / count, 0.25);
}

TEST(Smoothing, A_Path_Too_Small_Is_Left_Alone) {
  const glyphs::Path dot = Outlines(pbm_art::Pbm({"...", ".#.", "..."})).front();
  smoothing::Smoother smoother;
  glyphs::Path path = dot;
  EXPECT_FALSE(smoother.Smooth_Path(path, {2.0, 70.0}));
  EXPECT_EQ(path, dot);
  EXPECT_EQ(Points(dot).size(), 4u);
  EXPECT_FALSE(smoother.Smooth_Path(path, {0.0, 70.0}));
  EXPECT_EQ(path, dot);
}

// The error of a trace against the clean drawing: the picture inkrender
// makes of it, thresholded at half, against the clean bitmap, pixels that
// differ over the black ones.
double Error(const std::string& clean_pbm, const std::string& eps, const std::string& what) {
  const auto render = run_program::Run_Program(INKRENDER_PATH, {"-q", "400"}, eps);
  EXPECT_EQ(render.Status, 0) << what << render.Err;
  const netpbm_pictures::Picture picture = netpbm_pictures::Read(render.Out);
  const netpbm_pictures::Picture clean = netpbm_pictures::Read(clean_pbm);
  // The margin keeps every point inside the bitmap, so the two coincide.
  EXPECT_EQ(picture.Width, clean.Width) << what;
  EXPECT_EQ(picture.Height, clean.Height) << what;
  if (picture.Width != clean.Width || picture.Height != clean.Height) return 1.0;
  int differ = 0, black = 0;
  for (int r = 0; r < clean.Height; ++r) {
    for (int c = 0; c < clean.Width; ++c) {
      black += clean.Black(c, r) ? 1 : 0;
      differ += clean.Black(c, r) != picture.Black(c, r) ? 1 : 0;
    }
  }
  return static_cast<double>(differ) / black;
}

TEST(Smoothing, A_Scan_Comes_Back_Closer_To_Its_Drawing) {
  // A notehead on a stem beside a block, at a staff height of 400 pixels,
  // with a margin; scanned by the benchmarks' generator.
  const std::string clean = pbm_art::Pbm(260, 300, [](int c, int r) {
    const double u = (c - 70.0) * 0.94 + (r - 230.0) * 0.34, v = -(c - 70.0) * 0.34 + (r - 230.0) * 0.94;
    const bool head = (u / 62) * (u / 62) + (v / 40) * (v / 40) <= 1.0;
    const bool stem = c >= 122 && c < 132 && r >= 30 && r < 225;
    const bool block = c >= 170 && c < 240 && r >= 120 && r < 160;
    return head || stem || block;
  });
  const std::string clean_file = testing::TempDir() + "scan_fixture_clean.pbm";
  run_program::Write_File(clean_file, clean);
  const auto scan = run_program::Run_Program(MAKE_BITMAP_PATH, {"scan", "400", "7", "1", clean_file}, "");
  ASSERT_EQ(scan.Status, 0) << scan.Err;
  const auto trace = [&](std::vector<std::string> options) {
    options.insert(options.begin(), "-q");
    options.insert(options.end(), {"400", "0.5", "0.5"});
    const auto run = run_program::Run_Program(INKTRACE_PATH, options, scan.Out);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
  };
  const double plain = Error(clean, trace({}), "default");
  const double specks = Error(clean, trace({"--specks=12"}), "specks");
  const double cleaned = Error(clean, trace({"--scan"}), "scan");
  // Dropping the dust alone gains little; the smoothing must gain the most.
  EXPECT_LT(cleaned, 0.6 * specks) << plain << " " << specks << " " << cleaned;
  EXPECT_LT(specks, plain);
}

}  // namespace

// The smoothed outline of each case written down, so that a moved constant,
// window end or rounding shows (the tests above only see properties).
TEST(Smoothing, Small_Cases_Give_Their_Outlines) {
  const struct Case {
    const char* what;
    std::vector<std::string> art;
    smoothing::Real radius;
    const char* outline;
  } cases[] = {
      // 12 samples, 4 times the corner reach of 3 (1.5 x 1.7 rounded): the
      // least path that is smoothed.
      {"a square of 3 pixels", {".....", ".###.", ".###.", ".###.", "....."}, 1.7, 
       "3.269291 1.184080, 2.500000 0.990226, 1.730709 1.184080, 1.184080 1.730709, "
       "0.990226 2.500000, 1.184080 3.269291, 1.730709 3.815920, 2.500000 4.009774, "
       "3.269291 3.815920, 3.815920 3.269291, 4.009774 2.500000, 3.815920 1.730709"},
      // Its Gaussian reaches 6 samples (3 x 1.7 rounded up).
      {"a block of 6 by 4", {"........", ".######.", ".######.", ".######.", ".######.", "........"},
       1.7, 
       "1.500000 1.000000, 0.999495 1.965723, 0.931330 2.642031, 0.961106 3.462524, "
       "1.194818 4.232220, 1.719076 4.764552, 2.524178 5.015427, 3.480248 5.074277, "
       "4.399309 5.056921, 5.137415 5.030943, 6.500000 5.000000, 7.000505 4.034277, "
       "7.068670 3.357969, 7.038894 2.537476, 6.805182 1.767780, 6.280924 1.235448, "
       "5.475822 0.984573, 4.519752 0.925723, 3.600691 0.943079, 2.862585 0.969057"},
      // Sides of 20 are sampled at their ends only, 6 samples each (3 + 2 + 1).
      {"a bar of 20 by 3",
       {"......................", ".####################.", ".####################.",
        ".####################.", "......................"},
       1.0, 
       "6.322413 1.000000, 5.561347 1.000000, 4.541259 1.000000, 3.489231 1.000000, "
       "2.572174 1.000000, 1.500000 1.000000, 1.046397 1.658318, 0.940626 2.504985, "
       "1.054178 3.411283, 1.563875 3.929749, 2.457500 4.043253, 3.493217 4.019257, "
       "4.548182 4.003313, 5.562434 4.000286, 6.322484 4.000014, 15.677587 4.000000, "
       "16.438653 4.000000, 17.458741 4.000000, 18.510769 4.000000, 19.427826 4.000000, "
       "20.500000 4.000000, 20.953603 3.341682, 21.059374 2.495015, 20.945822 1.588717, "
       "20.436125 1.070251, 19.542500 0.956747, 18.506783 0.980743, 17.451818 0.996687, "
       "16.437566 0.999714, 15.677516 0.999986"},
      // No corner: every window goes round the wrap.
      {"a disc", {"........", "..####..", ".######.", ".######.", ".######.", ".######.", "..####..",
                  "........"},
       2.0, 
       "5.277570 1.126064, 4.442092 0.950561, 3.557908 0.950561, 2.722430 1.126064, "
       "2.015964 1.480485, 1.480485 2.015964, 1.126064 2.722430, 0.950561 3.557908, "
       "0.950561 4.442092, 1.126064 5.277570, 1.480485 5.984036, 2.015964 6.519515, "
       "2.722430 6.873936, 3.557908 7.049439, 4.442092 7.049439, 5.277570 6.873936, "
       "5.984036 6.519515, 6.519515 5.984036, 6.873936 5.277570, 7.049439 4.442092, "
       "7.049439 3.557908, 6.873936 2.722430, 6.519515 2.015964, 5.984036 1.480485"},
  };
  for (const Case& c : cases) {
    std::string outline;
    char number[64];
    for (const Vector p : Points(Smoothed(pbm_art::Pbm(c.art), c.radius))) {
      std::snprintf(number, sizeof number, "%s%.6f %.6f", outline.empty() ? "" : ", ", p.X, p.Y);
      outline += number;
    }
    EXPECT_EQ(outline, c.outline) << c.what;
  }
}
