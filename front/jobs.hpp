// jobs: how many threads a program may use, and its -j/--jobs option.
//
// Available_Jobs is the number of processors the process may run on (its CPU
// affinity), at least 1: the default job count. The job count on the command
// line is "-j N" (N the next argument) or "--jobs=N", a whole number from 1
// to Most_Jobs by the command line's one rule for option values.
#pragma once

#include "front/command_lines.hpp"

namespace jobs {

inline constexpr int Most_Jobs = 1024;

int Available_Jobs();

// The jobs option of both programs, read into JOBS.
command_lines::Option Jobs_Option(int& jobs);

}  // namespace jobs
