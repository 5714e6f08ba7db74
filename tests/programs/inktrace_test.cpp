// The inktrace program itself: its lines on standard error, its EPS on
// standard output and its exit status, on small drawn bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

run_program::Run_Result Trace(const std::vector<std::string>& args, const std::string& input,
                              const std::string& stdout_path = "") {
  return Run_Program(INKTRACE_PATH, args, input, stdout_path);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Progress(const std::vector<std::string>& steps) {
  std::vector<std::string> lines;
  for (const std::string& step : steps) lines.push_back("inktrace: " + step);
  return Lines(lines);
}

const std::string Ring = pbm_art::Pbm({"###", "#.#", "###"});

// A disc of radius 12 with a speck beside it, and a dot on its own.
const std::string Disc_And_Speck = pbm_art::Pbm(32, 28, [](int c, int r) {
  return (c - 13) * (c - 13) + (r - 13) * (r - 13) <= 144 || (c == 30 && r == 26);
});
const std::string Dot = pbm_art::Pbm({"....", ".##.", "...."});

// The progress lines say what was done to the paths, in the order it was
// done to each: no line for a stage that no path went through.
TEST(Inktrace, ProgressLinesSayWhatWasDone) {
  const std::string read = "reading PBM from standard input";
  const std::string stairs = "removing pixel stairs";
  const std::string curves = "making cubic bezier curves";
  const std::string specks = "removing specks and holes";
  const std::string smooth = "smoothing ragged edges";
  const std::vector<std::string> tail = {"translating to center", "scaling to interline space",
                                         "writing EPS to standard output", "finished successfully"};
  auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return Progress(head);
  };
  struct Case {
    std::vector<std::string> options;
    const std::string& input;
    std::string err;
  } cases[] = {
      {{}, Disc_And_Speck, with({read, stairs, curves})},
      {{"-s"}, Disc_And_Speck, with({read, stairs})},
      {{"--straight"}, Disc_And_Speck, with({read, stairs})},
      {{"-p"}, Disc_And_Speck, with({read})},
      {{"-p", "-s", "-p"}, Disc_And_Speck, with({read})},
      {{"--specks=2"}, Disc_And_Speck, with({read, specks, stairs, curves})},
      // The ring's hole is one pixel: filled.
      {{"--specks=1", "-p"}, Ring, with({read, specks})},
      {{"--specks=1", "-p"}, Dot, with({read})},
      // The disc is smoothed; the speck, too small for it, keeps its pixels.
      {{"--smooth=1", "-s"}, Disc_And_Speck, with({read, smooth})},
      {{"--smooth=1"}, Disc_And_Speck, with({read, smooth, curves})},
      {{"--specks=1", "--smooth=1", "-p"}, Disc_And_Speck, with({read, specks})},
      // A dot keeps its pixel outline: neither stairs nor curves.
      {{}, Dot, with({read})},
      {{"-q"}, Disc_And_Speck, ""},
      {{"--quiet", "-d"}, Disc_And_Speck, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"400", "0", "3"});
    const auto run = Trace(args, c.input);
    EXPECT_EQ(run.Status, 0) << args[0];
    EXPECT_EQ(run.Err, c.err) << (c.options.empty() ? "" : c.options[0]);
    EXPECT_NE(run.Out, "");
  }
}

TEST(Inktrace, ABitmapOfSpecksAloneSaysSo) {
  const std::string specks = pbm_art::Pbm({"#....", ".....", "...##"});
  const auto run = Trace({"--specks=2", "400", "0", "0"}, specks);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, Progress({"reading PBM from standard input",
                               "only specks found, no glyph left"}));
}

TEST(Inktrace, AllWhiteBitmapIsAFailureWithoutOutput) {
  const std::string white = pbm_art::Pbm({"....", "...."});
  const auto loud = Trace({"400", "0", "0"}, white);
  EXPECT_EQ(loud.Status, 1);
  EXPECT_EQ(loud.Out, "");
  EXPECT_EQ(loud.Err, Progress({"reading PBM from standard input", "no black pixels found"}));
  const auto quiet = Trace({"-q", "400", "0", "0"}, white);
  EXPECT_EQ(quiet.Status, 1);
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(quiet.Err, "");
}

