// The EPS reader: what it makes of a file, seen through the frame and the
// outline written back or the packed outline itself, for every operator it
// takes, and where it refuses one.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eps/eps_reader.hpp"
#include "eps/eps_writer.hpp"
#include "front/errors.hpp"
#include "text/memory_streams.hpp"
#include "text/parsers.hpp"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Reads TEXT with standard error captured; Echo() is what the reader wrote
// there.
class EPS_Reader_Test : public ::testing::Test {
protected:
  void SetUp() override { old_err_ = std::cerr.rdbuf(err_.rdbuf()); }
  void TearDown() override {
    std::cerr.rdbuf(old_err_);
    parsers::Close(p_);
  }

  glyphs::Glyph Read(const std::string& text) {
    Open(text);
    return eps_reader::Read_Glyph(p_);
  }
  // The outline read from TEXT, as Outline_Text shows it.
  std::string Outline(const std::string& text) {
    Open(text);
    return Outline_Text(eps_reader::Read_Outline(p_));
  }
  // The diagnostic line and the error name of TEXT, which must be refused.
  std::string Refusal(const std::string& text) {
    const std::size_t echoed = err_.str().size();
    try {
      Outline(text);
    } catch (const parsers::Parse_Error&) {
      std::string line = err_.str().substr(echoed);
      return line.substr(0, line.size() - 1);
    } catch (const errors::Error& e) {
      return e.Full_Name() + " : " + e.Message();
    }
    return "no error";
  }

  // Each block as its rule and paths, each path as its start point and
  // segments ("L x y", "C x1 y1 x2 y2 x3 y3"), then the frame.
  static std::string Outline_Text(const packed_outlines::Packed_Outline& o) {
    std::ostringstream text;
    const auto point = [&](vectors::Vector v) { text << ' ' << v.X << ' ' << v.Y; };
    std::size_t path = 0, segment = 0;
    for (const packed_outlines::Fill_Block& block : o.Blocks) {
      text << (block.Rule == packed_outlines::Fill_Rule::Even_Odd ? "eofill {" : "fill {");
      for (; path < block.Path_End; ++path) {
        text << " [";
        const std::uint64_t first = o.Segments[segment];
        point(o.Points[packed_outlines::First_Point(first) - 1]);
        for (; segment < o.Paths[path]; ++segment) {
          const std::uint64_t s = o.Segments[segment];
          const std::size_t k = packed_outlines::First_Point(s);
          text << (packed_outlines::Is_Cubic(s) ? ", C" : ", L");
          point(o.Points[k]);
          if (packed_outlines::Is_Cubic(s)) {
            point(o.Points[k + 1]);
            point(o.Points[k + 2]);
          }
        }
        text << " ]";
      }
      text << " } ";
    }
    text << "frame";
    point(o.Frame.Low);
    point(o.Frame.High);
    return text.str();
  }
  // The glyph read from TEXT, written back without debug markers.
  std::string Round_Trip(const std::string& text) {
    std::ostringstream out;
    eps_writer::Write_Glyph(Read(text), out, false);
    return out.str();
  }
  std::string Echo() const { return err_.str(); }

  void Open(const std::string& text) {
    parsers::Close(p_);
    input_ = std::make_unique<memory_streams::Memory_Stream>(text);
    p_ = parsers::Open_Stream(*input_);
  }

  std::unique_ptr<memory_streams::Memory_Stream> input_;
  parsers::Parser p_ = nullptr;
  std::ostringstream err_;
  std::streambuf* old_err_ = nullptr;
};

const std::string Square_Paths = Lines({"0 0 moveto", "0 10 lineto", "10 10 lineto",
                                        "10 0 lineto", "0 0 lineto", "0 0 0 setrgbcolor", "fill"});
const std::string Written_Square = Lines({"0 0 moveto", "0 10 lineto", "10 10 lineto",
                                          "10 0 lineto", "0 0 lineto", "0 0 0 setrgbcolor",
                                          "fill"});

std::string Written(const std::string& box) {
  return Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: " + box, "%%EndComments"}) +
         Written_Square;
}

