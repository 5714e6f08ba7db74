// inkrender: an EPS glyph on standard input, its anti-aliased picture as a
// PGM on standard output.
#include <string>

#include "eps/eps.hpp"
#include "front/messages.hpp"
#include "outline/transforms.hpp"
#include "render/pgm.hpp"
#include "render/render_glyphs.hpp"
#include "text/digits_strings.hpp"

namespace {

using real_numbers::Real;

// Glyph files hold glyphs::Units_Per_Staff_Height units per staff height;
// the rasterizer draws a staff
// height in 4 of its units.
constexpr Real Units_Factor = 4.0 / glyphs::Units_Per_Staff_Height;
constexpr int Oversampling = 4;

void Run(int argc, char** argv) {
  const messages::Text_Lines description = {
      "Read an EPS (Encapsulated PostScript) from standard input.",
      "Render it to grayscale raster graphics, with anti-alias.",
      "Write a PGM (Portable Graymap) to standard output."};
  const messages::Text_Lines parameters = {"<height>        Staff height in pixels."};
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, "inkrender", "<height>", description, parameters, messages::No_Lines);
  if (status.Stop) return;

  const int n = messages::Argument_Count();
  int i = status.First_Argument;
  for (; i < n; ++i) {
    const std::string& a = messages::Argument(i);
    if (a != "-q" && a != "--quiet") {
      messages::Report_Invalid_Option(i);
      return;
    }
  }
  if (i > n) {
    messages::Report_Too_Few_Arguments();
    return;
  }
  const Real height = digits_strings::Real_Value(messages::Argument(i));

  messages::Show_Progress("reading EPS from standard input");
  const glyphs::Glyph g = eps::Read_Glyph();
  transforms::Scale(g, Units_Factor);
  messages::Show_Progress("rendering glyph");
  const glyph_images::Glyph_Image_Record* image =
      render_glyphs::Cached_Render(g, height, 1.0, Oversampling);
  messages::Show_Progress("writing PGM to standard output");
  pgm::Write_PGM(*image);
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
