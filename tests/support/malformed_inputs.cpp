/*
 * Builds the two tables of hard inputs, one for each program, as function-local statics that are
 * filled on the first call and handed out by reference. Small helpers spell the expected
 * diagnostics and the EPS header, so that cases which fail alike share one string. Inputs that
 * hold NUL bytes are written with the s suffix or put together from std::string parts, because a
 * plain literal would end at its first NUL. The expected texts repeat the programs' messages word
 * for word, so a change of wording or of a reported position has to be made here too.
 */
#include "support/malformed_inputs.hpp"

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace malformed_inputs {

namespace {

using namespace std::string_literals;

// The line a program ends with when an exception reaches its top: the exception's name, then its
// message, with a blank on both sides of the colon.
std::string Raised(const std::string& name, const std::string& message) {
  return "raised " + name + " : " + message;
}

std::string Eps(const std::string& box, const std::string& body) {
  return "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: " + box + "\n%%EndComments\n" + body;
}

// These globals must be constructed before a table is first asked for: a call from another file's
// static initializer could come too early.
const std::string Ten_Mb(10'000'000, 'x');
const std::string Ten_Mb_Digits(10'000'000, '7');
// As a number this is about 1e1000, far beyond the largest double (about 1.8e308), so it does not
// read as a finite value.
const std::string Thousand_Digits(1000, '9');

}  // namespace

const std::vector<Case>& Inktrace_Cases() {
  // For input that stops inside the header. A number counts as complete only once a byte follows
  // it, so "P4 1 1" ends here and not in the raster.
  const std::string end_of_input = Raised("IO.END_ERROR", "unexpected end of input");
  // For a raster with too few bytes. A bitmap row is padded to whole bytes: 9 pixels take 2 bytes,
  // so a 9 x 2 bitmap needs 4 and the case gives 3. A 16-bit scan takes 2 bytes a pixel, so 2 x 1
  // pixels need 4 as well.
  const std::string short_raster = Raised("IO.END_ERROR", "raster ends inside a row");
  // The limit is 2^31 - 1, so 2147483648 is the first number refused. It holds for each header
  // number and comes before the maxval's own limit: 65536 gets the maxval message, 99999999999
  // this one.
  const std::string above_limit = Raised("CHECKS.RANGE_ERROR", "header number above 2147483647");
  // Three ways lead here: the text is no number and reads as 0, the number is too small for a
  // double (a point, 340 zeros and a 1 is 1e-341), or it is too large to be finite.
  const std::string bad_height = "inktrace: Staff height must be a non-zero number.";
  // A centre may be 0, unlike the height, so only values beyond the range of a double are refused.
  const std::string bad_center = "inktrace: Center must be a finite number.";
  const std::string no_glyph = "inktrace: no black pixels found";
  // Starts with a line end because it is appended to a first message line: the two together are
  // the expected error text.
  const std::string try_help = "\ninktrace: Try --help for more information.";
  // FOUND is the first two bytes of the input as the message shows them. Bytes that are not
  // printable have to be passed in escaped form, so the PNG case gives a backslash, x89 and P.
  auto expect_p4 = [](const std::string& found) {
    return Raised("PBM.EXPECT_P4", "not a PBM file: expected \"P4\" but found \"" + found + "\"");
  };
  // FOUND is the one offending character, again in the form in which it is shown: a NUL byte is
  // passed as the four characters of its escape.
  auto stray = [](const std::string& found) {
    return Raised("PNM.STRAY_CHARACTER", "stray character \"" + found + "\" in the header");
  };
  // The last three arguments are the staff height and the centre's x and y. This set and the next
  // are spread over the cases, so that refusals are met both with -q and without it.
  const std::vector<std::string> quiet = {"-q", "40", "3", "4"};
  const std::vector<std::string> loud = {"400", "0", "0"};
  // One black pixel, the smallest bitmap with a glyph. It is valid, so in the cases that use it
  // the outcome depends on the parameters alone.
  const std::string pixel = pbm_art::Pbm({"#"});
  // A glyph with a hole, valid as well. The gray scan of a ring below holds the same picture with
  // maxval 1: eight samples of 0 are ink and the 1 in the middle is paper.
  const std::string ring = pbm_art::Pbm({"###", "#.#", "###"});
  // The fields are name, arguments, input, exit status, expected error text and, where given, the
  // path for standard output. Mind the escapes: an octal one takes at most three digits, so \0001
  // is a NUL followed by the digit 1, while a hexadecimal one runs on as long as hex digits
  // follow. The squares of the last case are 3 x 3 pixels in cells of 5 x 5, so 400 x 400 pixels
  // hold 80 x 80 = 6400 of them.
  static const std::vector<Case> cases = {
      // Headers.
      {"empty input", loud, "", 1, end_of_input},
      {"header cut inside the width", quiet, "P4\n12", 1, end_of_input},
      // The height needs a separator after it to be complete.
      {"header cut after the height", loud, "P4 1 1", 1, end_of_input},
      {"ascii bitmap", quiet, "P1\n1 1\n1\n", 1, expect_p4("P1")},
      {"pixmap", loud, "P6\n1 1\n255\n\x00\x00\x00"s, 1, expect_p4("P6")},
      {"garbage magic", quiet, "GIF89a 1 1\n\x80", 1, expect_p4("GI")},
      // The magic is tested first, and bytes that are no text are shown
      // escaped.
      {"garbage without numbers", quiet, "GIF89a", 1, expect_p4("GI")},
      {"PNG image", quiet, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s, 1, expect_p4("\\x89P")},
      {"JPEG image", quiet, "\xff\xd8\xff\xe0\0\x10JFIF\0"s, 1, expect_p4("\\xff\\xd8")},
      {"text", quiet, "hello 12 world 3\n", 1, expect_p4("he")},
      {"NUL bytes as magic", quiet, "\0\0 1 1\n\x80"s, 1, expect_p4("\\x00\\x00")},
      {"NUL bytes only", quiet, "\0\0\0\0"s, 1, expect_p4("\\x00\\x00")},
      // Between the numbers only white space and comments.
      {"NUL bytes between the numbers", quiet, "P4\0\0001\0\0001\n\x80\0"s, 1, stray("\\x00")},
      {"a sign before the width", loud, "P4 -1 5\n\x80", 1, stray("-")},
      {"a sign before the height", quiet, "P4\n8 +1\n\x80", 1, stray("+")},
      {"a letter right after the height", quiet, "P4 8 1x\x80", 1, stray("x")},
      {"width 0", quiet, "P4\n0 2\n", 1, Raised("CHECKS.RANGE_ERROR", "header width is 0")},
      {"height 0", loud, "P4\n5 0\n", 1, Raised("CHECKS.RANGE_ERROR", "header height is 0")},
      {"width one above the limit", loud, "P4\n2147483648 1\n", 1, above_limit},
      {"height above the limit", quiet, "P4\n1 2147483648\n\x80", 1, above_limit},
      {"digits that overflow every integer type", quiet, "P4\n1 99999999999999999999999999\n\x80",
       1, above_limit},
      {"ten million digits", quiet, "P4\n" + Ten_Mb_Digits, 1, above_limit},
      {"ten megabyte line without a line end", quiet, Ten_Mb, 1, expect_p4("xx")},
      {"ten megabyte comment without a line end", quiet, "P4\n#" + Ten_Mb, 1, end_of_input},
      // Rasters.
      {"raster one byte short", quiet, "P4\n16 2\n\xff\xff\xff", 1, short_raster},
      {"raster of a 9 pixel row cut in its second row", loud, "P4\n9 2\n\xff\x80\xff", 1,
       short_raster},
      // A row as wide as the limit is promised but never comes: it must not
      // be touched, or the run would need gigabytes.
      {"widest row promised, no raster", quiet, "P4\n2147483647 1\n", 1, short_raster},
      {"largest bitmap promised, no raster", loud, "P4\n2147483647 2147483647\n", 1,
       short_raster},
      {"tallest bitmap promised, one row given", quiet, "P4\n1 2147483647\n\x80", 1, short_raster},
      // Grayscale scans. One level all over is paper, whatever the level.
      {"scan of one black pixel", loud, "P5\n1 1\n255\n\x00"s, 1, no_glyph},
      {"scan all paper", loud, "P5 3 3 255\n" + std::string(9, '\xff'), 1, no_glyph},
      {"scan all ink", loud, "P5 3 3 65535\n" + std::string(18, '\0'), 1, no_glyph},
      {"scan of maxval 0", quiet, "P5\n2 2\n0\n\0\0\0\0"s, 1,
       Raised("CHECKS.RANGE_ERROR", "header maxval is 0")},
      {"scan of maxval 65536", loud, "P5\n1 1\n65536\n\0\0"s, 1,
       Raised("CHECKS.RANGE_ERROR", "header maxval above 65535")},
      {"scan of maxval above every limit", quiet, "P5 1 1 99999999999 \0"s, 1, above_limit},
      {"scan of width 0", quiet, "P5 0 1 255\n", 1, Raised("CHECKS.RANGE_ERROR", "header width is 0")},
      {"scan header cut after the maxval", quiet, "P5 1 1 255", 1, end_of_input},
      {"scan raster one byte short", quiet, "P5 4 2 255\n\xff\xff\xff\xff\xff\xff\xff", 1,
       short_raster},
      {"16-bit scan of an odd byte count", loud, "P5 2 1 1000\n\x03\xe8\x03"s, 1, short_raster},
      {"scan level above the maxval", quiet, "P5 2 1 100\n\x00\x65"s, 1,
       Raised("CHECKS.RANGE_ERROR", "raster level above the maxval")},
      {"widest scan row promised, no raster", quiet, "P5\n2147483647 1\n255\n", 1, short_raster},
      {"largest 16-bit scan promised, no raster", loud, "P5\n2147483647 2147483647\n65535\n", 1,
       short_raster},
      {"tallest scan promised, three rows given", quiet,
       "P5\n3 2147483647\n1\n\x01\x01\x01\x01\x00\x01\x01\x01\x01"s, 1, short_raster},
      // A comment after the maxval: the raster starts after its line.
      {"scan of a ring with a comment after the maxval", quiet,
       "P5 3 3 1#c\n\0\0\0\0\x01\0\0\0\0"s, 0, ""},
      // Parameters: the last three arguments always are the parameters.
      {"too few arguments", {"10", "20"}, ring, 1,
       "inktrace: Too few command line arguments." + try_help},
      {"no arguments", {}, ring, 1, "inktrace: Too few command line arguments." + try_help},
      {"unknown option", {"-x", "10", "20", "30"}, ring, 1,
       "inktrace: Option -x is invalid." + try_help},
      {"option of terminal controls", {"\x1b]0;pwned\a\x1b[2J", "10", "20", "30"}, ring, 1,
       "inktrace: Option \\x1b]0;pwned\\x07\\x1b[2J is invalid." + try_help},
      {"version among other arguments", {"-q", "-v"}, ring, 1,
       "inktrace: Command line parameter -v can only be used alone." + try_help},
      {"help among the parameters", {"1", "--help", "2", "3"}, ring, 1,
       "inktrace: Command line parameter --help can only be used alone." + try_help},
      // The count would be the height.
      {"jobs option without room for its count", {"-q", "-j", "100", "1.5", "2.5"}, ring, 1,
       "inktrace: Option -j needs a count." + try_help},
      {"jobs option as the last argument", {"-j"}, ring, 1,
       "inktrace: Too few command line arguments." + try_help},
      // "-x" is the height here, and text that is no number reads as 0.
      {"option word as the height", {"-x", "10", "20"}, ring, 1, bad_height},
      {"height 0", {"-q", "0", "3", "4"}, pixel, 1, bad_height},
      {"height abc", {"-q", "abc", "3", "4"}, pixel, 1, bad_height},
      {"height -", {"-q", "-", "3", "4"}, pixel, 1, bad_height},
      {"height that underflows to 0",
       {std::string(".").append(340, '0').append("1"), "1", "1"}, ring, 1, bad_height},
      {"height of a thousand digits", {"-q", Thousand_Digits, "3", "4"}, pixel, 1, bad_height},
      {"centre x of a thousand digits", {"-q", "40", Thousand_Digits, "4"}, pixel, 1, bad_center},
      {"centre y of minus four hundred digits", {"-q", "40", "3", std::string("-").append(400, '7')},
       pixel, 1, bad_center},
      // Every coordinate would be written as 0: the glyph would vanish.
      {"staff height too large for the bitmap", {"-q", "100000000", ".5", ".5"}, pixel, 1,
       Raised("CHECKS.RANGE_ERROR",
              "staff height too large for the bitmap: no area is left at five decimals")},
      // A centre that is no number is 0, a fine centre.
      {"centre abc and -", {"-q", "40", "abc", "-"}, pixel, 0, ""},
      {"standard output full", quiet, ring, 1, "inktrace: Error writing standard output.",
       "/dev/full"},
      // 200 kB of text from 6400 small squares, each cheap to rework: the
      // write fails while the tracing goes on.
      {"standard output full after many buffers", {"-q", "-p", "40", "0", "0"},
       pbm_art::Pbm(400, 400, [](int c, int r) { return c % 5 < 3 && r % 5 < 3; }), 1,
       "inktrace: Error writing standard output.", "/dev/full"},
  };
  // The table holds its own copies of the strings above and lives until the program exits, ten
  // megabyte inputs included. Callers may keep the reference.
  return cases;
}

const std::vector<Case>& Inkrender_Cases() {
  // What a picture's size can hold: 2^31 - 1 pixels each way.
  const std::string too_large =
      Raised("CHECKS.RANGE_ERROR",
             "picture too large: 10000000001 x 10000000001 pixels (at most 2147483647 each way)");
  // A valid picture for the cases about parameters. Its 400 units measure as many pixels as the
  // staff height, and the frame adds one: height -40 gives -40 + 1 = -39, the size in the expected
  // message. The same sum gives 100000000000 * 40 / 400 + 1 = 10000000001 for the boxes and
  // outlines that are too large.
  const std::string triangle =
      Eps("0 0 400 400", "0 0 moveto\n400 0 lineto\n0 400 lineto\n0 0 0 setrgbcolor\nfill\n");
  // The line begins with the program's name, so the text of the other table cannot be shared.
  const std::string bad_height = "inkrender: Staff height must be a non-zero number.";
  // This program takes a single parameter, the staff height.
  const std::vector<std::string> quiet = {"-q", "40"};
  // Same layout as the other table. The NUL inside a number is added as a separate character,
  // because \0 written directly before the digits 10 would be read as the octal escape \010, a
  // backspace. A huge exponent is refused only when it is positive: 1e400 is out of range, while
  // 1e-777... comes to nothing and is accepted. Likewise a height of 1 and 300 zeros is still a
  // finite double and fails later, on the picture's size, but one of a thousand digits fails at
  // once.
  static const std::vector<Case> cases = {
      // No input is no glyph (a header without paths would be a blank one).
      {"empty input", quiet, "", 1, Raised("IO.END_ERROR", "unexpected end of input")},
      // EPS words.
      {"unknown operator", quiet, Eps("0 0 10 10", "0 0 moveto\n10 0 lineto\n5 5 frob\nfill\n"),
       1, "Current_Input:6:5: unknown operator \"frob\""},
      {"too few numbers", quiet, Eps("0 0 10 10", "0 0 moveto\n10 lineto\nfill\n"), 1,
       "Current_Input:5:4: lineto needs 2 numbers, found 1"},
      {"too few numbers for a curve", quiet,
       Eps("0 0 10 10", "0 0 moveto\n1 2 3 4 5 curveto\nfill\n"), 1,
       "Current_Input:5:11: curveto needs 6 numbers, found 5"},
      {"lineto before any moveto", quiet, Eps("0 0 10 10", "10 0 lineto\n0 10 lineto\nfill\n"), 1,
       "Current_Input:4:6: lineto before any moveto"},
      {"NUL inside a number", quiet, "0 0 moveto\n1"s + '\0' + "10 lineto\n", 1,
       "Current_Input:2:1: malformed number \"1\\x0010\""},
      // What the input holds reaches the terminal escaped, never as a control.
      {"terminal controls in an operator", quiet,
       Eps("0 0 1 1", "0 0 moveto \x1b]0;pwned\a\x1b[2J 1 1 lineto fill\n"), 1,
       "Current_Input:4:12: unknown operator \"\\x1b]0;pwned\\x07\\x1b[2J\""},
      {"ten megabyte comment of NUL bytes", quiet,
       "%" + std::string(10'000'000, '\0') + "\n" + triangle, 0, ""},
      {"terminal controls and other bytes in the comments", quiet,
       "%!PS-Adobe-2.0 EPSF-2.0\r\n%%Title: \x1b[2J\x1b]0;pwned\a caf\xc3\xa9 \x7f\r\n" + triangle,
       0, "%%Title: \\x1b[2J\\x1b]0;pwned\\x07 caf\\xc3\\xa9 \\x7f\\x0d"},
      {"exponent beyond every double", quiet, "0 0 moveto\n1e400 0 lineto\n0 5 lineto\nfill\n", 1,
       "Current_Input:2:1: number out of range"},
      {"exponent of ten thousand digits", quiet,
       "0 0 moveto\n1e-" + Ten_Mb_Digits.substr(0, 10000) + " 0 lineto\n0 5 lineto\nfill\n", 0, ""},
      {"a sign the numbers do not take", quiet, "0 0 moveto\n+5 0 lineto\n0 5 lineto\nfill\n", 1,
       "Current_Input:2:1: malformed number \"+5\""},
      {"cut inside an operator", quiet, "%!PS\n0 0 moveto\n0 10 lin", 1,
       Raised("IO.END_ERROR", "unexpected end of input before fill or stroke")},
      {"ten million digits", quiet, "0 0 moveto\n" + Ten_Mb_Digits + " 0 lineto\n0 1 lineto\nfill\n",
       1, "Current_Input:2:1: number out of range"},
      // The diagnostic cuts the word short.
      {"ten megabyte line without a line end", quiet, Ten_Mb, 1,
       std::string("Current_Input:1:1: unknown operator \"").append(40, 'x').append("...\"")},
      {"ten megabyte line of numbers", quiet,
       [] {
         std::string zeros;
         // Two bytes each, ten million in all. An operator takes at most six numbers (curveto), so
         // the seventh is one too many: it stands at column 6 * 2 + 1 = 13, where the error is
         // expected.
         for (int i = 0; i < 5'000'000; ++i) zeros += "0 ";
         return zeros;
       }(),
       1, "Current_Input:1:13: too many numbers before an operator"},
      // Boxes and sizes.
      {"bounding box of a hundred billion", quiet,
       Eps("0 0 100000000000 100000000000", "0 0 moveto\n10 0 lineto\n0 10 lineto\nfill\n"), 1,
       too_large},
      // Box numbers are plain decimals; any other box is passed over and the
      // outline alone sets the frame.
      {"bounding box of 1e9", quiet, Eps("0 0 1e9 1e9", "0 0 moveto\n10 0 lineto\n0 10 lineto\nfill\n"),
       0, ""},
      {"outline of a hundred billion", quiet,
       "0 0 moveto\n100000000000 0 lineto\n0 100000000000 lineto\nfill\n", 1, too_large},
      // Parameters: text that is no number reads as 0, and a height that
      // reads as 0 or is not finite is refused before the input is read.
      {"height 0", {"-q", "0"}, triangle, 1, bad_height},
      {"height abc", {"-q", "abc"}, triangle, 1, bad_height},
      {"height -", {"-q", "-"}, triangle, 1, bad_height},
      {"negative height", {"-q", "-40"}, triangle, 1,
       Raised("CHECKS.RANGE_ERROR",
              "picture would be -39 x -39 pixels; width and height must be at least 1")},
      {"height of 1 and 300 zeros", {"-q", std::string("1").append(300, '0')}, triangle, 1,
       Raised("CHECKS.RANGE_ERROR",
              "picture too large: above 9e18 x above 9e18 pixels (at most 2147483647 each way)")},
      {"height of a thousand digits", {"-q", Thousand_Digits}, triangle, 1, bad_height},
      {"standard output full", quiet, triangle, 1, "inkrender: Error writing standard output.",
       "/dev/full"},
  };
  return cases;
}

}  // namespace malformed_inputs
