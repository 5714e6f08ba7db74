/*
 * Reads an outline, scales it, lays it out and streams the picture's rows to the output. The size
 * check sits between layout and rendering, so a refused picture costs no rendering. Render_Rows
 * then drives the sink lambda, which writes the header and the rows.
 */
#include "render/render_pipeline.hpp"

#include <cmath>

#include "eps/eps_reader.hpp"
#include "front/errors.hpp"
#include "outline/packed_outlines.hpp"
#include "render/pgm.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace render_pipeline {

bool Is_Valid_Staff_Height(Real staff_height) {
  // NaN and the infinities fail the first test; -0.0 equals 0.0 and fails the second.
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
  packed_outlines::Packed_Outline outline = eps_reader::Read_Outline(input);
  // Before the layout, whose precision argument carries the same factor.
  packed_outlines::Scale(outline, Units_Factor);
  progress(Step::Rendering);
  // The frame's numbers were written to digits_strings::Image_Precision.
  const picture_layouts::Picture_Layout layout = picture_layouts::Layout(
      outline.Frame, parameters.Staff_Height, parameters.Horizontal_Factor,
      parameters.Oversampling, digits_strings::Image_Precision * Units_Factor);
  // Multiplied in 64 bits: 70000 by 70000 is 4900000000, too much for 32.
  const std::int64_t pixels = std::int64_t{layout.Width} * layout.Height;
  if (pixels > parameters.Pixel_Limit) {
    throw errors::Range_Error("picture too large: " + number_strings::Integer_Image(pixels) +
                              " pixels (at most " +
                              number_strings::Integer_Image(parameters.Pixel_Limit) + ")");
  }
  bool started = false;
  const auto width = static_cast<std::size_t>(layout.Width);
  render_glyphs::Render_Rows(
      outline, layout, parameters.Oversampling, parameters.Split,
      [&](const std::uint8_t* rows, std::int64_t count) {
        // Render_Rows may still throw before its first band, so the header waits until rows exist.
        if (!started) {
          progress(Step::Writing);
          pgm::Write_PGM_Header(output, layout.Width, layout.Height);
          started = true;
        }
        output.Write(rows, static_cast<std::size_t>(count) * width);
        // False makes Render_Rows stop and return normally.
        return !output.Write_Failed();
      },
      parameters.Crossing_Limit);
}

}  // namespace render_pipeline
