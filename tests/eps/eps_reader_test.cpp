// The EPS reader: what it makes of a file, seen through the frame and the
// outline written back, and where it refuses one.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "text/memory_streams.hpp"
#include "text/parsers.hpp"

namespace {

// Each line gets its own line end, the last one too, so texts made here can be joined with +
// without running two lines together.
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
  // The stream buffer goes back before the fixture is destroyed; std::cerr would otherwise keep
  // pointing into err_ after that is gone.
  void TearDown() override {
    std::cerr.rdbuf(old_err_);
    parsers::Close(p_);
  }

  glyphs::Glyph Read(const std::string& text) {
    // The old parser is closed first, because the assignment to input_ below destroys the stream
    // it was opened on. On a test's first call p_ is still null.
    parsers::Close(p_);
    input_ = std::make_unique<memory_streams::Memory_Stream>(text);
    // p_ is set before the glyph is read, so when Read_Glyph throws, the next Read or TearDown
    // still closes this parser. After a good read it stays open, which lets a test look at its
    // Line_Number.
    p_ = parsers::Open_Stream(*input_);
    return eps::Read_Glyph(p_);
  }
  // The glyph read from TEXT, written back without debug markers.
  std::string Round_Trip(const std::string& text) {
    std::ostringstream out;
    eps::Write_Glyph(Read(text), out, false);
    return out.str();
  }
  std::string Echo() const { return err_.str(); }

  std::unique_ptr<memory_streams::Memory_Stream> input_;
  parsers::Parser p_ = nullptr;
  std::ostringstream err_;
  std::streambuf* old_err_ = nullptr;
};

// A closed square of 10 by 10. Its last segment ends at 0 0, where its moveto stands, so a writer
// that starts a path at its last end point gives the same lines back.
const std::string Square_Paths = Lines({"0 0 moveto", "0 10 lineto", "10 10 lineto",
                                        "10 0 lineto", "0 0 lineto", "0 0 0 setrgbcolor", "fill"});
const std::string Written_Square = Lines({"0 0 moveto", "0 10 lineto", "10 10 lineto",
                                          "10 0 lineto", "0 0 lineto", "0 0 0 setrgbcolor",
                                          "fill"});

std::string Written(const std::string& box) {
  return Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: " + box, "%%EndComments"}) +
         Written_Square;
}

// Each row reads the same square behind another header. Corners are put in order for x and y
// separately, the first of two good boxes counts, and a box too small is enlarged: 2 2 3 3 joined
// with the square's 0 0 10 10 gives 0 0 10 10.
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
  // The text has no carriage returns of its own, so exchanging every line feed leaves one line end
  // per line.
  for (char& c : cr) c = c == '\n' ? '\r' : c;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string expected = Written("-5 -6 20 30");
  EXPECT_EQ(Round_Trip(lf), expected);
  EXPECT_EQ(Round_Trip(cr), expected);
  // Three header lines and seven path lines make 10. Round_Trip leaves the parser open, so its
  // count can still be read here.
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
  // None of these texts has a moveto; a colour or a fill on its own makes no path and is no error
  // either.
  for (const std::string& text :
       {Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 1 2 3 4", "%%EndComments"}),
        Lines({"%%BoundingBox: 1 2 3 4", "0 0 0 setrgbcolor"}),
        Lines({"%%BoundingBox: 1 2 3 4", "", "fill"})}) {
    const glyphs::Glyph g = Read(text);
    EXPECT_EQ(glyphs::Paths(g), nullptr) << text;
    // With no outline to hold, the frame is exactly the box 1 2 3 4, its first two numbers the low
    // corner and its last two the high one.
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
  // The error is caught by hand, as its name and message are compared too. An input with nothing
  // in it has a shorter message than one that breaks off after a path has begun, even where that
  // path is whole or an earlier one came before it.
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

}  // namespace