// The whole of standard error and output for each kind of failure; the
// malformed input tables hold the many inputs of each kind.
TEST(Inktrace, ErrorsAreReportedInTheirForm) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {"a usage error points to the help", {"-x", "10", "20", "30"}, Ring,
       "inktrace: Option -x is invalid.\ninktrace: Try --help for more information.\n"},
      {"a parameter error stops before reading", {"abc", "1", "1"}, Ring,
       "inktrace: Staff height must be a non-zero number.\n"},
      {"an input error follows the progress line", {"400", "0", "0"}, "P4\n12",
       "inktrace: reading PBM from standard input\n\nraised IO.END_ERROR : unexpected end of "
       "input\n"},
      {"quiet leaves the report alone", {"-q", "400", "0", "0"}, "P4\n0 5\n",
       "\nraised CHECKS.RANGE_ERROR : header width is 0\n"},
  };
  for (const Case& c : cases) {
    const auto run = Trace(c.args, c.input);
    EXPECT_EQ(run.Status, 1) << c.name;
    EXPECT_EQ(run.Out, "") << c.name;
    EXPECT_EQ(run.Err, c.err) << c.name;
  }
}

TEST(Inktrace, ScanOptionsAreChecked) {
  const char* const specks = "Specks must be a whole number of pixels, 0 or more.";
  const char* const smooth = "Smoothing must be a number of pixels from 0 to 100.";
  const char* const corners = "Corners must be a number of degrees from 0 to 180.";
  struct Case {
    const char* option;
    const char* err;
  } cases[] = {
      {"--specks=-1", specks},
      {"--specks=", specks},
      {"--specks=abc", specks},
      {"--specks=2.5", specks},
      {"--specks=+2", specks},
      {"--smooth=-2", smooth},
      {"--smooth=x", smooth},
      {"--smooth=.", smooth},
      {"--smooth=1.2.3", smooth},
      {"--smooth=100.5", smooth},
      {"--smooth=100.00000000000000000001", smooth},
      {"--smooth=1e1", smooth},
      {"--corners=181", corners},
      {"--corners=180.00000000000000000001", corners},
      {"--corners=", corners},
  };
  for (const Case& c : cases) {
    const auto run = Trace({c.option, "400", "0", "3"}, Ring);
    EXPECT_EQ(run.Status, 1) << c.option;
    EXPECT_EQ(run.Out, "") << c.option;
    EXPECT_EQ(run.Err, std::string("inktrace: ") + c.err + "\n") << c.option;
  }
}

// Every option value by one rule: any number of digits, leading zeros and
// "-0" included, the value they name within the range, its ends too.
TEST(Inktrace, OptionValuesAreReadByTheirValue) {
  const std::string disc = pbm_art::Pbm(30, 30, [](int c, int r) {
    return (c - 15) * (c - 15) + (r - 15) * (r - 15) <= 100 || (c == 2 && r == 2);
  });
  const auto out = [&](std::vector<std::string> options) {
    options.insert(options.begin(), "-q");
    options.insert(options.end(), {"40", "15", "15"});
    const auto run = Trace(options, disc);
    EXPECT_EQ(run.Status, 0) << options[1] << "\n" << run.Err;
    EXPECT_NE(run.Out, "") << options[1];
    return run.Out;
  };
  const std::string plain = out({});
  const std::string smoothed = out({"--smooth=2"});
  const struct {
    std::vector<std::string> options;
    const std::string& same_as;
  } cases[] = {
      {{"--specks=-0"}, plain},
      {{"--smooth=-0"}, plain},
      {{"--smooth=2", "--corners=-0"}, out({"--smooth=2", "--corners=0"})},
      {{"--smooth=002.000"}, smoothed},
      {{"--specks=00000000000000000000001"}, out({"--specks=1"})},
      {{"--smooth=100"}, out({"--smooth=0100.0"})},
      {{"--smooth=2", "--corners=180"}, out({"--smooth=2", "--corners=180.000"})},
      {{"--smooth=99.99999999999999999999999"}, out({"--smooth=100"})},
      {{"--jobs=00000000000000000001"}, plain},
      {{"-j", "0016"}, plain},
  };
  for (const auto& c : cases) EXPECT_EQ(out(c.options), c.same_as) << c.options.back();
  EXPECT_NE(smoothed, plain);
  // Beyond what 64 bits hold, a speck is any path: none is left.
  const auto every = Trace({"--specks=123456789012345678901234567890", "40", "15", "15"}, disc);
  EXPECT_EQ(every.Status, 1);
  EXPECT_EQ(every.Err, Progress({"reading PBM from standard input", "only specks found, no glyph left"}));
}

