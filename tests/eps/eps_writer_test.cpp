// The EPS writer: whole files, line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eps/eps_writer.hpp"
#include "outline/cubics.hpp"
#include "outline/straights.hpp"
#include "outline/transforms.hpp"

namespace {

using glyphs::Glyph;
using glyphs::Path;
using vectors::Vector;

// A straight is given by its end point alone; it starts where the segment before it ends, and the
// first one where the last ends. The points 0 0, 10 0, 10 10 therefore make a closed triangle.
Path Straights(std::initializer_list<Vector> ends) {
  Path p = nullptr;
  for (Vector v : ends) p = lists::Append(p, straights::New_Straight(v));
  return p;
}

Glyph Frame_Glyph(double x1, double y1, double x2, double y2) {
  Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, x1, y1, x2, y2);
  return g;
}

std::string Written(Glyph g, bool debug) {
  std::ostringstream out;
  eps_writer::Write_Glyph(g, out, debug);
  return out.str();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The four frame numbers all differ and the frame is wider than the outline, so a swapped corner
// or a box taken from the outline would show in the text.
Glyph Triangle() {
  Glyph g = Frame_Glyph(-10, -20, 30, 40);
  glyphs::Add_Path(g, Straights({{0, 0}, {10, 0}, {10, 10}}));
  return g;
}

// The lines every file begins and ends with, around its paths.
std::string Header(const std::string& box, bool debug) {
  return Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: " + box, "%%EndComments"}) +
         (debug ? "1 0 0 setrgbcolor\n" : "");
}
// Debug files stroke the outline instead of filling it, in black again after the red that the
// header sets for the markers.
std::string Trailer(bool debug) { return Lines({"0 0 0 setrgbcolor", debug ? "stroke" : "fill"}); }
std::string File(const std::string& box, const std::vector<std::string>& paths, bool debug) {
  return Header(box, debug) + Lines(paths) + Trailer(debug);
}

TEST(EPS_Writer, Triangle) {
  EXPECT_EQ(Written(Triangle(), false),
            File("-10 -20 30 40", {"10 10 moveto", "0 0 lineto", "10 0 lineto", "10 10 lineto"},
                 false));
}

TEST(EPS_Writer, Triangle_With_Debug_Markers) {
  // A marker is a 4 by 4 square centred on a segment's end point: 10 0 gives 8 -2 4 4. It follows
  // its segment, and the moveto gets none, so the closing point is marked once.
  EXPECT_EQ(Written(Triangle(), true),
            File("-10 -20 30 40",
                 {"10 10 moveto", "0 0 lineto", "-2 -2 4 4 rectfill", "10 0 lineto",
                  "8 -2 4 4 rectfill", "10 10 lineto", "8 8 4 4 rectfill"},
                 true));
}

TEST(EPS_Writer, Cubic_First_Starts_At_The_Last_End_Point) {
  Glyph g = Frame_Glyph(0, 0, 0.5, 2.0);
  // New_Cubic takes the end point first and the two control points after it, while curveto wants
  // the end point last: 5 6 moves behind 1 2 3 4.
  Path p = lists::Append(Path{nullptr}, cubics::New_Cubic({5, 6}, {1, 2}, {3, 4}));
  p = lists::Append(p, straights::New_Straight({0.5, -0.25}));
  glyphs::Add_Path(g, p);
  EXPECT_EQ(Written(g, false),
            File("0 0 .5 2", {".5 -.24999 moveto", "1 2 3 4 5 6 curveto", ".5 -.24999 lineto"},
                 false));
}

// The inner square runs the other way round than the outer one. Under PostScript's nonzero fill it
// is a hole only while both are painted by one fill; a fill after each path would blacken it.
TEST(EPS_Writer, Two_Paths_Are_Two_Subpaths_Filled_Once) {
  Glyph g = Frame_Glyph(0, 0, 3, 3);
  glyphs::Add_Path(g, Straights({{0, 0}, {3, 0}, {3, 3}, {0, 3}}));
  glyphs::Add_Path(g, Straights({{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
  EXPECT_EQ(Written(g, false), File("0 0 3 3",
                                    {"0 3 moveto", "0 0 lineto", "3 0 lineto", "3 3 lineto",
                                     "0 3 lineto", "2 1 moveto", "1 1 lineto", "1 2 lineto",
                                     "2 2 lineto", "2 1 lineto"},
                                    false));
}

TEST(EPS_Writer, Glyph_Without_Paths) {
  // Header and trailer are written even with nothing between them, so a blank glyph still gives a
  // whole file.
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    EXPECT_EQ(Written(Frame_Glyph(-1.5, 0, 128.875, 400), debug),
              File("-1.5 0 128.8750 400", {}, debug));
  }
}

// A negative staff height scales by a negative factor: the outline turns by
// half a turn, and the box still names its lower left corner first.
TEST(EPS_Writer, A_Turned_Frame_Is_Written_Lower_Left_First) {
  Glyph g = Triangle();
  // The corner 30 40 becomes -60 -80 and -10 -20 becomes 20 40, so low and high change places.
  // Zero coordinates times -2 must still be written as 0, without a sign.
  transforms::Scale(g, -2.0);
  EXPECT_EQ(Written(g, false),
            File("-60 -80 20 40",
                 {"-20 -20 moveto", "0 0 lineto", "-20 0 lineto", "-20 -20 lineto"}, false));
}

TEST(EPS_Writer, Writing_Leaves_The_Outline_Alone) {
  // The starting point comes from the end of the path, so the writer has to look there first; a
  // second run with the same text shows that this changed nothing.
  Glyph g = Triangle();
  const std::string first = Written(g, true);
  EXPECT_EQ(Written(g, true), first);
  EXPECT_EQ(lists::Length(lists::Last_Element(glyphs::Paths(g))), 3);
}

TEST(EPS_Writer, A_Path_Without_Segments_Is_Refused) {
  std::ostringstream out;
  // An empty path has no last end point to start from.
  EXPECT_THROW(eps_writer::Write_Path(Path{nullptr}, out, false), errors::Index_Error);
}

TEST(EPS_Writer, Named_File) {
  Glyph g = Triangle();
  const std::string name = testing::TempDir() + "eps_writer_test.eps";
  {
    // The old text is longer than the new one, so any part of it left behind would spoil the
    // comparison. The block closes the stream, which puts the text on disk before the writer opens
    // the file.
    std::ofstream old(name);
    old << "a longer text that must be replaced entirely\n" << std::string(400, 'x');
  }
  eps_writer::Write_Glyph(g, name, false);
  // Binary mode keeps the line ends as they are in the file.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), Written(g, false));
  std::remove(name.c_str());

  EXPECT_THROW(eps_writer::Write_Glyph(g, testing::TempDir() + "no-such-folder/x.eps", false),
               errors::Name_Error);
  // /dev/full can be opened but takes no bytes. So short a text may stay in the stream's buffer
  // until it is flushed, so the error is seen only if the writer checks after that.
  EXPECT_THROW(eps_writer::Write_Glyph(g, "/dev/full", false), errors::Device_Error);
}

}  // namespace
