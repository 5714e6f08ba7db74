// A real PostScript interpreter reads what inktrace writes: Ghostscript
// renders the EPS at the bitmap's own resolution (400 units per staff height
// of 400 pixels, so one unit is one pixel), anti-aliased, and the picture,
// thresholded at half gray, must match the bitmap that was traced.
//
// Measure: the pixels whose colour differs, as a share of the bitmap's black
// pixels. The exact pixel outlines (-p) must reproduce the bitmap exactly;
// the fitted curves may move the edge by a fraction of a pixel, and must stay
// below 6 % on every shape here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/netpbm_pictures.hpp"
#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

bool Have(const std::string& tool) { return !run_program::Find_Program(tool).empty(); }

using netpbm_pictures::Picture;

// The share of differing pixels, relative to the black pixels of EXPECTED.
double Mismatch(const Picture& expected, const Picture& actual) {
  EXPECT_EQ(expected.Width, actual.Width);
  EXPECT_EQ(expected.Height, actual.Height);
  if (expected.Width != actual.Width || expected.Height != actual.Height) return 1.0;
  int differ = 0, black = 0;
  for (int r = 0; r < expected.Height; ++r) {
    for (int c = 0; c < expected.Width; ++c) {
      black += expected.Black(c, r);
      differ += expected.Black(c, r) != actual.Black(c, r);
    }
  }
  return black == 0 ? 1.0 : static_cast<double>(differ) / black;
}

double Traced_Through_Ghostscript(const std::string& pbm, const std::vector<std::string>& options) {
  const Picture input = netpbm_pictures::Read(pbm);
  std::vector<std::string> args = options;
  args.insert(args.end(), {"-q", "400", "0", std::to_string(input.Height)});
  const auto traced = Run_Program(INKTRACE_PATH, args, pbm);
  EXPECT_EQ(traced.Status, 0) << traced.Err;
  const std::string size = "-g" + std::to_string(input.Width) + "x" + std::to_string(input.Height);
  const auto rendered = Run_Program("/usr/bin/env", {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                     "-sDEVICE=pgmraw", size, "-r72",
                                                     "-dGraphicsAlphaBits=4", "-sOutputFile=-", "-"},
                                    traced.Out);
  EXPECT_EQ(rendered.Status, 0) << rendered.Err;
  return Mismatch(input, netpbm_pictures::Read(rendered.Out));
}

struct Shape {
  const char* name;
  std::string pbm;
};

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes = {
      {"disc", pbm_art::Pbm(60, 60, [](int c, int r) {
         return std::hypot(c + 0.5 - 30, r + 0.5 - 30) < 24;
       })},
      {"ring", pbm_art::Pbm(90, 80, [](int c, int r) {
         const double d = std::hypot(c + 0.5 - 45, r + 0.5 - 40);
         return d < 35 && d > 20;
       })},
      {"slanted bars", pbm_art::Pbm(120, 80, [](int c, int r) {
         const double u = c - 0.4 * r;
         return (u > 10 && u < 22) || (c + 0.9 * r > 90 && c + 0.9 * r < 104);
       })},
      {"ellipse with two holes", pbm_art::Pbm(140, 70, [](int c, int r) {
         const double x = (c - 70) / 65.0, y = (r - 35) / 30.0;
         const bool hole = std::hypot(c - 45, r - 35) < 12 || std::hypot(c - 95, r - 35) < 12;
         return x * x + y * y < 1 && !hole;
       })},
  };
  if (Have("pbmtext")) {
    const auto text = Run_Program("/usr/bin/env", {"pbmtext", "-builtin", "fixed", "Ink 42"}, "");
    if (text.Status == 0) {
      // Enlarged: stair removal rightly thins strokes one pixel wide to lines.
      const Picture small = netpbm_pictures::Read(text.Out);
      const int k = 5;
      shapes.push_back({"pbmtext", pbm_art::Pbm(small.Width * k, small.Height * k, [&](int c, int r) {
                          return small.Black(c / k, r / k);
                        })});
    }
  }
  return shapes;
}

TEST(Ghostscript, RendersTheExactOutlinesAsTheBitmap) {
  if (!Have("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed; install the ghostscript package";
  for (const Shape& shape : Shapes()) {
    EXPECT_EQ(Traced_Through_Ghostscript(shape.pbm, {"-p"}), 0.0) << shape.name;
  }
}

TEST(Ghostscript, RendersTheFittedCurvesCloseToTheBitmap) {
  if (!Have("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed; install the ghostscript package";
  for (const Shape& shape : Shapes()) {
    for (const auto& options : {std::vector<std::string>{}, std::vector<std::string>{"-s"}}) {
      const double mismatch = Traced_Through_Ghostscript(shape.pbm, options);
      EXPECT_LT(mismatch, 0.06) << shape.name << (options.empty() ? "" : " -s");
    }
  }
}

}  // namespace
