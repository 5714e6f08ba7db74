// run_program: runs a built program the way a shell pipeline would, for the
// program-level tests.
//
// The program gets INPUT as its standard input; its standard output and
// standard error are captured whole. When STDOUT_PATH is given, standard
// output goes to that file instead (for example /dev/full, to see how a
// program meets a failing write) and Out stays empty. No shell is involved:
// the arguments reach the program exactly as given. Status is the exit
// status, or 128 + the signal number when the program was killed by one;
// Cpu_Seconds the processor time (user and system) it used, which unlike the
// wall time does not grow when the machine is busy.
// Temporary files live in a private directory under TMPDIR (or /tmp) and are
// removed before the call returns. A failure of the harness itself (the
// program cannot be started, a temporary file cannot be made) throws
// std::runtime_error.
#pragma once

#include <string>
#include <vector>

namespace run_program {

struct Run_Result {
  int Status = -1;
  std::string Out;
  std::string Err;
  double Cpu_Seconds = 0;
};

// ARGS are arguments 1 and up; argument 0 is PATH itself.
Run_Result Run_Program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& input, const std::string& stdout_path = "");

// The same with standard input a pipe that is non-blocking on the program's
// side, as another program may leave it: PIECES come one after the other,
// each after a pause, so that the program finds the pipe empty.
Run_Result Run_Program_On_Pipe(const std::string& path, const std::vector<std::string>& args,
                               const std::vector<std::string>& pieces);

// The program NAME as a shell would find it on PATH; empty when absent.
std::string Find_Program(const std::string& name);

// The whole content of a file, read as bytes.
std::string Read_File(const std::string& path);
// Creates or replaces a file with CONTENT, written as bytes.
void Write_File(const std::string& path, const std::string& content);

}  // namespace run_program
