// --corners on the command line. With --smooth, a turn of the pixel outline
// sharper than the angle is a corner: its sample stays on the outline, half a
// pixel from the pixel corner, and no average crosses it. A turn less sharp
// is rounded off. Without --smooth the angle changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

struct Point {
  double X;
  double Y;
};

// The start and end points of the path lines of EPS written with -s.
std::vector<Point> Vertices(const std::string& eps) {
  std::vector<Point> points;
  std::istringstream lines(eps);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    Point p;
    std::string op;
    if (words >> p.X >> p.Y >> op && (op == "moveto" || op == "lineto")) points.push_back(p);
  }
  return points;
}

// A square of 12 x 12 pixels, traced one unit a pixel with its top left
// corner at the origin: it spans x from 0 to 12, y from -12 to 0. Its corners
// turn by a right angle, measured a little less (about 79 degrees) over the
// reach of a smoothing of 2 pixels.
const std::string Square = pbm_art::Pbm(12, 12, [](int, int) { return true; });
const Point Corners[] = {{0, 0}, {12, 0}, {12, -12}, {0, -12}};

run_program::Run_Result Trace(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"-q", "-s"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"400", "0", "0"});
  return run_program::Run_Program(INKTRACE_PATH, args, Square);
}

TEST(Inktrace_Corners, Keep_A_Turn_Sharper_Than_The_Angle_And_Round_One_Less_Sharp) {
  const struct {
    const char* Corners;
    bool Kept;
  } cases[] = {
      {"", true},  // the default, 70 degrees
      {"--corners=60", true},
      {"--corners=100", false},
      {"--corners=180", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.Corners == '\0' ? "the default" : c.Corners);
    std::vector<std::string> options = {"--smooth=2"};
    if (*c.Corners != '\0') options.push_back(c.Corners);
    const auto run = Trace(options);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<Point> vertices = Vertices(run.Out);
    ASSERT_GT(vertices.size(), 8u) << run.Out;
    for (const Point& corner : Corners) {
      SCOPED_TRACE("corner " + std::to_string(corner.X) + " " + std::to_string(corner.Y));
      // Kept: a vertex on the square's edge, half a pixel from its corner.
      // Rounded: the outline passes the corner by more than that.
      double nearest = std::numeric_limits<double>::infinity();
      bool on_edge = false;
      for (const Point& v : vertices) {
        const double dx = std::abs(v.X - corner.X), dy = std::abs(v.Y - corner.Y);
        nearest = std::min(nearest, std::hypot(dx, dy));
        on_edge = on_edge || (dx < 1e-5 && std::abs(dy - 0.5) < 1e-5) ||
                  (dy < 1e-5 && std::abs(dx - 0.5) < 1e-5);
      }
      EXPECT_EQ(on_edge, c.Kept) << run.Out;
      if (c.Kept) {
        EXPECT_NEAR(nearest, 0.5, 1e-5);
      } else {
        EXPECT_GT(nearest, 0.7);
      }
    }
  }
}

TEST(Inktrace_Corners, Change_Nothing_Without_A_Smoothing) {
  const auto plain = Trace({});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  for (const char* corners : {"--corners=0", "--corners=100", "--corners=180"}) {
    const auto run = Trace({corners});
    EXPECT_EQ(run.Status, 0) << corners;
    EXPECT_EQ(run.Out, plain.Out) << corners;
  }
}

}  // namespace
