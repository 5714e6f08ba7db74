// A real PostScript interpreter reads what inktrace writes: Ghostscript
// renders the EPS at the bitmap's own resolution (400 units per staff height
// of 400 pixels, so one unit is one pixel), anti-aliased, and the picture,
// thresholded at half gray, must match the bitmap that was traced.
//
// Measure: the pixels whose colour differs, as a share of the bitmap's black
// pixels. The exact pixel outlines (-p) must reproduce the bitmap exactly;
// the fitted curves may move the edge by a fraction of a pixel, and must stay
// below 6 % on every shape here.
//
// And the other way: FontForge exports the traced glyphs as EPS of its own
// form, which inkrender and Ghostscript must render alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/netpbm_pictures.hpp"
#include "support/pbm_art.hpp"
#include "support/required_tools.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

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
  if (required_tools::Have("pbmtext", "netpbm")) {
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

// Labels: tools
TEST(Ghostscript, RendersTheExactOutlinesAsTheBitmap) {
  REQUIRE_TOOL("gs", "ghostscript");
  for (const Shape& shape : Shapes()) {
    EXPECT_EQ(Traced_Through_Ghostscript(shape.pbm, {"-p"}), 0.0) << shape.name;
  }
}

// Labels: tools
TEST(Ghostscript, RendersTheFittedCurvesCloseToTheBitmap) {
  REQUIRE_TOOL("gs", "ghostscript");
  for (const Shape& shape : Shapes()) {
    for (const auto& options : {std::vector<std::string>{}, std::vector<std::string>{"-s"}}) {
      const double mismatch = Traced_Through_Ghostscript(shape.pbm, options);
      EXPECT_LT(mismatch, 0.06) << shape.name << (options.empty() ? "" : " -s");
    }
  }
}

// FontForge's export of a glyph: a glyph of a font made with FontForge's
// Python module from the EPS inktrace wrote, exported as EPS, once as it is
// and once with its contours turned the other way, as other tools write
// them. EXPORT holds the EPS file, for each of ARGS: traced.eps, as.eps,
// turned.eps.
const char* const Fontforge_Export = R"(
import fontforge, sys
traced, same, turned = sys.argv[1:4]
font = fontforge.font()
glyph = font.createChar(0xE000, "inkGlyph")
glyph.importOutlines(traced)
glyph.export(same)
layer = glyph.foreground
for contour in layer:
    contour.reverseDirection()
glyph.foreground = layer
glyph.export(turned)
)";

// The numbers of the path lines of EPS, as x and y pairs.
std::vector<std::pair<double, double>> Path_Points(const std::string& eps) {
  std::vector<std::pair<double, double>> points;
  std::istringstream lines(eps);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<double> numbers;
    std::string word;
    while (words >> word) {
      if (word == "moveto" || word == "lineto" || word == "curveto") {
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
        numbers.clear();
      } else if (!word.empty() && word[0] != '%') {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end != nullptr && *end == '\0') numbers.push_back(v);
      }
    }
  }
  return points;
}

// The pictures of the same EPS by inkrender and by Ghostscript, one unit a
// pixel: the bounding box replaced by one on pixel edges around every point,
// so that both put the outline at the same place.
std::pair<Picture, Picture> Both_Renderings(const std::string& eps) {
  const auto points = Path_Points(eps);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& [x, y] : points) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  // Corners half a unit off whole numbers lie on pixel edges at 400 pixels
  // per staff height, the origin on a pixel's centre.
  x0 = std::floor(x0) - 1.5, y0 = std::floor(y0) - 1.5, x1 = std::ceil(x1) + 1.5, y1 = std::ceil(y1) + 1.5;
  const auto text = [](double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  };
  std::string body, boxed = "%%BoundingBox: " + text(x0) + " " + text(y0) + " " + text(x1) + " " + text(y1) + "\n";
  std::istringstream lines(eps);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("%%BoundingBox:", 0) == 0) continue;
    boxed += line + "\n";
    if (line.empty() || line[0] != '%') body += line + "\n";
  }
  const auto ours = Run_Program(INKRENDER_PATH, {"-q", "400"}, boxed);
  EXPECT_EQ(ours.Status, 0) << ours.Err;
  const Picture mine = netpbm_pictures::Read(ours.Out);
  const std::string size = "-g" + std::to_string(mine.Width) + "x" + std::to_string(mine.Height);
  const std::string ps = text(-x0) + " " + text(-y0) + " translate\n" + body + "showpage\n";
  const auto theirs = Run_Program("/usr/bin/env", {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                   "-sDEVICE=pgmraw", size, "-r72",
                                                   "-dGraphicsAlphaBits=4", "-sOutputFile=-", "-"},
                                  ps);
  EXPECT_EQ(theirs.Status, 0) << theirs.Err;
  return {mine, netpbm_pictures::Read(theirs.Out)};
}

// Labels: tools
TEST(Ghostscript, RendersFontForgesExportsAsInkrenderDoes) {
  REQUIRE_TOOL("gs", "ghostscript");
  if (const std::string why = required_tools::Missing_Fontforge(); !why.empty()) TOOL_MISSING() << why;
  char folder[] = "/tmp/fontforge-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  run_program::Write_File(dir + "/export.py", Fontforge_Export);
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const Picture input = netpbm_pictures::Read(shape.pbm);
    const auto traced = Run_Program(INKTRACE_PATH, {"-q", "400", "0", std::to_string(input.Height)}, shape.pbm);
    ASSERT_EQ(traced.Status, 0) << traced.Err;
    run_program::Write_File(dir + "/traced.eps", traced.Out);
    const auto exported = Run_Program(run_program::Find_Program("fontforge"),
                                      {"-quiet", "-lang=py", "-script", dir + "/export.py",
                                       dir + "/traced.eps", dir + "/as.eps", dir + "/turned.eps"},
                                      "");
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    for (const char* name : {"as.eps", "turned.eps"}) {
      SCOPED_TRACE(name);
      const auto [mine, theirs] = Both_Renderings(run_program::Read_File(dir + "/" + name));
      ASSERT_EQ(mine.Width, theirs.Width);
      ASSERT_EQ(mine.Height, theirs.Height);
      // Ghostscript samples 4 x 4 points a pixel, counting each that the
      // fill touches at all (about 1/8 pixel more ink around every edge),
      // and draws curves within a pixel; inkrender measures across exactly
      // on 4 sub-rows and draws curves within 1/16. So: the ink within a few
      // per cent, and on the pixels either touches levels that part by
      // little on the whole and by less than half the range anywhere.
      int touched = 0, most = 0;
      double apart = 0, ink_mine = 0, ink_theirs = 0;
      for (int r = 0; r < mine.Height; ++r) {
        for (int c = 0; c < mine.Width; ++c) {
          ink_mine += 255 - mine.At(c, r);
          ink_theirs += 255 - theirs.At(c, r);
          if (mine.At(c, r) == 255 && theirs.At(c, r) == 255) continue;
          const int d = std::abs(mine.At(c, r) - theirs.At(c, r));
          touched += 1;
          apart += d;
          most = std::max(most, d);
        }
      }
      ASSERT_GT(touched, 0);
      EXPECT_NEAR(ink_mine, ink_theirs, 0.04 * ink_theirs);
      EXPECT_LT(apart / touched, 10.0);
      EXPECT_LT(most, 128);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
