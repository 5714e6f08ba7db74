// The inkrender program itself, and the round trip inktrace | inkrender.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/netpbm_pictures.hpp"
#include "support/pbm_art.hpp"
#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace {

using run_program::Run_Program;

run_program::Run_Result Render(const std::vector<std::string>& args, const std::string& input) {
  return Run_Program(INKRENDER_PATH, args, input);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::string Header = Lines({"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 0 0 100 100",
                                  "%%EndComments"});
// A clockwise square of 100 x 100 units: at staff height 4 one pixel.
const std::string Square = Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto",
                                           "100 0 lineto", "0 0 lineto", "0 0 0 setrgbcolor",
                                           "fill"});
const std::string Square_Picture = "P5 2 2 255\n" + std::string(4, static_cast<char>(191));

TEST(Inkrender, ProgressLinesFrameTheEchoOfTheHeader) {
  const std::string echo = "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n";
  const auto loud = Render({"4"}, Square);
  EXPECT_EQ(loud.Status, 0);
  EXPECT_EQ(loud.Out, Square_Picture);
  EXPECT_EQ(loud.Err, "inkrender: reading EPS from standard input\n" + echo +
                          Lines({"inkrender: rendering glyph", "inkrender: writing PGM to standard output",
                                 "inkrender: finished successfully"}));
  // The echo is not a progress line: -q keeps it.
  const auto quiet = Render({"-q", "--quiet", "4"}, Square);
  EXPECT_EQ(quiet.Status, 0);
  EXPECT_EQ(quiet.Out, Square_Picture);
  EXPECT_EQ(quiet.Err, echo);
}

TEST(Inkrender, ReadsWhatTheWriterMayWrite) {
  struct Case {
    const char* name;
    std::string eps;
    std::string picture;
  } cases[] = {
      {"debug markers and stroke",
       Header + Lines({"1 0 0 setrgbcolor", "0 0 moveto", "0 100 lineto", "-2 98 4 4 rectfill",
                       "100 100 lineto", "98 98 4 4 rectfill", "100 0 lineto", "98 -2 4 4 rectfill",
                       "0 0 lineto", "-2 -2 4 4 rectfill", "0 0 0 setrgbcolor", "stroke"}),
       Square_Picture},
      {"carriage returns, blanks, tabs, blank lines, later comments, an open path",
       "%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 0 0 100 100\r\n\r\n  \t\r\n"
       "% a comment\r\n0\t0 moveto\r\n 0 100 lineto\r\n100 100  lineto\r\n100 0 lineto\r\nfill\r\n",
       Square_Picture},
      {"carriage returns alone as line ends, as old Mac files have them",
       "%!PS-Adobe-2.0 EPSF-2.0\r%%BoundingBox: 0 0 100 100\r%%EndComments\r0 0 moveto\r"
       "0 100 lineto\r100 100 lineto\r100 0 lineto\r0 0 0 setrgbcolor\rfill\r",
       Square_Picture},
      {"the bounding box given upper right first",
       Lines({"%%BoundingBox: 200 200 0 0", "0 0 moveto", "0 100 lineto", "100 100 lineto",
              "100 0 lineto", "fill"}),
       // The square fills the lower left of a frame twice its size.
       "P5 3 3 255\n\xff\xff\xff\xbf\xbf\xff\xbf\xbf\xff"},
      {"the first of two bounding boxes",
       Lines({"%%BoundingBox: 0 0 100 100", "%%BoundingBox: 0 0 200 200", "0 0 moveto",
              "0 100 lineto", "100 100 lineto", "100 0 lineto", "fill"}),
       Square_Picture},
      {"a second fill block is painted too",
       Square + Lines({"200 0 moveto", "200 100 lineto", "300 100 lineto", "300 0 lineto", "fill"}),
       "P5 4 2 255\n" + std::string(8, static_cast<char>(191))},
      {"no paths: the frame alone",
       Header, "P5 2 2 255\n" + std::string(4, static_cast<char>(255))},
      {"no bounding box: the frame is the box of the points",
       "0 0 moveto 0 100 lineto 100 100 lineto 100 0 lineto fill\n", Square_Picture},
      {"an unusable bounding box counts as absent",
       "%%BoundingBox: (atend)\n0 0 moveto 0 100 lineto 100 100 lineto 100 0 lineto fill\n",
       Square_Picture},
  };
  for (const Case& c : cases) {
    const auto run = Render({"-q", "4"}, c.eps);
    EXPECT_EQ(run.Status, 0) << c.name << "\n" << run.Err;
    EXPECT_EQ(run.Out, c.picture) << c.name;
  }
}

