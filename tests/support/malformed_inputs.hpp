// malformed_inputs: the table of hard inputs for each program, kept once and
// used twice: the program tests run every case through the built program,
// and the corpus writer puts every input into the fuzz targets' replay, so
// that each case also runs through the pipeline in memory.
//
// A case is an input and the arguments it is given, the exit status the
// program must end with and a line (or several whole lines) that standard
// error must hold; an empty Error_Line asks for nothing. Cases with status 0
// are inputs that look wrong but are valid. Stdout_Path, when given, is where
// standard output goes (/dev/full for a write that fails).
#pragma once

#include <string>
#include <vector>

namespace malformed_inputs {

struct Case {
  std::string Name;
  std::vector<std::string> Args;
  std::string Input;
  int Status;
  std::string Error_Line;
  std::string Stdout_Path = "";
};

// PBM headers, rasters and parameters for inktrace.
const std::vector<Case>& Inktrace_Cases();
// EPS words, boxes and parameters for inkrender.
const std::vector<Case>& Inkrender_Cases();

}  // namespace malformed_inputs
