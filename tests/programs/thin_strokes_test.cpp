// Strokes one or two pixels thick drawn on their own (staff lines, bars,
// dots) through both programs: stair removal would flatten them to nothing,
// or halve a dot, so they keep their pixel outline and render with their
// ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/netpbm_pictures.hpp"
#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

std::string Trace(const std::vector<std::string>& options, const std::string& pbm) {
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"40", "0", "0"});
  const auto run = Run_Program(INKTRACE_PATH, args, pbm);
  EXPECT_EQ(run.Status, 0) << run.Err;
  return run.Out;
}

// The ink of the picture rendered at the traced staff height, in pixels.
double Ink(const std::string& eps) {
  const auto run = Run_Program(INKRENDER_PATH, {"-q", "40"}, eps);
  EXPECT_EQ(run.Status, 0) << run.Err;
  const netpbm_pictures::Picture picture = netpbm_pictures::Read(run.Out);
  double ink = 0;
  for (const char gray : picture.Gray) ink += (255 - static_cast<unsigned char>(gray)) / 255.0;
  return ink;
}

int Black_Pixels(const std::vector<std::string>& art) {
  int n = 0;
  for (const std::string& row : art) {
    for (const char c : row) n += c == '#' ? 1 : 0;
  }
  return n;
}

std::vector<std::string> Staff() {
  std::vector<std::string> rows(45, std::string(120, '.'));
  for (int line = 0; line < 5; ++line) rows[2 + 10 * line] = "...." + std::string(112, '#') + "....";
  return rows;
}

TEST(Thin_Strokes, Keep_Their_Pixel_Outline_And_Their_Ink) {
  const std::vector<std::vector<std::string>> strokes = {
      {"......", ".####.", "......"},
      {"................................................................",
       "...##########################################################...",
       "...##########################################################...",
       "................................................................"},
      {"...", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", "..."},
      Staff(),
      // A thin white gap inside the ink is a hole that stays open.
      {"..........................", ".########################.", ".########################.",
       ".##....................##.", ".########################.", ".########################.",
       ".........................."},
      // Dots of one and two pixels each way: stair removal would halve them,
      // and the curves shrink them further.
      {"..............", ".#..##..#..##.", "........#..##.", ".##...........",
       ".#...#.....#..", ".....#....#...", ".............."},
  };
  for (const auto& art : strokes) {
    const std::string pbm = pbm_art::Pbm(art);
    const std::string pixels = Trace({"-p"}, pbm);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-s"}}) {
      const std::string eps = Trace(options, pbm);
      EXPECT_EQ(eps, pixels) << art.size() << " rows " << options.size();
      // Half-covered pixels round to 127 or 128 of 255.
      EXPECT_NEAR(Ink(eps), Black_Pixels(art), 0.01 * Black_Pixels(art)) << art.size() << " rows";
    }
  }
}

TEST(Thin_Strokes, A_Stem_On_A_Larger_Shape_Still_Thins) {
  // Only a path that would lose its whole area, or a dot, is kept as pixels.
  std::vector<std::string> art(20, std::string(12, '.'));
  for (int r = 1; r < 19; ++r) art[r][8] = '#';
  for (int r = 12; r < 19; ++r) art[r].replace(1, 8, "########");
  const std::string pbm = pbm_art::Pbm(art);
  EXPECT_NE(Trace({"-s"}, pbm), Trace({"-p"}, pbm));
}

}  // namespace