TEST(Inkrender, CurvesAreDrawnAsCurves) {
  // A circle of radius 100 units from four cubics, at 200 pixels per 400
  // units a radius of 50 pixels: its ink must be close to pi r^2, which the
  // chords (an inscribed square) would miss by more than a third.
  const double k = 0.5522847498 * 100;
  auto num = [](double v) { return std::to_string(v); };
  const std::string circle =
      "%%BoundingBox: -100 -100 100 100\n100 0 moveto\n" +
      num(100) + " " + num(-k) + " " + num(k) + " -100 0 -100 curveto\n" + num(-k) + " -100 -100 " +
      num(-k) + " -100 0 curveto\n-100 " + num(k) + " " + num(-k) + " 100 0 100 curveto\n" + num(k) +
      " 100 100 " + num(k) + " 100 0 curveto\nfill\n";
  // std::to_string writes plain decimals, the only form the reader takes.
  const auto run = Render({"-q", "200"}, circle);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::size_t start = run.Out.find("255\n") + 4;
  double ink = 0;
  for (std::size_t i = start; i < run.Out.size(); ++i) {
    ink += (255 - static_cast<unsigned char>(run.Out[i])) / 255.0;
  }
  const double r = 50;
  EXPECT_NEAR(ink, 3.14159265 * r * r, 0.01 * 3.14159265 * r * r);
}

TEST(Inkrender, ReaderErrorsAreDiagnosedWithTheirPlace) {
  const std::string start = "inkrender: reading EPS from standard input\n";
  struct Case {
    std::string eps;
    std::string diagnostic;
  } cases[] = {
      {"0 0 moveto\n1 1 frobnicate\n", "Current_Input:2:5: unknown operator \"frobnicate\""},
      {"0 0 moveto\n1 lineto\n", "Current_Input:2:3: lineto needs 2 numbers, found 1"},
      {"0 0 moveto\n1 2 3 lineto\n", "Current_Input:2:7: lineto needs 2 numbers, found 3"},
      {"0 0 moveto\n1 1e lineto\n", "Current_Input:2:3: malformed number \"1e\""},
      {"0 0 moveto\n1.2.3 1 lineto\n", "Current_Input:2:1: malformed number \"1.2.3\""},
      {"0 0 moveto\n+5 1 lineto\n", "Current_Input:2:1: malformed number \"+5\""},
      {"0 0 moveto\n1 1 lineto 0 1 lineto\nshowpage\n", "Current_Input:3:1: unknown operator \"showpage\""},
      {"0 0 moveto\n1 1 lineto\ngsave\n", "Current_Input:3:1: gsave after a path has begun"},
      {"1 1 lineto\n", "Current_Input:1:5: lineto before any moveto"},
      {"1 2 3 4 5 6 curveto\n", "Current_Input:1:13: curveto before any moveto"},
      // Numbers may come on lines before their operator; at the end, before
      // any path, they are left over.
      {"1\n1\n", "Current_Input:1:1: numbers without an operator"},
      // A long word is cut short in the diagnostic.
      {"0 0 moveto\n" + std::string(100000, 'x') + "\n",
       "Current_Input:2:1: unknown operator \"" + std::string(40, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    const auto run = Render({"40"}, Header + c.eps);
    EXPECT_EQ(run.Status, 1) << c.eps;
    EXPECT_EQ(run.Out, "") << c.eps;
    // The header is line 1 to 3 of the input.
    std::string expected = c.diagnostic;
    const std::size_t colon = expected.find(':') + 1;
    const std::size_t next = expected.find(':', colon);
    const int line = std::stoi(expected.substr(colon, next - colon)) + 3;
    expected = expected.substr(0, colon) + std::to_string(line) + expected.substr(next);
    EXPECT_EQ(run.Err, start + Header + expected + "\n\nraised PARSERS.PARSE_ERROR\n");
  }
}

TEST(Inkrender, CommandLineErrors) {
  const std::string try_help = "inkrender: Try --help for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "inkrender: Too few command line arguments.\n" + try_help},
      {{"-p", "40"}, "inkrender: Option -p is invalid.\n" + try_help},
      {{"-v", "40"}, "inkrender: Command line parameter -v can only be used alone.\n" + try_help},
  };
  for (const Case& c : cases) {
    const auto run = Render(c.args, Square);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.err);
  }
  const auto help = Render({"--help"}, "");
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out, Lines({"Usage: inkrender [options] <height>", "",
                             "Read an EPS (Encapsulated PostScript) from standard input.",
                             "Render it to grayscale raster graphics, with anti-alias.",
                             "Write a PGM (Portable Graymap) to standard output.", "", "Parameters:",
                             "<height>        Staff height in pixels.", "", "Options:",
                             "-v, --version   Display version information and exit.",
                             "-h, --help      Display this help and exit.",
                             "-q, --quiet     Quiet operation, don't show actions.",
                             "-j, --jobs=N    Use N threads (default: every processor available)."}));
}

