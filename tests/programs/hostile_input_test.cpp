// Both programs on hostile input: truncated, malformed, oversized and
// nonsensical files and parameters, and a standard output that cannot be
// written. Every run must end cleanly and soon, with a clear message, and a
// failed run must not leave anything on standard output that passes for a
// complete result. The inputs the fuzzers once broke the programs with live
// in fixtures/hostile and run here too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;
using namespace std::string_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// The instrumented programs are several times slower, and need far more
// address space than the limit below allows.
constexpr double Seconds_Allowed = Sanitized ? 30.0 : 5.0;
constexpr const char* Memory_Limit_Kb = "600000";

enum class Program { Trace, Render };

// An expected line on standard error: the whole line, or a part of one.
enum class Match { Line, Part };

struct Case {
  const char* name;
  Program program;
  std::vector<std::string> args;
  std::string input;
  int status;          // 0 only where the input is valid after all
  Match match;
  std::string err;     // must appear on standard error
  std::string stdout_path = "";
};

// The header of a raw PGM and the size it promises; 0 when there is none.
std::size_t Complete_Pgm_Size(const std::string& out) {
  std::size_t at = 0;
  if (out.compare(0, 2, "P5") != 0) return 0;
  at = 2;
  long long values[3];
  for (long long& value : values) {
    while (at < out.size() && (out[at] == ' ' || out[at] == '\n')) ++at;
    value = 0;
    std::size_t digits = 0;
    while (at < out.size() && out[at] >= '0' && out[at] <= '9' && digits < 12) {
      value = value * 10 + (out[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return 0;
  }
  if (at >= out.size() || out[at] != '\n' || values[2] != 255) return 0;
  return at + 1 + static_cast<std::size_t>(values[0] * values[1]);
}

// Whether standard output holds what a successful run writes.
bool Looks_Complete(Program program, const std::string& out) {
  if (program == Program::Trace) {
    return out.compare(0, 11, "%!PS-Adobe-") == 0 && out.size() >= 5 &&
           (out.compare(out.size() - 5, 5, "fill\n") == 0 ||
            (out.size() >= 7 && out.compare(out.size() - 7, 7, "stroke\n") == 0));
  }
  const std::size_t size = Complete_Pgm_Size(out);
  return size != 0 && size == out.size();
}

bool Has_Line(const std::string& text, const std::string& line) {
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == '\n';
    const std::size_t end = at + line.size();
    if (starts && (end == text.size() || text[end] == '\n')) return true;
  }
  return false;
}

std::string Shown(const std::string& text) {
  constexpr std::size_t shown = 400;
  return text.size() <= shown ? text : text.substr(0, shown) + "... (" +
                                           std::to_string(text.size()) + " bytes)";
}

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string program = c.program == Program::Trace ? INKTRACE_PATH : INKRENDER_PATH;
  std::string path = program;
  std::vector<std::string> args = c.args;
  if (!Sanitized) {
    // A bounded address space: a run that tries to allocate its way out of
    // trouble fails here instead of merely being slow.
    path = "/bin/sh";
    args.insert(args.begin(), {"-c", std::string("ulimit -v ") + Memory_Limit_Kb +
                                         "; exec \"$0\" \"$@\"",
                               program});
  }
  const auto start = std::chrono::steady_clock::now();
  const run_program::Run_Result run = Run_Program(path, args, c.input, c.stdout_path);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.Status, c.status) << Shown(run.Err);
  if (c.match == Match::Line) {
    EXPECT_TRUE(Has_Line(run.Err, c.err)) << "wanted the line: " << c.err << "\ngot:\n"
                                          << Shown(run.Err);
  } else {
    EXPECT_NE(run.Err.find(c.err), std::string::npos)
        << "wanted: " << c.err << "\ngot:\n" << Shown(run.Err);
  }
  if (c.stdout_path.empty()) {
    EXPECT_EQ(Looks_Complete(c.program, run.Out), c.status == 0) << Shown(run.Out);
  }
  EXPECT_LT(took.count(), Seconds_Allowed);
}

// An input the fuzzers found, kept in fixtures/hostile.
std::string Found(const std::string& name) {
  return run_program::Read_File(std::string(FIXTURE_DIR) + "/hostile/" + name);
}

const std::string Ten_Mb(10'000'000, 'x');
const std::string Ten_Mb_Digits(10'000'000, '7');
const std::string Thousand_Digits(1000, '9');
const std::string Pixel = pbm_art::Pbm({"#"});
const std::string Ring = pbm_art::Pbm({"###", "#.#", "###"});

std::string Eps(const std::string& box, const std::string& body) {
  return "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: " + box + "\n%%EndComments\n" + body;
}
const std::string Triangle =
    Eps("0 0 400 400", "0 0 moveto\n400 0 lineto\n0 400 lineto\n0 0 0 setrgbcolor\nfill\n");

