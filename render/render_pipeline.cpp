#include "render/render_pipeline.hpp"

#include <cmath>
#include <memory>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "outline/transforms.hpp"
#include "render/pgm.hpp"
#include "text/number_strings.hpp"

namespace render_pipeline {

bool Is_Valid_Staff_Height(Real staff_height) {
  return std::isfinite(staff_height) && staff_height != 0.0;
}

void Render_EPS(parsers::Parser input, pipes::Byte_Stream& output, const Parameters& parameters) {
  if (!Is_Valid_Staff_Height(parameters.Staff_Height)) {
    throw errors::Range_Error("staff height must be a non-zero number");
  }
  const auto progress = [&](Step step) {
    if (parameters.Progress) parameters.Progress(step);
  };
  progress(Step::Reading);
  const glyphs::Glyph g = eps::Read_Glyph(input);
  transforms::Scale(g, Units_Factor);
  progress(Step::Rendering);
  const render_glyphs::Picture_Layout layout = render_glyphs::Layout(
      g, parameters.Staff_Height, parameters.Horizontal_Factor, parameters.Oversampling);
  const std::int64_t pixels = std::int64_t{layout.Width} * layout.Height;
  if (pixels > parameters.Pixel_Limit) {
    throw errors::Range_Error("picture too large: " + number_strings::Integer_Image(pixels) +
                              " pixels (at most " +
                              number_strings::Integer_Image(parameters.Pixel_Limit) + ")");
  }
  // The glyph is rendered once: the picture is this call's, not the cache's.
  const std::unique_ptr<glyph_images::Glyph_Image_Record> image = render_glyphs::Render(
      g, parameters.Staff_Height, parameters.Horizontal_Factor, parameters.Oversampling);
  progress(Step::Writing);
  pgm::Write_PGM(output, *image);
}

}  // namespace render_pipeline