// The job count is read and refused as inktrace reads and refuses it; a
// picture of more than four million pixels is made on threads, with the
// same bytes.
// Labels: threaded
TEST(Inkrender, JobCountsOnTheCommandLine) {
  const std::string tall = Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto",
                                           "100 0 lineto", "fill"});
  const auto reference = Render({"-q", "--jobs=1", "8400"}, tall);
  ASSERT_EQ(reference.Status, 0) << reference.Err;
  for (const std::vector<std::string>& jobs :
       std::vector<std::vector<std::string>>{{"-j", "2"}, {"--jobs=16"}, {"-j", "1024"}}) {
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), jobs.begin(), jobs.end());
    args.push_back("8400");
    const auto run = Render(args, tall);
    EXPECT_EQ(run.Status, 0) << jobs[0];
    EXPECT_TRUE(run.Out == reference.Out) << jobs[0];
  }
  for (const char* bad : {"--jobs=0", "--jobs=", "--jobs=1025", "--jobs=2x", "--jobs=-1"}) {
    const auto run = Render({bad, "40"}, Square);
    EXPECT_EQ(run.Status, 1) << bad;
    EXPECT_EQ(run.Out, "") << bad;
    EXPECT_EQ(run.Err, "inkrender: Jobs must be a whole number from 1 to 1024.\n") << bad;
  }
  // The count would be the staff height.
  const auto no_count = Render({"-q", "-j", "40"}, Square);
  EXPECT_EQ(no_count.Status, 1);
  EXPECT_EQ(no_count.Out, "");
  EXPECT_EQ(no_count.Err,
            "inkrender: Option -j needs a count.\ninkrender: Try --help for more information.\n");
}

// A failure that leaves standard output empty: status 1 and exactly ERR.
void Expect_Refused(const run_program::Run_Result& run, const std::string& err,
                    const std::string& name) {
  EXPECT_EQ(run.Status, 1) << name;
  EXPECT_EQ(run.Out, "") << name;
  EXPECT_EQ(run.Err, err) << name;
}

TEST(Inkrender, InputThatIsNoWholeGlyphIsAnError) {
  const std::string reading = "inkrender: reading EPS from standard input\n";
  const std::string cut = "\nraised IO.END_ERROR : unexpected end of input before fill or stroke\n";
  const std::string cut_operation =
      "\nraised IO.END_ERROR : unexpected end of input inside an operation\n";
  const struct {
    const char* name;
    std::string eps;
    std::string err;
  } cases[] = {
      {"no byte at all", "", reading + "\nraised IO.END_ERROR : unexpected end of input\n"},
      {"cut after a moveto", Header + "0 0 moveto\n", reading + Header + cut},
      {"cut inside a path", Header + "0 0 moveto\n0 100 lineto\n", reading + Header + cut},
      // A line cut short may end in any part of a word or of an operation.
      {"cut inside the numbers of a line", Header + "0 0 moveto\n0 100 lineto\n100 1",
       reading + Header + cut},
      {"cut inside an operator", Header + "0 0 moveto\n0 10 lin", reading + Header + cut},
      {"cut inside a number's exponent", Header + "0 0 moveto\n0 1e", reading + Header + cut},
      {"numbers that no operator follows", Header + "0 0 moveto\n0 10\n", reading + Header + cut},
      {"cut before the paint", Square.substr(0, Square.find("0 0 0 setrgbcolor")),
       reading + Header + cut},
      {"cut inside the numbers after a paint", Square + "0 0", reading + Header + cut_operation},
      {"cut inside an operator after a paint", Square + "0 0 movet",
       reading + Header + cut_operation},
  };
  for (const auto& c : cases) Expect_Refused(Render({"4"}, c.eps), c.err, c.name);
  // A last line without its line end is whole when its last word is.
  const auto whole = Render({"-q", "4"}, Square.substr(0, Square.size() - 1));
  EXPECT_EQ(whole.Status, 0) << whole.Err;
  EXPECT_EQ(whole.Out, Square_Picture);
}