TEST(Inktrace, ScanChoosesWhatTheOptionsLeaveUnsaid) {
  // A disc with a ragged rim and dust about it, at a staff height of 120:
  // --scan means specks of 3 pixels and a smoothing of 2.
  const std::string scan = pbm_art::Pbm(60, 60, [](int c, int r) {
    const int d = (c - 30) * (c - 30) + (r - 30) * (r - 30);
    return d <= 400 + ((c * 7 + r * 13) % 5) * 20 || (c % 17 == 3 && r % 19 == 2);
  });
  const auto out = [&](std::vector<std::string> options) {
    options.insert(options.begin(), "-q");
    options.insert(options.end(), {"120", "30", "30"});
    const auto run = Trace(options, scan);
    EXPECT_EQ(run.Status, 0) << options[1];
    return run.Out;
  };
  const std::string plain = out({});
  EXPECT_EQ(out({"--scan"}), out({"--specks=3", "--smooth=2"}));
  EXPECT_EQ(out({"--specks=0", "--scan", "--smooth=0"}), plain);
  EXPECT_EQ(out({"--scan", "--smooth=0"}), out({"--specks=3"}));
  EXPECT_EQ(out({"--scan", "--corners=90"}), out({"--specks=3", "--smooth=2", "--corners=90"}));
  EXPECT_NE(out({"--scan"}), plain);
  // A negative staff height turns the glyph and cleans it all the same.
  const auto turned = [&](std::vector<std::string> options) {
    options.insert(options.end(), {"-q", "-120", "30", "30"});
    return Trace(options, scan).Out;
  };
  EXPECT_EQ(turned({"--scan"}), turned({"--specks=3", "--smooth=2"}));
  EXPECT_NE(turned({"--scan"}), turned({"--specks=3"}));
}

TEST(Inktrace, VersionGoesToStandardOutput) {
  const auto version = Trace({"--version"}, "");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "inktrace v" INK_VERSION " https://example.org/inktools\n");
  EXPECT_EQ(version.Err, "");
}

std::string Eps(const std::string& box, const std::vector<std::string>& paths,
                const std::string& paint = "fill") {
  std::string text = "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: " + box + "\n%%EndComments\n";
  for (const std::string& line : paths) text += line + "\n";
  return text + "0 0 0 setrgbcolor\n" + paint + "\n";
}

TEST(Inktrace, TracesPixelOutlines) {
  // With 400 / height = 1 and the centre at the bottom left corner, the EPS
  // shows the traced corners themselves.
  struct Case {
    const char* name;
    std::vector<std::string> art;
    std::string eps;
  } cases[] = {
      {"single pixel",
       {"#"},
       Eps("0 0 1 1", {"1 0 moveto", "0 0 lineto", "0 1 lineto", "1 1 lineto", "1 0 lineto"})},
      {"ring: the hole closes first, counter-clockwise",
       {"###", "#.#", "###"},
       Eps("0 0 3 3", {"1 1 moveto", "2 1 lineto", "2 2 lineto", "1 2 lineto", "1 1 lineto",
                       "3 0 moveto", "0 0 lineto", "0 3 lineto", "3 3 lineto", "3 0 lineto"})},
      {"diagonal pixels share one pinched path",
       {"#.", ".#"},
       Eps("0 0 2 2", {"2 0 moveto", "1 0 lineto", "1 1 lineto", "0 1 lineto", "0 2 lineto",
                       "1 2 lineto", "1 1 lineto", "2 1 lineto", "2 0 lineto"})},
      {"U shape joins two outlines into one",
       {"###", "#.#"},
       Eps("0 0 3 2", {"3 0 moveto", "2 0 lineto", "2 1 lineto", "1 1 lineto", "1 0 lineto",
                       "0 0 lineto", "0 2 lineto", "3 2 lineto", "3 0 lineto"})},
      {"long straight sides have no inner vertices",
       {"..#", "..#", "..#", "..#"},
       Eps("0 0 3 4", {"3 0 moveto", "2 0 lineto", "2 4 lineto", "3 4 lineto", "3 0 lineto"})},
  };
  for (const Case& c : cases) {
    const std::string cy = std::to_string(c.art.size());
    const auto run = Trace({"-q", "-p", "400", "0", cy}, pbm_art::Pbm(c.art));
    EXPECT_EQ(run.Status, 0) << c.name;
    EXPECT_EQ(run.Err, "") << c.name;
    EXPECT_EQ(run.Out, c.eps) << c.name;
  }
}

TEST(Inktrace, MovesTheCentreToTheOriginAndScales) {
  // One pixel at x 30..31, y 60..61 of a 40 x 100 bitmap; centre (30, 40)
  // from the top is (30, 60) from the bottom; 400 / 200 doubles.
  const std::string pbm = pbm_art::Pbm(40, 100, [](int c, int r) { return c == 30 && r == 39; });
  const auto run = Trace({"-q", "-p", "200", "30", "40"}, pbm);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, Eps("-60 -120 20 80", {"2 0 moveto", "0 0 lineto", "0 2 lineto",
                                            "2 2 lineto", "2 0 lineto"}));
}

TEST(Inktrace, DebugMarksEveryVertexAndStrokes) {
  const auto run = Trace({"-q", "-d", "-p", "400", "0", "1"}, pbm_art::Pbm({"#"}));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, Eps("0 0 1 1",
                         {"1 0 0 setrgbcolor", "1 0 moveto", "0 0 lineto", "-2 -2 4 4 rectfill",
                          "0 1 lineto", "-2 -1 4 4 rectfill", "1 1 lineto", "-1 -1 4 4 rectfill",
                          "1 0 lineto", "-1 -2 4 4 rectfill"},
                         "stroke"));
}

