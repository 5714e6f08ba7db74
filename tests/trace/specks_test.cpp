// Specks and holes of N - 1, N and N + 1 pixels, black and white, on their
// own and touching the glyph: each trace with --specks=N must be the trace
// of the bitmap drawn without the specks it drops and with the holes it
// fills, path for path (pixel outlines, so that nothing else changes).
#include "trace/specks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "text/memory_streams.hpp"
#include "trace/read_pbm.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

std::string Trace(const std::vector<std::string>& art, std::int64_t specks) {
  trace_pipeline::Parameters p;
  p.Pixels = true;
  p.Specks = specks;
  memory_streams::Memory_Stream input(pbm_art::Pbm(art));
  std::ostringstream out;
  trace_pipeline::Trace(input, out, p);
  return out.str();
}

struct Case {
  const char* What;
  std::int64_t N;
  std::vector<std::string> Art;
  std::vector<std::string> Expected;  // the same as Art when nothing goes
};

// The glyph is the block on the left; x marks what the trace must lose.
const std::vector<Case> Cases = {
    {"black speck of N - 1", 4,
     {"..........", ".####.....", ".####...#.", ".####..##.", ".####....."},
     {"..........", ".####.....", ".####.....", ".####.....", ".####....."}},
    {"black speck of N", 4,
     {"..........", ".####.....", ".####...#.", ".####..###", ".####....."},
     {"..........", ".####.....", ".####.....", ".####.....", ".####....."}},
    {"black speck of N + 1", 4,
     {"..........", ".####.....", ".####..##.", ".####..###", ".####....."}, {}},
    {"black blob of N - 1 touching the glyph", 4,
     {"..........", ".####.....", ".#######..", ".####.....", ".####....."}, {}},
    {"black blob touching the glyph at a corner", 4,
     {"..........", ".####.....", ".####.....", ".####.....", ".####.....", ".....#....",
      "..........", ".####....."},
     {"..........", ".####.....", ".####.....", ".####.....", ".####.....", ".....#....",
      "..........", ".........."}},
    {"white hole of N - 1", 4,
     {"........", ".######.", ".#..####", ".#.#####", ".######.", "........"},
     {"........", ".######.", ".#######", ".#######", ".######.", "........"}},
    {"white hole of N", 4,
     {"........", ".######.", ".#...###", ".#.#####", ".######.", "........"},
     {"........", ".######.", ".#######", ".#######", ".######.", "........"}},
    {"white hole of N + 1", 4,
     {"........", ".######.", ".#...###", ".#..####", ".######.", "........"}, {}},
    {"white notch of N - 1 touching the outside", 4,
     {"........", ".######.", ".#......", ".#.#####", ".######.", "........"}, {}},
    {"black speck of N - 1 with a hole, which goes with it", 10,
     {"..........", ".###..####", ".#.#..####", ".###..####", "......####"},
     {"..........", "......####", "......####", "......####", "......####"}},
    {"black speck of N with a hole", 9,
     {"..........", ".###..####", ".#.#..####", ".###..####", "......####"},
     {"..........", "......####", "......####", "......####", "......####"}},
    {"black speck of N + 1 stays, its hole of 1 filled", 8,
     {"..........", ".###..####", ".#.#..####", ".###..####", "......####"},
     {"..........", ".###..####", ".###..####", ".###..####", "......####"}},
    {"black island in a hole of more than N", 12,
     {".........", ".#######.", ".#.....#.", ".#..##.#.", ".#.....#.", ".#.....#.",
      ".#######."},
     {".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.", ".#.....#.",
      ".#######."}},
    {"hole of N with a black island in it: both go", 20,
     {".........", ".#######.", ".#.....#.", ".#..##.#.", ".#.....#.", ".#.....#.",
      ".#######."},
     {".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.",
      ".#######."}},
    // Pixels that touch at corners are one outline of four corners each, as
    // many as an outline of their area can have.
    {"diagonal chain of N pixels", 4,
     {"#.......", ".#......", "..#.....", "...#....", "........", ".....###", ".....###"},
     {"........", "........", "........", "........", "........", ".....###", ".....###"}},
    {"diagonal chain of N + 1 pixels", 4,
     {"#.......", ".#......", "..#.....", "...#....", "....#...", "........", ".....###",
      ".....###"},
     {}},
    {"nothing at all when every path is a speck", 2, {"#..", "...", "..#"}, {"...", "...", "..."}},
};

TEST(Specks, Dropped_And_Filled_At_Most_N_Pixels) {
  for (const Case& c : Cases) {
    const std::vector<std::string>& expected = c.Expected.empty() ? c.Art : c.Expected;
    EXPECT_EQ(Trace(c.Art, c.N), Trace(expected, 0)) << c.What;
  }
}

TEST(Specks, Enclosed_Area_Of_Outlines_With_Holes_And_Pinches) {
  struct Area {
    std::vector<std::string> Art;
    std::vector<std::int64_t> Areas;  // of the paths, in closing order
  };
  const std::vector<Area> areas = {
      {{"#"}, {1}},
      {{"###", "#.#", "###"}, {1, 9}},
      // Corners that touch make one pinched path, its parts added.
      {{"#.", ".#"}, {2}},
      {{"####", "#.##", "##.#", "####"}, {2, 16}},
  };
  for (const Area& a : areas) {
    memory_streams::Memory_Stream input(pbm_art::Pbm(a.Art));
    std::vector<std::int64_t> found;
    read_pbm::Trace_Paths(
        input, [](pbm::Size) {},
        [&](glyphs::Path path) {
          found.push_back(specks::Enclosed_Area(path));
          glyphs::Release_Path(path);
        });
    EXPECT_EQ(found, a.Areas) << a.Art.size() << " rows";
  }
}

}  // namespace