// The path subset of outline files from font tools, each case against the
// same outline written the way inktrace writes it.
TEST(Inkrender, ReadsThePathSubsetOfFontTools) {
  const std::string big = Lines({"%%BoundingBox: 0 0 300 300"});
  const std::string ring_written =
      big + Lines({"0 0 moveto", "0 300 lineto", "300 300 lineto", "300 0 lineto",
                   "100 100 moveto", "200 100 lineto", "200 200 lineto", "100 200 lineto", "fill"});
  const std::string two_written =
      Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto", "100 0 lineto", "0 0 moveto",
                      "100 0 lineto", "100 -100 lineto", "0 -100 lineto", "fill"});
  const struct {
    const char* name;
    std::string eps;
    std::string same_as;
  } cases[] = {
      {"as FontForge exports a glyph",
       "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n%%EndProlog\n"
       "gsave newpath\n\t0 0 moveto\n\t 0 100 lineto\n\t 100 100 lineto\n\t 100 0 lineto\n"
       "\tclosepath\nfill grestore\n%%EOF\n",
       Square},
      {"relative operators",
       Header + Lines({"50 50 moveto", "-50 -50 rmoveto", "0 100 rlineto", "100 0 rlineto",
                       "0 -100 rlineto", "closepath", "fill"}),
       Square},
      {"a relative curve",
       Header + Lines({"0 0 moveto", "0 50 50 100 100 100 rcurveto", "0 -100 rlineto", "fill"}),
       Header + Lines({"0 0 moveto", "0 50 50 100 100 100 curveto", "100 0 lineto", "fill"})},
      {"numbers with exponents",
       Header + Lines({"0e0 0E5 moveto", "0 1e2 lineto", "1.0E+2 100 lineto", "1e2 0.0e-3 lineto",
                       "fill"}),
       Square},
      {"numbers on the lines before their operator",
       Header + Lines({"0", "0 moveto 0", "100", "lineto 100 100 lineto 100 0 lineto fill"}), Square},
      {"a new path after closepath starts at the closed one's start",
       Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto", "100 0 lineto", "closepath",
                       "100 0 lineto", "100 -100 lineto", "0 -100 lineto", "fill"}),
       two_written},
      {"newpath and grestore drop the path not painted",
       Header + Lines({"500 500 moveto", "500 600 lineto", "newpath", "gsave", "0 0 moveto",
                       "0 100 lineto", "100 100 lineto", "100 0 lineto", "fill", "grestore", "gsave",
                       "700 700 moveto", "700 800 lineto", "800 800 lineto", "grestore"}),
       Square},
      {"eofill: even-odd, the inner square of the same direction a hole",
       big + Lines({"0 0 moveto", "0 300 lineto", "300 300 lineto", "300 0 lineto", "100 100 moveto",
                    "100 200 lineto", "200 200 lineto", "200 100 lineto", "eofill"}),
       ring_written},
      {"fill blocks each painted",
       Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto", "100 0 lineto", "fill",
                       "0 0 moveto", "100 0 lineto", "100 -100 lineto", "0 -100 lineto", "fill"}),
       two_written},
      // Other tools run their outer contours the other way; a glyph whose
      // area is negative is painted with the opposite sign.
      {"a counter-clockwise square",
       Header + Lines({"0 0 moveto", "100 0 lineto", "100 100 lineto", "0 100 lineto", "fill"}),
       Square},
      {"a counter-clockwise ring with a clockwise hole",
       big + Lines({"0 0 moveto", "300 0 lineto", "300 300 lineto", "0 300 lineto", "100 100 moveto",
                    "100 200 lineto", "200 200 lineto", "200 100 lineto", "fill"}),
       ring_written},
  };
  for (const auto& c : cases) {
    for (const char* height : {"4", "40"}) {
      const auto run = Render({"-q", height}, c.eps);
      const auto expected = Render({"-q", height}, c.same_as);
      EXPECT_EQ(run.Status, 0) << c.name << "\n" << run.Err;
      ASSERT_EQ(expected.Status, 0) << c.name << "\n" << expected.Err;
      EXPECT_TRUE(run.Out == expected.Out) << c.name << " at " << height;
    }
  }
  // The sign is the glyph's: a counter-clockwise square beside a larger
  // clockwise one stays white, as in inktrace's own files.
  const auto lone = Render({"-q", "4"}, Lines({"%%BoundingBox: 0 0 400 100", "0 0 moveto",
                                               "0 100 lineto", "200 100 lineto", "200 0 lineto",
                                               "300 0 moveto", "400 0 lineto", "400 100 lineto",
                                               "300 100 lineto", "fill"}));
  ASSERT_EQ(lone.Status, 0) << lone.Err;
  EXPECT_EQ(lone.Out.substr(lone.Out.size() - 2), std::string(2, static_cast<char>(255)));
}