std::string Raised(const std::string& name, const std::string& message) {
  return "raised " + name + " : " + message;
}
const std::string End_Of_Input = Raised("IO.END_ERROR", "unexpected end of input");
const std::string Short_Raster = Raised("IO.END_ERROR", "raster ends inside a row");
const std::string Above_Limit = Raised("CHECKS.RANGE_ERROR", "header number above 2147483647");
const std::string Bad_Height = "inktrace: Staff height must be a non-zero number.";
const std::string Bad_Center = "inktrace: Center must be a finite number.";

std::string Expect_P4(const std::string& found) {
  return Raised("PBM.EXPECT_P4", "not a PBM file: expected \"P4\" but found \"" + found + "\"");
}

const std::vector<std::string> Trace_Args = {"-q", "40", "3", "4"};
const std::vector<std::string> Render_Args = {"-q", "40"};

TEST(HostileInput, InktraceEndsCleanly) {
  const Case cases[] = {
      {"empty input", Program::Trace, Trace_Args, "", 1, Match::Line, End_Of_Input},
      {"header cut inside the width", Program::Trace, Trace_Args, "P4\n12", 1, Match::Line,
       End_Of_Input},
      {"header cut after the height", Program::Trace, Trace_Args, "P4\n1 1", 1, Match::Line,
       End_Of_Input},
      {"raster one byte short", Program::Trace, Trace_Args, "P4\n16 2\n\xff\xff\xff", 1,
       Match::Line, Short_Raster},
      {"width 0", Program::Trace, Trace_Args, "P4\n0 2\n", 1, Match::Part,
       "raised CHECKS.RANGE_ERROR"},
      {"height 0", Program::Trace, Trace_Args, "P4\n2 0\n", 1, Match::Part,
       "raised CHECKS.RANGE_ERROR"},
      {"width above the limit", Program::Trace, Trace_Args, "P4\n2147483648 1\n\x80", 1,
       Match::Line, Above_Limit},
      {"height above the limit", Program::Trace, Trace_Args, "P4\n1 2147483648\n\x80", 1,
       Match::Line, Above_Limit},
      {"digits that overflow every integer type", Program::Trace, Trace_Args,
       "P4\n1 99999999999999999999999999\n\x80", 1, Match::Line, Above_Limit},
      {"ten million digits", Program::Trace, Trace_Args, "P4\n" + Ten_Mb_Digits, 1, Match::Line,
       Above_Limit},
      // The row is allocated but never touched: the run stays small.
      {"widest row promised, no raster", Program::Trace, Trace_Args, "P4\n2147483647 1\n", 1,
       Match::Line, Short_Raster},
      {"largest bitmap promised, no raster", Program::Trace, Trace_Args,
       "P4\n2147483647 2147483647\n", 1, Match::Line, Short_Raster},
      {"tallest bitmap promised, one row given", Program::Trace, Trace_Args,
       "P4\n1 2147483647\n\x80", 1, Match::Line, Short_Raster},
      {"ascii bitmap", Program::Trace, Trace_Args, "P1\n1 1\n1\n", 1, Match::Line,
       Expect_P4("P1")},
      {"graymap", Program::Trace, Trace_Args, "P5\n1 1\n255\n\x00"s, 1, Match::Line,
       Expect_P4("P5")},
      {"garbage magic", Program::Trace, Trace_Args, "GIF89a 1 1\n\x80", 1, Match::Line,
       Expect_P4("GI")},
      {"garbage without numbers", Program::Trace, Trace_Args, "GIF89a", 1, Match::Line,
       End_Of_Input},
      {"NUL bytes as magic", Program::Trace, Trace_Args, "\0\0 1 1\n\x80"s, 1, Match::Line,
       Expect_P4("\0\0"s)},
      {"NUL bytes only", Program::Trace, Trace_Args, "\0\0\0\0"s, 1, Match::Line, End_Of_Input},
      // A NUL is one of the non-digits the header passes over, and raster
      // NULs are white pixels: a valid bitmap.
      {"NUL bytes between the numbers", Program::Trace, Trace_Args,
       "P4\0\0001\0\0001\n\x80\0"s, 0, Match::Part, ""},
      {"ten megabyte line without a line end", Program::Trace, Trace_Args, Ten_Mb, 1,
       Match::Line, End_Of_Input},
      {"ten megabyte comment without a line end", Program::Trace, Trace_Args, "P4\n#" + Ten_Mb,
       1, Match::Line, End_Of_Input},
      {"height 0", Program::Trace, {"-q", "0", "3", "4"}, Pixel, 1, Match::Line, Bad_Height},
      {"height abc", Program::Trace, {"-q", "abc", "3", "4"}, Pixel, 1, Match::Line, Bad_Height},
      {"height -", Program::Trace, {"-q", "-", "3", "4"}, Pixel, 1, Match::Line, Bad_Height},
      {"height of a thousand digits", Program::Trace, {"-q", Thousand_Digits, "3", "4"}, Pixel,
       1, Match::Line, Bad_Height},
      {"centre of a thousand digits", Program::Trace, {"-q", "40", Thousand_Digits, "4"}, Pixel,
       1, Match::Line, Bad_Center},
      {"centre of minus a thousand digits", Program::Trace, {"-q", "40", "3", "-" + Thousand_Digits},
       Pixel, 1, Match::Line, Bad_Center},
      // Parameters are read leniently: text that is no number is 0, a fine
      // centre.
      {"centre abc and -", Program::Trace, {"-q", "40", "abc", "-"}, Pixel, 0, Match::Part, ""},
      {"standard output full", Program::Trace, Trace_Args, Ring, 1, Match::Line,
       "inktrace: Error writing standard output.", "/dev/full"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(HostileInput, InkrenderEndsCleanly) {
  const std::string too_large = Raised("CHECKS.RANGE_ERROR", "picture too large: ");
  const Case cases[] = {
      // No paths is a valid glyph: a blank picture of the empty frame.
      {"empty input", Program::Render, Render_Args, "", 0, Match::Part, ""},
      {"unknown operator", Program::Render, Render_Args,
       Eps("0 0 10 10", "0 0 moveto\n10 0 lineto\n5 5 frob\nfill\n"), 1, Match::Line,
       "Current_Input:6:5: unknown operator \"frob\""},
      {"too few numbers", Program::Render, Render_Args,
       Eps("0 0 10 10", "0 0 moveto\n10 lineto\nfill\n"), 1, Match::Line,
       "Current_Input:5:4: lineto needs 2 numbers, found 1"},
      {"too few numbers for a curve", Program::Render, Render_Args,
       Eps("0 0 10 10", "0 0 moveto\n1 2 3 4 5 curveto\nfill\n"), 1, Match::Part,
       "curveto needs 6 numbers, found 5"},
      {"lineto before any moveto", Program::Render, Render_Args,
       Eps("0 0 10 10", "10 0 lineto\n0 10 lineto\nfill\n"), 1, Match::Line,
       "Current_Input:4:6: lineto before any moveto"},
      {"NUL inside a number", Program::Render, Render_Args,
       "0 0 moveto\n1"s + '\0' + "10 lineto\n", 1, Match::Line,
       "Current_Input:2:1: malformed number \"1"s + '\0' + "10\""},
      {"number too large", Program::Render, Render_Args,
       "0 0 moveto\n" + Ten_Mb_Digits + " 0 lineto\n0 1 lineto\nfill\n", 1, Match::Line,
       "Current_Input:2:1: number out of range"},
      {"ten megabyte line without a line end", Program::Render, Render_Args, Ten_Mb, 1,
       Match::Part, "Current_Input:1:1: unknown operator \"xxxx"},
      {"ten megabyte line of numbers", Program::Render, Render_Args,
       [] {
         std::string zeros;
         for (int i = 0; i < 5'000'000; ++i) zeros += "0 ";
         return zeros;
       }(),
       1, Match::Line, "Current_Input:1:13: too many numbers before an operator"},
      {"bounding box of a billion", Program::Render, Render_Args,
       Eps("0 0 1000000000 1000000000", "0 0 moveto\n10 0 lineto\n0 10 lineto\nfill\n"), 1,
       Match::Part, too_large},
      // Box numbers are plain decimals; any other box is passed over and the
      // outline alone sets the frame.
      {"bounding box of 1e9", Program::Render, Render_Args,
       Eps("0 0 1e9 1e9", "0 0 moveto\n10 0 lineto\n0 10 lineto\nfill\n"), 0, Match::Part, ""},
      {"outline of a billion", Program::Render, Render_Args,
       "0 0 moveto\n1000000000 0 lineto\n0 1000000000 lineto\nfill\n", 1, Match::Part,
       too_large},
      // A line a pixel wide and millions of sub-rows tall: a small picture
      // whose sub-row heaps alone would take gigabytes.
      {"thin tall outline", Program::Render, Render_Args, Found("thin_tall_outline.eps"), 1,
       Match::Line,
       Raised("CHECKS.RANGE_ERROR",
              "outline too complex: its sub-row crossings need room for more than 16777216")},
      // The rasterizer draws at least one pixel; a staff height of 0 (also
      // from text that is no number) is a blank picture.
      {"height 0", Program::Render, {"-q", "0"}, Triangle, 0, Match::Part, ""},
      {"height abc", Program::Render, {"-q", "abc"}, Triangle, 0, Match::Part, ""},
      {"height -", Program::Render, {"-q", "-"}, Triangle, 0, Match::Part, ""},
      {"negative height", Program::Render, {"-q", "-40"}, Triangle, 1, Match::Part,
       "raised CHECKS.RANGE_ERROR : picture would be "},
      {"height of 1 and 300 zeros", Program::Render, {"-q", "1" + std::string(300, '0')},
       Triangle, 1, Match::Part, too_large},
      {"height of a thousand digits", Program::Render, {"-q", Thousand_Digits}, Triangle, 1,
       Match::Line, "raised CHECKS.RANGE_ERROR : frame or scale is not a finite number"},
      {"standard output full", Program::Render, Render_Args, Triangle, 1, Match::Line,
       "inkrender: Error writing standard output.", "/dev/full"},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
