// inkrender: an EPS glyph on standard input, its anti-aliased picture as a
// PGM on standard output.
#include <string>

#include "front/jobs.hpp"
#include "front/messages.hpp"
#include "render/render_pipeline.hpp"
#include "text/digits_strings.hpp"
#include "text/parsers.hpp"
#include "text/pipes.hpp"

namespace {

using real_numbers::Real;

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
  const messages::Text_Lines description = {
      "Read an EPS (Encapsulated PostScript) from standard input.",
      "Render it to grayscale raster graphics, with anti-alias.",
      "Write a PGM (Portable Graymap) to standard output."};
  const messages::Text_Lines parameters = {"<height>        Staff height in pixels."};
  const messages::Text_Lines options = {
      "-j, --jobs=N    Use N threads (default: every processor available).",
  };
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, "inkrender", "<height>", description, parameters, options);
  if (status.Stop) return;

  render_pipeline::Parameters render;
  render.Split.Jobs = jobs::Available_Jobs();
  const int n = messages::Argument_Count();
  int i = status.First_Argument;
  for (; i < n; ++i) {
    const std::string& a = messages::Argument(i);
    if (a == "-q" || a == "--quiet") {
    } else if (const jobs::Option_Status s = jobs::Read_Option(i, n - 1, render.Split.Jobs);
               s != jobs::Option_Status::Not_This_Option) {
      if (s == jobs::Option_Status::Refused) return;
    } else {
      messages::Report_Invalid_Option(i);
      return;
    }
  }
  if (i > n) {
    messages::Report_Too_Few_Arguments();
    return;
  }
  render.Staff_Height = digits_strings::Real_Value(messages::Argument(i));
  if (!render_pipeline::Is_Valid_Staff_Height(render.Staff_Height)) {
    messages::Show_Error("Staff height must be a non-zero number.");
    return;
  }
  render.Progress = Show_Step;

  // Closing the parser frees it and leaves standard input open.
  const parsers::Owned_Parser input(parsers::Open_Current_Input());
  render_pipeline::Render_EPS(input.get(), *pipes::Standard_Output_Stream(), render);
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
