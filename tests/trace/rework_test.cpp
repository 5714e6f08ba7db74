// Which stages the rework unit chooses for a path: a table of small shapes
// and settings with the stages each must report.
#include "trace/rework.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "text/memory_streams.hpp"
#include "trace/read_pbm.hpp"

namespace {

using namespace rework;

// The shape needs ink, as front() requires a path, and no hole, as a hole closes before the
// outline around it and would be returned instead.
glyphs::Path First_Outline(const std::string& pbm) {
  memory_streams::Memory_Stream input(pbm);
  std::vector<glyphs::Path> paths;
  read_pbm::Trace_Paths(
      input, [](pbm::Size) {}, [&](glyphs::Path path) { paths.push_back(path); });
  return paths.front();
}

// Centred on pixel 12, 12 with a radius of 12, so it touches all four sides of the bitmap.
const std::string Disc = pbm_art::Pbm(
    25, 25, [](int c, int r) { return (c - 12) * (c - 12) + (r - 12) * (r - 12) <= 144; });
const std::string Three = pbm_art::Pbm({"###", "###", "###"});
const std::string Dot = pbm_art::Pbm({"##", "##"});
const std::string Bar = pbm_art::Pbm({"##############################"});
// The disc's area in square pixels.
const std::int64_t Disc_Area = [] {
  // The same condition as in Disc, giving 441; the two must change together, or the cases at the
  // speck limit no longer sit on it.
  std::int64_t n = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 25; ++c) n += (c - 12) * (c - 12) + (r - 12) * (r - 12) <= 144 ? 1 : 0;
  }
  return n;
}();

// Fields not set here keep their defaults. The table expects no smoothing from a radius of 0.
Settings With(bool pixels, bool straight, std::int64_t specks, Real radius) {
  Settings s;
  s.Pixels = pixels;
  s.Straight = straight;
  s.Specks = specks;
  s.Smoothing.Radius = radius;
  return s;
}

// The speck limit is inclusive: an area of 4 is dropped at 4 and kept at 3, and the disc is tried
// on both sides of its own area likewise.
TEST(Rework, Chooses_The_Stages_Of_Each_Path) {
  struct Case {
    const char* What;
    const std::string& Shape;
    Settings With;
    Stages Expected;
  } cases[] = {
      {"a disc", Disc, With(false, false, 0, 0), Stairs_Removed | Curves_Made},
      {"a disc, straight", Disc, With(false, true, 0, 0), Stairs_Removed},
      {"a disc, pixels", Disc, With(true, false, 0, 0), Pixels_Kept},
      {"a disc, smoothed", Disc, With(false, false, 0, 1.5), Smoothed | Curves_Made},
      {"a disc, smoothed, straight", Disc, With(false, true, 0, 1.5), Smoothed},
      // Too small for a smoothing of 4 (its outline is shorter than four
      // times the corner reach): its stairs are removed instead.
      {"a square too small to smooth", Three, With(false, true, 0, 4), Stairs_Removed},
      {"a speck of 4 at 4", Dot, With(false, false, 4, 0), Speck_Dropped},
      {"a speck of 4 at 3", Dot, With(false, false, 3, 0), Pixels_Kept},
      {"a dot", Dot, With(false, false, 0, 1.5), Pixels_Kept},
      {"a stroke one pixel thick", Bar, With(false, false, 0, 0), Pixels_Kept},
      {"a disc at its own area", Disc, With(false, false, Disc_Area, 0), Speck_Dropped},
      {"a disc at one pixel less", Disc, With(false, true, Disc_Area - 1, 0), Stairs_Removed},
  };
  for (const Case& c : cases) {
    Reworker reworker(c.With);
    // The outline is traced anew for each case, because the path is handed over to the reworker
    // and may come back changed or not at all.
    const Reworked r = reworker.Rework(First_Outline(c.Shape));
    // The whole set of stages is compared, so an extra stage fails as well as a missing one.
    EXPECT_EQ(r.Done, c.Expected) << c.What;
    // A null outline must mean a dropped speck, and a dropped speck a null outline.
    EXPECT_EQ(r.Outline == nullptr, (r.Done & Speck_Dropped) != 0) << c.What;
    // What comes back belongs to the test, which releases it rather than the path it passed in.
    if (r.Outline != nullptr) glyphs::Release_Path(r.Outline);
  }
}

}  // namespace
