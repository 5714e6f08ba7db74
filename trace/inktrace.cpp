// inktrace: a PBM bitmap of one symbol on standard input, its fitted outline
// as EPS on standard output.
#include <cmath>
#include <string>

#include "eps/eps.hpp"
#include "front/messages.hpp"
#include "outline/transforms.hpp"
#include "text/digits_strings.hpp"
#include "trace/curves.hpp"
#include "trace/read_pbm.hpp"
#include "trace/stairs.hpp"

namespace {

using real_numbers::Real;

constexpr Real Stair_Tolerance = 2.5;
constexpr Real Curve_Tolerances[] = {0.1, 0.2, 0.3, 0.4, 0.5};
constexpr Real Scale_Numerator = glyphs::Units_Per_Staff_Height;

void Run(int argc, char** argv) {
  const messages::Text_Lines description = {
      "Read a PBM (Portable Bitmap) from standard input.",
      "Create an EPS (Encapsulated PostScript) from it.",
      "Perform some optimization, write to standard output."};
  const messages::Text_Lines parameters = {"<height>        Staff height in pixels.",
                                           "<cx>            Pixels from left to center.",
                                           "<cy>            Pixels from top to center."};
  const messages::Text_Lines options = {"-p, --pixels    Don't remove pixel stairs, implies -s.",
                                        "-s, --straight  Don't create cubic bezier curves.",
                                        "-d, --debug     Add debugging markers in EPS output."};
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, "inktrace", "<height> <cx> <cy>", description, parameters, options);
  if (status.Stop) return;

  bool pixels = false;
  bool straight = false;
  bool debug = false;
  const int n = messages::Argument_Count();
  int i = status.First_Argument;
  for (; i <= n - 3; ++i) {
    const std::string& a = messages::Argument(i);
    if (a == "-q" || a == "--quiet") {
    } else if (a == "-p" || a == "--pixels") {
      pixels = true;
    } else if (a == "-s" || a == "--straight") {
      straight = true;
    } else if (a == "-d" || a == "--debug") {
      debug = true;
    } else {
      messages::Report_Invalid_Option(i);
      return;
    }
  }
  if (i > n - 2) {
    messages::Report_Too_Few_Arguments();
    return;
  }
  const Real height = digits_strings::Real_Value(messages::Argument(i));
  const Real cx = digits_strings::Real_Value(messages::Argument(i + 1));
  const Real cy = digits_strings::Real_Value(messages::Argument(i + 2));
  // Unchecked, these would turn every coordinate into an infinity or NaN.
  const Real factor = Scale_Numerator / height;
  if (!std::isfinite(factor) || factor == 0.0) {
    messages::Show_Error("Staff height must be a non-zero number.");
    return;
  }
  if (!std::isfinite(cx) || !std::isfinite(cy)) {
    messages::Show_Error("Center must be a finite number.");
    return;
  }

  messages::Show_Progress("reading PBM from standard input");
  // Each path is reworked as soon as it closes: the result is the same as
  // reworking the finished glyph path by path, and the fits of one path can
  // be forgotten before the next one is read.
  curves::Curve_Fitter fitter;
  auto finish = [&](glyphs::Path path) {
    if (pixels) return path;
    path = stairs::Remove_Path_Stairs(path, Stair_Tolerance);
    if (straight) return path;
    for (const Real tolerance : Curve_Tolerances) path = fitter.Make_Path_Curves(path, tolerance);
    fitter.Clear();
    return path;
  };
  const glyphs::Glyph g = read_pbm::Read_PBM(*pipes::Standard_Input_Stream(), finish);
  if (lists::Length(glyphs::Paths(g)) == 0) {
    messages::Show_Progress("no black pixels found");
    messages::Set_Exit_Status(1);
    return;
  }
  if (!pixels) {
    messages::Show_Progress("removing pixel stairs");
    if (!straight) messages::Show_Progress("making cubic bezier curves");
  }
  messages::Show_Progress("translating to center");
  transforms::Translate(g, {-cx, cy - glyphs::Height(g)});
  messages::Show_Progress("scaling to interline space");
  transforms::Scale(g, factor);
  messages::Show_Progress("writing EPS to standard output");
  eps::Write_Glyph(g, debug);
  messages::Finish_Successfully();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(argc, argv);
  } catch (...) {
    messages::Report_Uncaught_Error();
  }
  return messages::Exit_Status();
}