TEST_F(EPS_Reader_Test, TheBoundingBoxStartsTheFrame) {
  const struct {
    const char* name;
    std::string header;
    std::string box;  // as the writer gives the frame back
  } cases[] = {
      {"a box around the outline", "%%BoundingBox: -5 -6 20 30\n", "-5 -6 20 30"},
      {"a box given upper right first", "%%BoundingBox: 20 30 -5 -6\n", "-5 -6 20 30"},
      {"a box with its x corners swapped", "%%BoundingBox: 20 -6 -5 30\n", "-5 -6 20 30"},
      {"the first of two boxes", "%%BoundingBox: -5 -6 20 30\n%%BoundingBox: -50 -60 200 300\n",
       "-5 -6 20 30"},
      {"an unusable box, then a usable one", "%%BoundingBox: (atend)\n%%BoundingBox: 1 2 3 4\n",
       "0 0 10 10"},
      {"a box inside the outline grows to hold it", "%%BoundingBox: 2 2 3 3\n", "0 0 10 10"},
      {"no box: the outline's own box", "", "0 0 10 10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round_Trip(c.header + Square_Paths), Written(c.box)) << c.name;
  }
}

TEST_F(EPS_Reader_Test, CarriageReturnsEndLines) {
  // One file three ways: line feeds, carriage returns alone, both.
  const std::string lf = Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: -5 -6 20 30",
                                "%%EndComments"}) +
                         Square_Paths;
  std::string cr = lf, crlf;
  for (char& c : cr) c = c == '\n' ? '\r' : c;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string expected = Written("-5 -6 20 30");
  EXPECT_EQ(Round_Trip(lf), expected);
  EXPECT_EQ(Round_Trip(cr), expected);
  EXPECT_EQ(p_->Line_Number, 10);
  EXPECT_EQ(Round_Trip(crlf), expected);
  EXPECT_EQ(p_->Line_Number, 10);  // a CR LF is one line end
}

TEST_F(EPS_Reader_Test, DiagnosticsCountLinesEndedByCarriageReturns) {
  EXPECT_THROW(Read("%!PS\r0 0 moveto\r\r1 1 frob\rfill\r"), parsers::Parse_Error);
  // The carriage return that ended the comment is shown escaped.
  EXPECT_EQ(Echo(), "%!PS\\x0d\nCurrent_Input:4:5: unknown operator \"frob\"\n");
}

TEST_F(EPS_Reader_Test, AHeaderWithoutPathsIsABlankGlyph) {
  for (const std::string& text :
       {Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 1 2 3 4", "%%EndComments"}),
        Lines({"%%BoundingBox: 1 2 3 4", "0 0 0 setrgbcolor"}),
        Lines({"%%BoundingBox: 1 2 3 4", "", "fill"})}) {
    const glyphs::Glyph g = Read(text);
    EXPECT_EQ(glyphs::Paths(g), nullptr) << text;
    EXPECT_EQ(glyphs::Frame(g).Low, (vectors::Vector{1, 2})) << text;
    EXPECT_EQ(glyphs::Frame(g).High, (vectors::Vector{3, 4})) << text;
  }
}