constexpr bool Sanitized = sanitizers::Any;

// The address space limited to less and less: wherever memory runs out, a
// failed run leaves nothing, or the header with whole rows (at least the
// first band's) and fewer than it promises; never a header alone.
TEST(Inkrender, RunningOutOfMemoryLeavesNoHeaderAlone) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers need far more address space than is given here";
  const std::string eps = Header + Lines({"0 0 moveto", "0 100 lineto", "100 100 lineto",
                                          "100 0 lineto", "fill"});
  const std::string header = "P5 401 401 255\n";
  int failed = 0;
  for (int limit = 500; limit <= 12000; limit += 250) {
    const auto run = Run_Program(
        "/bin/sh", {"-c", "ulimit -v " + std::to_string(limit) + "; exec \"$0\" -q 1600", INKRENDER_PATH},
        eps);
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    if (run.Status == 0) {
      EXPECT_EQ(run.Out.size(), header.size() + 401 * 401);
      continue;
    }
    failed += 1;
    if (run.Out.empty()) continue;
    ASSERT_EQ(run.Out.compare(0, header.size(), header), 0);
    const std::size_t rows_bytes = run.Out.size() - header.size();
    EXPECT_EQ(rows_bytes % 401, 0u);
    EXPECT_GT(rows_bytes, 0u);
    EXPECT_LT(rows_bytes, 401u * 401u);
  }
  // The smallest limits leave no room to run at all.
  EXPECT_GT(failed, 0);
}

// "sh -c" runs the program with standard input or output redirected as the
// shell does it (to a directory, or closed).
run_program::Run_Result Redirected(const std::string& program,
                                   const std::vector<std::string>& args,
                                   const std::string& redirection) {
  std::vector<std::string> sh_args = {"-c", "exec \"$0\" \"$@\" " + redirection, program};
  sh_args.insert(sh_args.end(), args.begin(), args.end());
  return Run_Program("/bin/sh", sh_args, "");
}

TEST(Both_Programs, AnUnreadableStandardInputIsADeviceError) {
  const struct {
    const char* redirection;
    std::string reason;
  } inputs[] = {{"< .", std::strerror(EISDIR)}, {"<&-", std::strerror(EBADF)}};
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string progress;
  } programs[] = {
      {INKRENDER_PATH, {"4"}, "inkrender: reading EPS from standard input\n"},
      {INKTRACE_PATH, {"40", "1", "1"}, "inktrace: reading PBM from standard input\n"},
  };
  for (const auto& input : inputs) {
    for (const auto& program : programs) {
      Expect_Refused(Redirected(program.program, program.args, input.redirection),
                     program.progress + "\nraised IO.DEVICE_ERROR : cannot read standard input: " +
                         input.reason + "\n",
                     program.progress + input.redirection);
    }
  }
}

