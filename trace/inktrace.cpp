// inktrace: a PBM bitmap of one symbol on standard input, its fitted outline
// as EPS on standard output.
#include <cmath>
#include <iostream>
#include <string>

#include "front/jobs.hpp"
#include "front/messages.hpp"
#include "text/digits_strings.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

using real_numbers::Real;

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
  };
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, "inktrace", "<height> <cx> <cy>", description, parameters, options);
  if (status.Stop) return;

  trace_pipeline::Parameters p;
  p.Jobs = jobs::Available_Jobs();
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
    } else if (const jobs::Option_Status s = jobs::Read_Option(i, n - 3, p.Jobs);
               s != jobs::Option_Status::Not_This_Option) {
      if (s == jobs::Option_Status::No_Count) break;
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

  messages::Show_Progress("reading PBM from standard input");
  // Each path is finished and written as soon as it closes.
  const std::int64_t paths = trace_pipeline::Trace(*pipes::Standard_Input_Stream(), std::cout, p);
  if (paths == 0) {
    messages::Show_Progress("no black pixels found");
    messages::Set_Exit_Status(1);
    return;
  }
  if (!p.Pixels) {
    messages::Show_Progress("removing pixel stairs");
    if (!p.Straight) messages::Show_Progress("making cubic bezier curves");
  }
  messages::Show_Progress("translating to center");
  messages::Show_Progress("scaling to interline space");
  messages::Show_Progress("writing EPS to standard output");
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
