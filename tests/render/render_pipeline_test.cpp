// The rendering pipeline as one call: EPS text in, PGM bytes out.
#include "render/render_pipeline.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "front/errors.hpp"
#include "text/memory_streams.hpp"

namespace {

using render_pipeline::Step;

// A clockwise square of 100 x 100 units: at staff height 4 one pixel, whose
// frame's edges each add a column or row that the square covers a quarter.
const std::string Square =
    "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
    "0 0 moveto\n0 100 lineto\n100 100 lineto\n100 0 lineto\n0 0 0 setrgbcolor\nfill\n";

// What one run leaves behind: the output bytes, the steps in the order they were reported, and all
// that went to standard error meanwhile.
struct Result {
  std::string Picture;
  std::vector<Step> Steps;
  std::string Echo;
};

Result Render(const std::string& eps, render_pipeline::Parameters parameters) {
  Result result;
  // The parameters came by value, so the callback set here does not reach the caller's copy. It
  // refers to a local and may only run before this function returns.
  parameters.Progress = [&](Step step) { result.Steps.push_back(step); };
  memory_streams::Memory_Stream text(eps);
  parsers::Parser p = parsers::Open_Stream(text);
  std::ostringstream err;
  std::streambuf* const old = std::cerr.rdbuf(err.rdbuf());
  memory_streams::Memory_Stream out;
  render_pipeline::Render_EPS(p, out, parameters);
  // Put back before err is destroyed, or std::cerr would go on writing to a dead buffer.
  std::cerr.rdbuf(old);
  parsers::Close(p);
  result.Echo = err.str();
  result.Picture = out.Output();
  return result;
}

render_pipeline::Parameters At(double staff_height) {
  render_pipeline::Parameters parameters;
  parameters.Staff_Height = staff_height;
  return parameters;
}

TEST(Render_Pipeline, ReadsRendersAndWritesInThatOrder) {
  const Result r = Render(Square, At(4));
  // A quarter of ink leaves 255 * 3/4 = 191.25 of white, written as 191 in each of the four
  // pixels.
  EXPECT_EQ(r.Picture, "P5 2 2 255\n" + std::string(4, static_cast<char>(191)));
  EXPECT_EQ(r.Steps, (std::vector<Step>{Step::Reading, Step::Rendering, Step::Writing}));
  // The header comments of the EPS text come out on standard error, the drawing operators do not.
  EXPECT_EQ(r.Echo, "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n");
}

TEST(Render_Pipeline, TheParametersReachTheRasterizer) {
  // Twice the staff height, twice as wide again, one sub-row: the square
  // covers 2 x 4 pixels inside a frame of 3 x 5, its edge pixels a half.
  render_pipeline::Parameters parameters = At(8);
  parameters.Horizontal_Factor = 2.0;
  parameters.Oversampling = 1;
  const Result r = Render(Square, parameters);
  // The header with its line end is 11 bytes long. Only the size is pinned here, not the gray
  // levels.
  ASSERT_EQ(r.Picture.substr(0, 11), "P5 5 3 255\n");
  EXPECT_NE(r.Picture, Render(Square, At(8)).Picture);
}

TEST(Render_Pipeline, RefusalsLeaveTheOutputEmpty) {
  // The steps tell where each refusal happens: a bad staff height before anything is read, a cut
  // file while reading, a picture over the limit once rendering has been announced.
  const struct {
    const char* name;
    std::string eps;
    render_pipeline::Parameters parameters;
    std::vector<Step> steps;
  } cases[] = {
      {"staff height 0", Square, At(0), {}},
      {"staff height infinite", Square, At(1.0 / 0.0), {}},
      {"picture above the pixel limit",
       Square,
       [] {
         // Staff height 400 makes one pixel of each unit, so the square is 100 pixels wide and its
         // frame one more.
         render_pipeline::Parameters p = At(400);
         p.Pixel_Limit = 100 * 100;  // the picture is 101 x 101
         return p;
       }(),
       {Step::Reading, Step::Rendering}},
      {"a cut file", Square.substr(0, Square.find("100 0 lineto")), At(4), {Step::Reading}},
  };
  for (const auto& c : cases) {
    std::vector<Step> steps;
    render_pipeline::Parameters parameters = c.parameters;
    parameters.Progress = [&](Step step) { steps.push_back(step); };
    memory_streams::Memory_Stream text(c.eps);
    parsers::Parser p = parsers::Open_Stream(text);
    std::ostringstream err;
    std::streambuf* const old = std::cerr.rdbuf(err.rdbuf());
    memory_streams::Memory_Stream out;
    // EXPECT_THROW catches the exception, so the lines below still run and restore std::cerr for
    // the next case.
    EXPECT_THROW(render_pipeline::Render_EPS(p, out, parameters), errors::Error) << c.name;
    std::cerr.rdbuf(old);
    parsers::Close(p);
    EXPECT_EQ(out.Output(), "") << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

TEST(Render_Pipeline, ValidStaffHeights) {
  for (const double h : {4.0, -40.0, 1e-300}) EXPECT_TRUE(render_pipeline::Is_Valid_Staff_Height(h));
  // Minus zero equals zero, but a NaN does not: a comparison with zero alone would let it through,
  // as it would the infinities.
  for (const double h : {0.0, -0.0, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0}) {
    EXPECT_FALSE(render_pipeline::Is_Valid_Staff_Height(h)) << h;
  }
}

}  // namespace