TEST(Both_Programs, HelpAndVersionThatCannotBeWrittenAreErrors) {
  for (const std::string& program : {std::string(INKRENDER_PATH), std::string(INKTRACE_PATH)}) {
    const std::string name = program.substr(program.rfind('/') + 1);
    const std::string err = name + ": Error writing standard output.\n";
    for (const char* option : {"--help", "-h", "--version", "-v"}) {
      SCOPED_TRACE(option);
      Expect_Refused(Run_Program(program, {option}, "", "/dev/full"), err, "to /dev/full");
      Expect_Refused(Redirected(program, {option}, ">&-"), err, "to a closed output");
    }
  }
}

TEST(Inkrender, AStaffHeightOfZeroOrNotFiniteIsRefusedBeforeReading) {
  const std::string refused = "inkrender: Staff height must be a non-zero number.\n";
  const std::vector<std::vector<std::string>> cases = {
      {"-q"},  // the height forgotten
      {"0"},        {"-0"},  {"nan"}, {"abc"}, {""}, {"-"}, {".0"},
      {std::string(1, '1').append(400, '0')},  // beyond the largest Real
  };
  // Input the reader would refuse, so a read would show.
  for (const auto& args : cases) Expect_Refused(Render(args, "0 0 frob\n"), refused, args[0]);
  // A negative height is taken: a glyph of one pixel renders, a larger one
  // is refused by the rasterizer.
  const auto small = Render({"-q", "-4"}, "0 0 moveto 0 1 lineto 1 0 lineto fill\n");
  EXPECT_EQ(small.Status, 0) << small.Err;
  const auto large = Render({"-q", "-40"}, Square);
  EXPECT_EQ(large.Status, 1);
  EXPECT_NE(large.Err.find("raised CHECKS.RANGE_ERROR : picture would be "), std::string::npos)
      << large.Err;
}

// A frame of no width or no height, wherever it lies: the same blank
// picture, one pixel across or up.
TEST(Inkrender, EveryDegenerateFrameIsABlankPictureOfAPixelAtLeast) {
  const struct {
    const char* name;
    std::string eps;
    std::string height;
    std::string picture;
  } cases[] = {
      {"a line at y = 0", "0 0 moveto\n100 0 lineto\nfill\n", "40", "P5 11 1 255\n"},
      {"a line at y = 5, on a pixel edge", "0 5 moveto\n100 5 lineto\nfill\n", "40", "P5 11 1 255\n"},
      {"a line at y = -15, on a pixel edge", "0 -15 moveto\n100 -15 lineto\nfill\n", "40",
       "P5 11 1 255\n"},
      {"a line at y = 2.5", "0 2.5 moveto\n100 2.5 lineto\nfill\n", "40", "P5 11 1 255\n"},
      {"an upright line on a pixel edge", "5 0 moveto\n5 100 lineto\nfill\n", "40", "P5 1 11 255\n"},
      {"a point on pixel corners", "5 5 moveto\n5 5 lineto\nfill\n", "40", "P5 1 1 255\n"},
      {"a box of no height", "%%BoundingBox: 0 5 100 5\n", "40", "P5 11 1 255\n"},
      {"a point on pixel corners, the height negative", "5 5 moveto\n5 5 lineto\nfill\n", "-40",
       "P5 1 1 255\n"},
  };
  for (const auto& c : cases) {
    const auto run = Render({"-q", c.height}, c.eps);
    EXPECT_EQ(run.Status, 0) << c.name << "\n" << run.Err;
    const std::string& header = c.picture;
    EXPECT_EQ(run.Out.substr(0, header.size()), header) << c.name;
    EXPECT_EQ(run.Out.find_first_not_of('\xff', header.size()), std::string::npos) << c.name;
  }
}

// The round trip: a traced bitmap rendered back.

using Gray = netpbm_pictures::Picture;

struct Drawn {
  const char* name;
  int width, height;
  std::vector<std::vector<bool>> black;  // [row from the top][column]
};

template <typename F>
Drawn Draw(const char* name, int width, int height, F inside) {
  Drawn d{name, width, height, {}};
  d.black.assign(height, std::vector<bool>(width));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) d.black[r][c] = inside(c, r);
  }
  return d;
}

std::string To_Pbm(const Drawn& d) {
  return pbm_art::Pbm(d.width, d.height, [&](int c, int r) { return d.black[r][c]; });
}