TEST(Inktrace, StairsAndCurvesReworkTheOutline) {
  // Each short edge becomes its midpoint, and the vertices at its ends go.
  const auto bump = Trace({"-q", "-s", "400", "0", "3"}, pbm_art::Pbm({".#.", "###", "###"}));
  EXPECT_EQ(bump.Out, Eps("0 0 3 3", {"3 1 moveto", "0 1 lineto", ".5 2 lineto", "1 2.5 lineto",
                                      "1.5 3 lineto", "2 2.5 lineto", "2.5 2 lineto",
                                      "3 1 lineto"}));
  // The square's sides are not short, but its corners round into curves;
  // the pinhole keeps its pixel outline.
  const auto ring = Trace({"-q", "400", "0", "3"}, Ring);
  EXPECT_EQ(ring.Out, Eps("0 0 3 3", {"1 1 moveto", "2 1 lineto", "2 2 lineto", "1 2 lineto",
                                      "1 1 lineto", "3 0 moveto",
                                      ".5 -.49999 -.5 .49999 0 3 curveto",
                                      "2.5 3.5 3.5 2.5 3 0 curveto"}));
}

TEST(Inktrace, CommentsInTheHeaderAreSkipped) {
  // The comment hides the digits 12; the '#' right after the width ends it;
  // one right after the height starts a comment, the raster after it.
  const std::string pixel = std::string("\x80", 1);
  for (const std::string& header : {std::string("P4\n# 12 x\n1 1\n"), std::string("P4 1#x\n1\n"),
                                    std::string("P4 1 1#c\n")}) {
    const auto run = Trace({"-q", "-p", "400", "0", "1"}, header + pixel);
    EXPECT_EQ(run.Status, 0) << header;
    EXPECT_EQ(run.Out, Eps("0 0 1 1", {"1 0 moveto", "0 0 lineto", "0 1 lineto", "1 1 lineto",
                                       "1 0 lineto"}));
  }
}

TEST(Inktrace, AFailedWriteIsAnError) {
  const auto run = Trace({"400", "0", "3"}, Ring, "/dev/full");
  EXPECT_EQ(run.Status, 1);
  const std::string tail = "inktrace: Error writing standard output.\n";
  ASSERT_GE(run.Err.size(), tail.size());
  EXPECT_EQ(run.Err.substr(run.Err.size() - tail.size()), tail);
  EXPECT_EQ(run.Err.find("finished successfully"), std::string::npos);
  // The pixel outline of a large disc, one path, is more than the output
  // takes in one buffer: no path is written, and yet the bitmap was black.
  const std::string disc = pbm_art::Pbm(400, 400, [](int c, int r) {
    return (c - 200) * (c - 200) + (r - 200) * (r - 200) <= 190 * 190;
  });
  const auto first = Trace({"-p", "400", "0", "0"}, disc, "/dev/full");
  EXPECT_EQ(first.Status, 1);
  EXPECT_EQ(first.Err, Progress({"reading PBM from standard input", "translating to center",
                                 "scaling to interline space", "writing EPS to standard output"}) +
                           tail);
}

}  // namespace

namespace {

// A centre 2^52 pixels or more from the bitmap is refused before anything
// is written; one just within is traced.
TEST(Inktrace, ACentreTooFarOutIsRefusedBeforeWriting) {
  const std::string square = pbm_art::Pbm({"####", "####", "####", "####"});
  const std::string error =
      "\nraised CHECKS.RANGE_ERROR : center too far from the bitmap: 2^52 pixels or more away, "
      "where neighbouring pixels can no longer be told apart\n";
  const struct {
    const char* Cx;
    const char* Cy;
    bool Refused;
  } cases[] = {{"99999999999999999999999", "7000", true},
               {"2", "-4503599627370496", true},
               {"4503599627370500", "2", true},
               // 4 pixels wide: its far edge is 2^52 from the centre.
               {"-4503599627370492", "2", true},
               {"-4503599627370491", "2", false},
               {"4503599627370495", "2", false}};
  for (const auto& c : cases) {
    const auto run = Trace({"-q", "400", c.Cx, c.Cy}, square);
    EXPECT_EQ(run.Status, c.Refused ? 1 : 0) << c.Cx << " " << c.Cy;
    EXPECT_EQ(run.Out.empty(), c.Refused) << c.Cx << " " << c.Cy;
    EXPECT_EQ(run.Err, c.Refused ? error : "") << c.Cx << " " << c.Cy;
  }
}

}  // namespace
