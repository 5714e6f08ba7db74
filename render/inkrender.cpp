// inkrender: an EPS glyph on standard input, its anti-aliased picture as a
// PGM on standard output.
#include <string>

#include "front/command_lines.hpp"
#include "front/jobs.hpp"
#include "front/messages.hpp"
#include "render/render_pipeline.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"
#include "text/parsers.hpp"
#include "text/pipes.hpp"

namespace {

// Handed to the renderer as its Progress callback.
void Show_Step(render_pipeline::Step step) {
  switch (step) {
    case render_pipeline::Step::Reading:
      messages::Show_Progress("reading EPS from standard input");
      break;
    case render_pipeline::Step::Rendering:
      messages::Show_Progress("rendering glyph");
      break;
    case render_pipeline::Step::Writing:
      messages::Show_Progress("writing PGM to standard output");
      break;
  }
}

void Run(int argc, char** argv) {
  render_pipeline::Parameters render;
  // Set before the option table below is built from it.
  render.Split.Jobs = jobs::Available_Jobs();
  // The table holds the address of Staff_Height, so render must outlive the call to Read.
  const command_lines::Program inkrender = {
      "inkrender",
      {"Read an EPS (Encapsulated PostScript) from standard input.",
       "Render it to grayscale raster graphics, with anti-alias.",
       "Write a PGM (Portable Graymap) to standard output."},
      {jobs::Jobs_Option(render.Split.Jobs)},
      {{"<height>", "Staff height in pixels.", &render.Staff_Height}},
      {number_strings::Integer_Image, digits_strings::Real_Value},
  };
  // When Read returns false the run ends here, without rendering and without Finish_Successfully.
  if (!command_lines::Read(argc, argv, inkrender)) return;
  // Tested before the parser is opened, so a bad height costs no input and sends no part of a
  // picture.
  if (!render_pipeline::Is_Valid_Staff_Height(render.Staff_Height)) {
    messages::Show_Error("Staff height must be a non-zero number.");
    return;
  }
  render.Progress = Show_Step;

  // Closing the parser frees it and leaves standard input open.
  const parsers::Owned_Parser input(parsers::Open_Current_Input());
  render_pipeline::Render_EPS(input.get(), *pipes::Standard_Output_Stream(), render);
  // Reached only when Render_EPS returns normally; an exception from it passes this by and leaves
  // Run.
  messages::Finish_Successfully();
}

}  // namespace

// Run is passed on rather than called, so what it throws goes through Main.
int main(int argc, char** argv) { return command_lines::Main(argc, argv, Run); }
