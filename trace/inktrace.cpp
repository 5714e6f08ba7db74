// inktrace: a PBM bitmap of one symbol on standard input, its fitted outline
// as EPS on standard output.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include "front/jobs.hpp"
#include "front/messages.hpp"
#include "text/digits_strings.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

using real_numbers::Real;

// A whole number of at most 18 digits; false when the word is not one.
bool Whole_Number(const std::string& word, std::int64_t& n) {
  if (word.empty() || word.size() > 18) return false;
  n = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

// Digits with at most one point among or before them, from 0 to MOST;
// false when the word is not such a number.
bool Amount(const std::string& word, Real most, Real& value) {
  int digits = 0, points = 0;
  for (const char c : word) {
    if (c == '.') {
      points += 1;
    } else if (c >= '0' && c <= '9') {
      digits += 1;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  value = digits_strings::Real_Value(word);
  return value <= most;
}

void Run(int argc, char** argv) {
  const messages::Text_Lines description = {
      "Read a PBM (Portable Bitmap) from standard input.",
      "Create an EPS (Encapsulated PostScript) from it.",
      "Perform some optimization, write to standard output."};
  const messages::Text_Lines parameters = {"<height>        Staff height in pixels.",
                                           "<cx>            Pixels from left to center.",
                                           "<cy>            Pixels from top to center."};
  const messages::Text_Lines options = {
      "-p, --pixels    Don't remove pixel stairs, implies -s.",
      "-s, --straight  Don't create cubic bezier curves.",
      "-d, --debug     Add debugging markers in EPS output.",
      "-j, --jobs=N    Use N threads (default: every processor available).",
      "--scan          Clean up a scan: specks and smoothing for its height.",
      "--specks=N      Drop specks and fill holes of at most N pixels.",
      "--smooth=R      Smooth ragged edges over R pixels (0: don't).",
      "--corners=D     Keep turns sharper than D degrees as corners.",
  };
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, "inktrace", "<height> <cx> <cy>", description, parameters, options);
  if (status.Stop) return;

  trace_pipeline::Parameters p;
  p.Jobs = jobs::Available_Jobs();
  // --scan chooses what the options below it leave unsaid.
  bool scan = false, specks_given = false, smoothing_given = false;
  const int n = messages::Argument_Count();
  int i = status.First_Argument;
  for (; i <= n - 3; ++i) {
    const std::string& a = messages::Argument(i);
    if (a == "-q" || a == "--quiet") {
    } else if (a == "-p" || a == "--pixels") {
      p.Pixels = true;
    } else if (a == "-s" || a == "--straight") {
      p.Straight = true;
    } else if (a == "-d" || a == "--debug") {
      p.Debug = true;
    } else if (a == "--scan") {
      scan = true;
    } else if (a.rfind("--specks=", 0) == 0) {
      if (!Whole_Number(a.substr(9), p.Specks)) {
        messages::Show_Error("Specks must be a whole number of pixels, 0 or more.");
        return;
      }
      specks_given = true;
    } else if (a.rfind("--smooth=", 0) == 0) {
      if (!Amount(a.substr(9), trace_pipeline::Most_Smoothing, p.Smoothing.Radius)) {
        messages::Show_Error("Smoothing must be a number of pixels from 0 to 100.");
        return;
      }
      smoothing_given = true;
    } else if (a.rfind("--corners=", 0) == 0) {
      if (!Amount(a.substr(10), 180.0, p.Smoothing.Corner_Degrees)) {
        messages::Show_Error("Corners must be a number of degrees from 0 to 180.");
        return;
      }
    } else if (const jobs::Option_Status s = jobs::Read_Option(i, n - 3, p.Jobs);
               s != jobs::Option_Status::Not_This_Option) {
      if (s == jobs::Option_Status::Refused) return;
    } else {
      messages::Report_Invalid_Option(i);
      return;
    }
  }
  if (i > n - 2) {
    messages::Report_Too_Few_Arguments();
    return;
  }
  p.Staff_Height = digits_strings::Real_Value(messages::Argument(i));
  p.Center_X = digits_strings::Real_Value(messages::Argument(i + 1));
  p.Center_Y = digits_strings::Real_Value(messages::Argument(i + 2));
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
  if (scan) {
    const trace_pipeline::Parameters preset = trace_pipeline::Scan_Preset(p.Staff_Height);
    if (!specks_given) p.Specks = preset.Specks;
    if (!smoothing_given) p.Smoothing.Radius = preset.Smoothing.Radius;
  }

  messages::Show_Progress("reading PBM from standard input");
  // Each path is finished and written as soon as it closes.
  const trace_pipeline::Traced traced =
      trace_pipeline::Trace(*pipes::Standard_Input_Stream(), std::cout, p);
  if (traced.Paths == 0 && !traced.Output_Failed) {
    messages::Show_Progress(traced.Specks > 0 ? "only specks found, no glyph left"
                                              : "no black pixels found");
    messages::Set_Exit_Status(1);
    return;
  }
  // What was done to the paths, in the order it was done to each.
  const struct {
    rework::Stage Stage;
    const char* Line;
  } stages[] = {{rework::Speck_Dropped, "removing specks and holes"},
                {rework::Smoothed, "smoothing ragged edges"},
                {rework::Stairs_Removed, "removing pixel stairs"},
                {rework::Curves_Made, "making cubic bezier curves"}};
  for (const auto& stage : stages) {
    if ((traced.Done & stage.Stage) != 0) messages::Show_Progress(stage.Line);
  }
  messages::Show_Progress("translating to center");
  messages::Show_Progress("scaling to interline space");
  messages::Show_Progress("writing EPS to standard output");
  // Reports a failed write, wherever it came.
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
