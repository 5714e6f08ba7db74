// A grayscale scan swept into paths: the outlines of small scans written
// down, and the same paths whether the rows are levelled ahead or here.
#include "trace/gray_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "front/errors.hpp"
#include "raster/pnm.hpp"
#include "text/memory_streams.hpp"

namespace {

// The paths of a scan as text, one line per path, its vertices rounded to
// four decimals, after its size.
std::string Traced(const std::string& scan, double staff,
                   gray_sweep::Levels levels = gray_sweep::Levels::Here) {
  memory_streams::Memory_Stream input(scan);
  std::string text;
  char number[64];
  pnm::Read_Magic(input);
  const pgm_rows::Header header = pgm_rows::Read_Header_After_Magic(input);
  text += "gray " + std::to_string(header.Width) + "x" + std::to_string(header.Height) + "\n";
  gray_sweep::Trace_Paths(input, header, staff, levels, [&](glyphs::Path path) {
    for (auto n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
      const vectors::Vector v = lists::Element_Of(n)->End_Point;
      std::snprintf(number, sizeof number, "%.4f %.4f, ", v.X, v.Y);
      text += number;
    }
    text += "\n";
    glyphs::Release_Path(path);
  });
  return text;
}

// A P5 scan of LEVEL (column, row) from 0 (black) to 255.
template <typename Level>
std::string Pgm(int width, int height, Level level) {
  std::string pgm = "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pgm += static_cast<char>(level(x, y));
  }
  return pgm;
}

// A scan drawn as ASCII art: paper of 240, '#' ink of 40, 'h' of HALF (a
// little past halfway), 'm' of 90.
std::string Art_Scan(const std::vector<std::string>& art, int half) {
  return Pgm(static_cast<int>(art[0].size()), static_cast<int>(art.size()), [&](int x, int y) {
    const char c = art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    return c == '#' ? 40 : c == 'h' ? half : c == 'm' ? 90 : 240;
  });
}

TEST(Gray_Sweep, A_Small_Scan_Gives_Its_Outline) {
  // Paper of 240, a block of ink of 40 with a soft left edge (a column of
  // 130, just past half way) and a pixel of 90 below it: each vertex is a
  // unit edge's point, a vertical edge per row the sweep goes down.
  const std::string scan = Art_Scan({"......", ".h###.", ".h###.", "..m...", "......"}, 130);
  EXPECT_EQ(Traced(scan, 16),
            "gray 6x5\n2.1667 1.5000, 1.5000 2.4091, 1.4091 2.5000, 1.4091 3.5000, 1.5000 3.5909, "
            "2.5000 4.0000, 3.5000 4.0000, 4.5000 4.0000, 5.0000 3.5000, 5.0000 2.5000, "
            "4.5000 2.0000, 3.5000 2.0000, 2.8333 1.5000, 2.5000 1.1667, \n");
}

TEST(Gray_Sweep, A_Halo_Between_Strokes_Is_Paper) {
  // Two strokes of ink of 40 on paper of 240, ink of 128 (a little past
  // halfway) wicked into the gap between them: where ink crowds around a
  // pixel its threshold rises, so the middle of the gap is paper (a thin
  // hole), its ends, with less ink around, ink; the same level on its own,
  // with no ink near, is ink.
  const std::string scan = Art_Scan({"..........",  //
                                      ".##h##....",  //
                                      ".##h##..h.",  //
                                      ".##h##..h.",  //
                                      ".##h##....",  //
                                      ".........."},
                                     128);
  EXPECT_EQ(Traced(scan, 16),
            "gray 10x6\n"
            "3.5218 2.5000, 3.5218 3.5000, 3.5000 4.0000, 3.4782 3.5000, 3.4782 2.5000, "
            "3.5000 2.0000, \n"
            "8.3929 2.5000, 8.3929 3.5000, 8.5000 3.6071, 8.6071 3.5000, 8.6071 2.5000, "
            "8.5000 2.3929, \n"
            "1.0000 1.5000, 1.0000 2.5000, 1.0000 3.5000, 1.0000 4.5000, 1.5000 5.0000, "
            "2.5000 5.0000, 3.5000 4.6071, 4.5000 5.0000, 5.5000 5.0000, 6.0000 4.5000, "
            "6.0000 3.5000, 6.0000 2.5000, 6.0000 1.5000, 5.5000 1.0000, 4.5000 1.0000, "
            "3.5000 1.3929, 2.5000 1.0000, 1.5000 1.0000, \n");
}

TEST(Gray_Sweep, Rows_Levelled_Ahead_Give_The_Same_Paths) {
  // Over a million pixels, so that the rows are levelled on a thread of
  // their own: rings of ink on shaded paper.
  const std::string scan = Pgm(1100, 1000, [](int x, int y) {
    const double d = std::hypot(x % 100 - 50.0, y % 100 - 50.0);
    const double ink = std::fabs(d - 30.0) < 8.0 ? 0.8 : 0.0;
    return static_cast<int>(std::lround((230.0 - 0.05 * x) * (1.0 - ink)));
  });
  const std::string here = Traced(scan, 100);
  EXPECT_EQ(here, Traced(scan, 100, gray_sweep::Levels::Ahead));
  EXPECT_EQ(std::count(here.begin(), here.end(), '\n'), 1 + 2 * 11 * 10);
  // Cut in its last rows: the same error after the same paths.
  const std::string cut = scan.substr(0, scan.size() - 5000);
  std::string ahead_error, here_error;
  try {
    Traced(cut, 100, gray_sweep::Levels::Ahead);
  } catch (const errors::Error& e) {
    ahead_error = e.Full_Name();
  }
  try {
    Traced(cut, 100);
  } catch (const errors::Error& e) {
    here_error = e.Full_Name();
  }
  EXPECT_EQ(ahead_error, "IO.END_ERROR");
  EXPECT_EQ(here_error, ahead_error);
}

}  // namespace