std::vector<Drawn> Drawings() {
  return {
      Draw("disc", 41, 37, [](int c, int r) { return std::hypot(c - 20, r - 18) < 15; }),
      Draw("ring", 50, 50, [](int c, int r) {
        const double d = std::hypot(c + 0.5 - 25, r + 0.5 - 25);
        return d < 22 && d > 12;
      }),
      Draw("slanted bar and pixels", 30, 20, [](int c, int r) {
        return std::abs(c - 10 - r / 2) < 3 || (c == 28 && r == 1) || (c == 0 && r == 19);
      }),
      Draw("checks", 9, 7, [](int c, int r) { return (c + r) % 2 == 0; }),
  };
}

// Every input pixel at its place, black 0 and white 255; the picture may
// have one extra white column or row at each edge where the frame's rounding
// pushes that edge over a pixel boundary.
void Expect_Exact(const Drawn& d, const Gray& g) {
  ASSERT_GE(g.Width, d.width) << d.name;
  ASSERT_GE(g.Height, d.height) << d.name;
  ASSERT_LE(g.Width, d.width + 2) << d.name;
  ASSERT_LE(g.Height, d.height + 2) << d.name;
  bool matched = false;
  for (int dx = 0; dx <= std::min(1, g.Width - d.width) && !matched; ++dx) {
    for (int dy = 0; dy <= std::min(1, g.Height - d.height) && !matched; ++dy) {
      bool same = true;
      for (int r = 0; r < g.Height && same; ++r) {
        for (int c = 0; c < g.Width && same; ++c) {
          const int ic = c - dx, ir = r - dy;
          const bool inside = ic >= 0 && ic < d.width && ir >= 0 && ir < d.height;
          const unsigned char want = inside && d.black[ir][ic] ? 0 : 255;
          same = g.At(c, r) == want;
        }
      }
      matched = same;
    }
  }
  EXPECT_TRUE(matched) << d.name << ": the picture is not the bitmap";
}

TEST(Round_Trip, ExactPixelOutlinesComeBackExactly) {
  for (const Drawn& d : Drawings()) {
    for (const int h : {4, 40, 80, 400}) {
      const std::string cx = std::to_string(d.width / 3) + ".5";
      const std::string cy = std::to_string(d.height / 2) + ".5";
      const std::string height = std::to_string(h);
      const auto traced = Run_Program(INKTRACE_PATH, {"-q", "-p", height, cx, cy}, To_Pbm(d));
      ASSERT_EQ(traced.Status, 0) << traced.Err;
      const auto rendered = Render({"-q", height}, traced.Out);
      ASSERT_EQ(rendered.Status, 0) << rendered.Err;
      SCOPED_TRACE(std::string(d.name) + " at " + height);
      Expect_Exact(d, netpbm_pictures::Read(rendered.Out));
    }
  }
}

