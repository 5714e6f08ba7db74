// inktrace: a PBM bitmap of one symbol on standard input, its fitted outline
// as EPS on standard output.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include "front/command_lines.hpp"
#include "front/jobs.hpp"
#include "front/messages.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

using real_numbers::Real;

// The ranges are whole numbers of pixels and degrees.
constexpr auto Most_Smoothing = static_cast<std::int64_t>(trace_pipeline::Most_Smoothing);
constexpr auto Most_Corner_Degrees = static_cast<std::int64_t>(trace_pipeline::Most_Corner_Degrees);
static_assert(Most_Smoothing == trace_pipeline::Most_Smoothing &&
              Most_Corner_Degrees == trace_pipeline::Most_Corner_Degrees);

// --scan chooses, for the staff height, what --specks and --smooth leave
// unsaid.
void Fill_In_Scan(trace_pipeline::Parameters& p, bool specks_given, bool smoothing_given) {
  const trace_pipeline::Parameters preset = trace_pipeline::Scan_Preset(p.Staff_Height);
  if (!specks_given) p.Specks = preset.Specks;
  if (!smoothing_given) p.Smoothing.Radius = preset.Smoothing.Radius;
}

// The progress lines of the steps after the reading, for a run that found
// black pixels: what was done to the paths, in the order it was done to
// each, then the moving, the scaling and the writing.
messages::Text_Lines Steps_After_Reading(const trace_pipeline::Traced& traced) {
  const struct {
    rework::Stage Stage;
    const char* Line;
  } stages[] = {{rework::Speck_Dropped, "removing specks and holes"},
                {rework::Smoothed, "smoothing ragged edges"},
                {rework::Stairs_Removed, "removing pixel stairs"},
                {rework::Curves_Made, "making cubic bezier curves"}};
  messages::Text_Lines steps;
  for (const auto& stage : stages) {
    if ((traced.Done & stage.Stage) != 0) steps.push_back(stage.Line);
  }
  steps.insert(steps.end(), {"translating to center", "scaling to interline space",
                             "writing EPS to standard output"});
  return steps;
}

void Run(int argc, char** argv) {
  trace_pipeline::Parameters p;
  p.Jobs = jobs::Available_Jobs();
  bool scan = false, specks_given = false, smoothing_given = false;
  const command_lines::Program inktrace = {
      "inktrace",
      {"Read a PBM (Portable Bitmap) from standard input.",
       "Create an EPS (Encapsulated PostScript) from it.",
       "Perform some optimization, write to standard output."},
      {
          command_lines::Flag("-p", "--pixels", "Don't remove pixel stairs, implies -s.", p.Pixels),
          command_lines::Flag("-s", "--straight", "Don't create cubic bezier curves.", p.Straight),
          command_lines::Flag("-d", "--debug", "Add debugging markers in EPS output.", p.Debug),
          jobs::Jobs_Option(p.Jobs),
          command_lines::Flag("", "--scan", "Clean up a scan: specks and smoothing for its height.",
                              scan),
          command_lines::Number("--specks", "N", "Drop specks and fill holes of at most N pixels.",
                                {false, 0, command_lines::No_Most, "Specks", "pixels"}, p.Specks,
                                &specks_given),
          command_lines::Number("--smooth", "R", "Smooth ragged edges over R pixels (0: don't).",
                                {true, 0, Most_Smoothing, "Smoothing", "pixels"},
                                p.Smoothing.Radius, &smoothing_given),
          command_lines::Number("--corners", "D", "Keep turns sharper than D degrees as corners.",
                                {true, 0, Most_Corner_Degrees, "Corners", "degrees"},
                                p.Smoothing.Corner_Degrees),
      },
      {{"<height>", "Staff height in pixels.", &p.Staff_Height},
       {"<cx>", "Pixels from left to center.", &p.Center_X},
       {"<cy>", "Pixels from top to center.", &p.Center_Y}},
      {number_strings::Integer_Image, digits_strings::Real_Value},
  };
  if (!command_lines::Read(argc, argv, inktrace)) return;
  // Unchecked, these would turn every coordinate into an infinity or NaN.
  const Real factor = glyphs::Units_Per_Staff_Height / p.Staff_Height;
  if (!std::isfinite(factor) || factor == 0.0) {
    messages::Show_Error("Staff height must be a non-zero number.");
    return;
  }
  if (!std::isfinite(p.Center_X) || !std::isfinite(p.Center_Y)) {
    messages::Show_Error("Center must be a finite number.");
    return;
  }
  // A grayscale scan is cleaned whether --scan is given or not.
  if (specks_given) p.Gray_Specks = p.Specks;
  if (smoothing_given) p.Gray_Radius = p.Smoothing.Radius;
  if (scan) Fill_In_Scan(p, specks_given, smoothing_given);

  messages::Show_Progress("reading PBM from standard input");
  // Each path is finished and written as soon as it closes.
  const trace_pipeline::Traced traced =
      trace_pipeline::Trace(*pipes::Standard_Input_Stream(), std::cout, p);
  // A refused first write leaves no path written either: that is the
  // output's failure, reported below, not a white bitmap.
  if (traced.Paths == 0 && !traced.Output_Failed) {
    messages::Show_Progress(traced.Specks > 0 ? "only specks found, no glyph left"
                                              : "no black pixels found");
    messages::Set_Exit_Status(1);
    return;
  }
  for (const std::string& step : Steps_After_Reading(traced)) messages::Show_Progress(step);
  // Reports a failed write, wherever it came.
  messages::Finish_Successfully();
}

}  // namespace

int main(int argc, char** argv) { return command_lines::Main(argc, argv, Run); }