TEST_F(EPS_Reader_Test, AnInputThatEndsTooEarlyIsNoGlyph) {
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"nothing at all", "", "unexpected end of input"},
      {"a moveto only", "0 0 moveto\n", "unexpected end of input before fill or stroke"},
      {"inside a path", "0 0 moveto\n0 10 lineto\n", "unexpected end of input before fill or stroke"},
      {"after a whole path, without a line end",
       "0 0 moveto 0 10 lineto 10 10 lineto 10 0 lineto", "unexpected end of input before fill or stroke"},
      {"in the second path", Square_Paths.substr(0, Square_Paths.find("0 0 0 setrgbcolor")) +
                                 "20 20 moveto\n20 30 lineto\n0 0 0 setrgbcolor\n",
       "unexpected end of input before fill or stroke"},
  };
  for (const auto& c : cases) {
    try {
      Read(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const errors::End_Error& e) {
      EXPECT_EQ(e.Full_Name(), "IO.END_ERROR") << c.name;
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
}

// Every operator of the subset, with what it makes of the paths.
TEST_F(EPS_Reader_Test, EveryOperatorItTakes) {
  const struct {
    const char* name;
    std::string paths;
    std::string outline;
  } cases[] = {
      {"moveto, lineto, fill: a path closed back to its start",
       "0 0 moveto 0 10 lineto 10 0 lineto fill",
       "fill { [ 0 0, L 0 10, L 10 0, L 0 0 ] } frame 0 0 10 10"},
      {"curveto", "0 0 moveto 1 2 3 4 5 6 curveto fill",
       "fill { [ 0 0, C 1 2 3 4 5 6, L 0 0 ] } frame 0 0 5 6"},
      // The frame holds the point of the moveto all the same.
      {"rmoveto from the current point, a moveto alone dropped",
       "10 10 moveto 5 5 rmoveto 0 10 rlineto 10 0 rlineto fill",
       "fill { [ 15 15, L 15 25, L 25 25, L 15 15 ] } frame 10 10 25 25"},
      {"rmoveto after a path, from its last point", "0 0 moveto 4 0 lineto 0 4 rmoveto 0 4 rlineto fill",
       "fill { [ 0 0, L 4 0, L 0 0 ] [ 4 4, L 4 8, L 4 4 ] } frame 0 0 4 8"},
      {"rlineto and rcurveto from the current point",
       "1 1 moveto 2 0 rlineto 0 1 1 2 -2 3 rcurveto fill",
       "fill { [ 1 1, L 3 1, C 3 2 4 3 1 4, L 1 1 ] } frame 1 1 4 4"},
      {"closepath, and a segment after it from the closed path's start",
       "0 0 moveto 0 4 lineto 4 4 lineto closepath 4 0 lineto 4 -4 lineto fill",
       "fill { [ 0 0, L 0 4, L 4 4, L 0 0 ] [ 0 0, L 4 0, L 4 -4, L 0 0 ] } frame 0 -4 4 4"},
      {"closepath of a path back at its start adds no segment",
       "0 0 moveto 0 4 lineto 4 0 lineto 0 0 lineto closepath closepath fill",
       "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4"},
      {"newpath drops the paths not painted, and their points",
       "50 50 moveto 60 50 lineto 50 60 lineto newpath 0 0 moveto 0 4 lineto 4 0 lineto fill",
       "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4"},
      {"gsave before a path, grestore dropping it",
       "gsave 50 50 moveto 60 50 lineto 50 60 lineto grestore gsave 0 0 moveto 0 4 lineto 4 0 lineto "
       "fill grestore",
       "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4"},
      {"stroke paints as fill", "0 0 moveto 0 4 lineto 4 0 lineto stroke",
       "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4"},
      {"eofill, and blocks one after the other",
       "0 0 moveto 0 4 lineto 4 0 lineto eofill 8 0 moveto 8 4 lineto 12 0 lineto fill",
       "eofill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } fill { [ 8 0, L 8 4, L 12 0, L 8 0 ] } frame 0 0 12 4"},
      {"a paint with nothing to paint is an empty block", "fill 0 0 moveto 0 4 lineto fill",
       "fill { } fill { [ 0 0, L 0 4, L 0 0 ] } frame 0 0 0 4"},
      {"rectfill and setrgbcolor passed over",
       "1 0 0 setrgbcolor 0 0 moveto -2 -2 4 4 rectfill 0 4 lineto 4 0 lineto 0 0 0 setrgbcolor fill",
       "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4"},
      {"numbers with exponents, and on lines before their operator",
       "0e0\n-0.5E1 moveto 2.5e+1\n1e-1 lineto fill",
       "fill { [ 0 -5, L 25 0.1, L 0 -5 ] } frame 0 -5 25 0.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Outline(c.paths + "\n"), c.outline) << c.name;
  }
}

// What it refuses, and where: the diagnostic line for the parse errors.
TEST_F(EPS_Reader_Test, WhatItRefuses) {
  const struct {
    std::string paths;
    std::string refusal;
  } cases[] = {
      // The count of numbers of every operator, one too few and one too many.
      {"1 moveto", "Current_Input:1:3: moveto needs 2 numbers, found 1"},
      {"1 2 3 rmoveto", "Current_Input:1:7: rmoveto needs 2 numbers, found 3"},
      {"0 0 moveto 1 lineto", "Current_Input:1:14: lineto needs 2 numbers, found 1"},
      {"0 0 moveto 1 2 3 rlineto", "Current_Input:1:18: rlineto needs 2 numbers, found 3"},
      {"0 0 moveto 1 2 3 4 5 curveto", "Current_Input:1:22: curveto needs 6 numbers, found 5"},
      {"0 0 moveto 1 2 3 4 5 6 7 rcurveto", "Current_Input:1:24: too many numbers before an operator"},
      {"0 0 moveto 1 closepath", "Current_Input:1:14: closepath needs 0 numbers, found 1"},
      {"1 newpath", "Current_Input:1:3: newpath needs 0 numbers, found 1"},
      {"1 gsave", "Current_Input:1:3: gsave needs 0 numbers, found 1"},
      {"1 grestore", "Current_Input:1:3: grestore needs 0 numbers, found 1"},
      {"0 0 moveto 1 fill", "Current_Input:1:14: fill needs 0 numbers, found 1"},
      {"0 0 moveto 1 stroke", "Current_Input:1:14: stroke needs 0 numbers, found 1"},
      {"0 0 moveto 1 eofill", "Current_Input:1:14: eofill needs 0 numbers, found 1"},
      {"1 2 3 rectfill", "Current_Input:1:7: rectfill needs 4 numbers, found 3"},
      {"1 2 setrgbcolor", "Current_Input:1:5: setrgbcolor needs 3 numbers, found 2"},
      // Segments need a current point; a paint ends it.
      {"1 1 lineto", "Current_Input:1:5: lineto before any moveto"},
      {"1 1 rlineto", "Current_Input:1:5: rlineto before any moveto"},
      {"1 2 3 4 5 6 curveto", "Current_Input:1:13: curveto before any moveto"},
      {"1 2 3 4 5 6 rcurveto", "Current_Input:1:13: rcurveto before any moveto"},
      {"1 1 rmoveto", "Current_Input:1:5: rmoveto before any moveto"},
      {"0 0 moveto 0 1 lineto fill 1 1 lineto", "Current_Input:1:32: lineto before any moveto"},
      {"0 0 moveto 0 1 lineto gsave", "Current_Input:1:23: gsave after a path has begun"},
      // Words outside the subset before the first paint.
      {"0 0 moveto 0 1 lineto showpage", "Current_Input:1:23: unknown operator \"showpage\""},
      {"0 0 moveto 1.2.3 1 lineto", "Current_Input:1:12: malformed number \"1.2.3\""},
      {"0 0 moveto +1 1 lineto", "Current_Input:1:12: malformed number \"+1\""},
      {"0 0 moveto 1e400 1 lineto", "Current_Input:1:12: number out of range"},
      {"1 2", "Current_Input:1:1: numbers without an operator"},
      // After a paint, the words of the subset are read as before.
      {"0 0 moveto 0 1 lineto fill 1 lineto", "Current_Input:1:30: lineto needs 2 numbers, found 1"},
      {"0 0 moveto 0 1 lineto fill 1e400 showpage", "Current_Input:1:28: number out of range"},
      {"0 0 moveto 0 1 lineto fill\n1 2 3 4\n5 6 7 8 moveto",
       "Current_Input:3:5: too many numbers before an operator"},
      {"0 0 moveto 0 1 lineto fill 0 0 moveto 0 1", "IO.END_ERROR : unexpected end of input before fill or stroke"},
      // Cut after a paint, in a word that begins an operator of the subset.
      {"0 0 moveto 0 1 lineto fill\n0 0 movet", "IO.END_ERROR : unexpected end of input inside an operation"},
  };
  for (const auto& c : cases) {
    // Cut cases end without a line end.
    const bool cut = c.refusal.rfind("IO.", 0) == 0 && c.paths.find("movet") != std::string::npos;
    EXPECT_EQ(Refusal(c.paths + (cut ? "" : "\n")), c.refusal) << c.paths;
  }
}

// After a paint, a word outside the subset is the end of the glyph, as the
// page's end is in the files of other tools: what was not painted by then
// is dropped, and nothing after it is read.
TEST_F(EPS_Reader_Test, AWordOutsideTheSubsetAfterAPaintEndsTheGlyph) {
  const std::string painted = "0 0 moveto 0 4 lineto 4 0 lineto fill\n";
  const std::string outline = "fill { [ 0 0, L 0 4, L 4 0, L 0 0 ] } frame 0 0 4 4";
  for (const char* end :
       {"showpage\n%%EOF\n", "showpage", "end\n", "restore\n", "cleartomark\n",
        "countdictstack exch sub { end } repeat\n", "1.2.3 x\n", "+5 0 moveto\n",
        "1 2 3 4 5 6 7 8 9 roll\n",
        // The paths begun after the paint, and everything after the word.
        "50 50 moveto 60 60 lineto showpage 1e400 frob\n1 lineto\n",
        // An input cut in a word that begins no operator of the subset.
        "showp"}) {
    EXPECT_EQ(Outline(painted + end), outline) << end;
  }
  // Without a path painted first, the same words are refused.
  EXPECT_EQ(Refusal("showpage\n"), "Current_Input:1:1: unknown operator \"showpage\"");
}

}  // namespace