// Frames whose edges the rounding of their numbers, or the five decimals of
// the file, move off a pixel edge by a hair: the round trip is still pixel
// for pixel, as the README promises.
TEST(Round_Trip, FramesOnPixelEdgesUpToRoundingComeBackPixelForPixel) {
  const std::string bar = pbm_art::Pbm({"#######"});
  const std::vector<std::vector<std::string>> cases = {
      {"40", "20.5", "30.5"}, {"40", "3.5", "0.5"},   {"30", "10.5", "0.5"},
      {"60", "10.5", "0.5"},  {"120", "10.5", "0.5"}, {"1000", "10.5", "0.5"},
      {"40", "3.5", "30.5"},  {"120", "10.5", "7.5"}, {"30", "-2.5", "-3.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " " + c[1] + " " + c[2]);
    const auto traced = Run_Program(INKTRACE_PATH, {"-q", "-p", c[0], c[1], c[2]}, bar);
    ASSERT_EQ(traced.Status, 0) << traced.Err;
    const auto rendered = Render({"-q", c[0]}, traced.Out);
    ASSERT_EQ(rendered.Status, 0) << rendered.Err;
    EXPECT_EQ(rendered.Out, "P5 7 1 255\n" + std::string(7, '\0'));
  }
}

// A negative staff height turns the glyph by half a turn; rendered at the
// positive height it shows the whole bitmap turned, white margins included.
TEST(Round_Trip, ANegativeHeightTurnsTheWholeBitmap) {
  for (const Drawn& d : Drawings()) {
    Drawn turned = d;
    for (int r = 0; r < d.height; ++r) {
      for (int c = 0; c < d.width; ++c) turned.black[r][c] = d.black[d.height - 1 - r][d.width - 1 - c];
    }
    for (const int h : {40, 400}) {
      const std::string height = std::to_string(h);
      const auto traced =
          Run_Program(INKTRACE_PATH, {"-q", "-p", "-" + height, "10.5", "10.5"}, To_Pbm(d));
      ASSERT_EQ(traced.Status, 0) << traced.Err;
      const auto rendered = Render({"-q", height}, traced.Out);
      ASSERT_EQ(rendered.Status, 0) << rendered.Err;
      SCOPED_TRACE(std::string(d.name) + " at -" + height);
      Expect_Exact(turned, netpbm_pictures::Read(rendered.Out));
    }
  }
}

// A file whose lines end in carriage returns alone renders like its twin
// with line feeds.
TEST(Round_Trip, CarriageReturnsAloneEndLinesToo) {
  const auto traced = Run_Program(INKTRACE_PATH, {"-q", "40", "20.5", "20.5"}, To_Pbm(Drawings()[1]));
  ASSERT_EQ(traced.Status, 0) << traced.Err;
  std::string mac = traced.Out;
  for (char& c : mac) c = c == '\n' ? '\r' : c;
  const auto unix_lines = Render({"-q", "40"}, traced.Out);
  const auto mac_lines = Render({"-q", "40"}, mac);
  ASSERT_EQ(unix_lines.Status, 0) << unix_lines.Err;
  EXPECT_EQ(mac_lines.Status, 0) << mac_lines.Err;
  EXPECT_EQ(mac_lines.Out, unix_lines.Out);
}

// With stairs removed and curves fitted the edge moves by a fraction of a
// pixel: thresholded at 128, the differing pixels must stay below 8 % of the
// black ones (thin and checkered drawings are left out: stair removal thins
// one-pixel strokes to lines, as it should).
TEST(Round_Trip, FittedCurvesComeBackClose) {
  for (const Drawn& d : Drawings()) {
    if (std::string(d.name) == "checks" || std::string(d.name) == "slanted bar and pixels") continue;
    const auto traced = Run_Program(INKTRACE_PATH, {"-q", "40", "10.5", "10.5"}, To_Pbm(d));
    ASSERT_EQ(traced.Status, 0) << traced.Err;
    const auto rendered = Render({"-q", "40"}, traced.Out);
    ASSERT_EQ(rendered.Status, 0) << rendered.Err;
    const Gray g = netpbm_pictures::Read(rendered.Out);
    ASSERT_GE(g.Width, d.width);
    ASSERT_GE(g.Height, d.height);
    int best = 1 << 30, black = 0;
    for (int r = 0; r < d.height; ++r) {
      for (int c = 0; c < d.width; ++c) black += d.black[r][c];
    }
    for (int dx = 0; dx <= g.Width - d.width; ++dx) {
      for (int dy = 0; dy <= g.Height - d.height; ++dy) {
        int differ = 0;
        for (int r = 0; r < d.height; ++r) {
          for (int c = 0; c < d.width; ++c) differ += (g.At(c + dx, r + dy) < 128) != d.black[r][c];
        }
        best = std::min(best, differ);
      }
    }
    EXPECT_LT(static_cast<double>(best) / black, 0.08) << d.name;
  }
}

TEST(Round_Trip, DebugOutputRendersLikeThePlainOne) {
  const std::string pbm = To_Pbm(Drawings()[1]);
  const auto plain = Run_Program(INKTRACE_PATH, {"-q", "40", "20.5", "20.5"}, pbm);
  const auto debug = Run_Program(INKTRACE_PATH, {"-q", "-d", "40", "20.5", "20.5"}, pbm);
  ASSERT_EQ(plain.Status, 0);
  ASSERT_EQ(debug.Status, 0);
  EXPECT_NE(plain.Out, debug.Out);
  EXPECT_EQ(Render({"-q", "40"}, plain.Out).Out, Render({"-q", "40"}, debug.Out).Out);
}

}  // namespace
