// jobs: how many threads a program may use, and its -j/--jobs option.
//
// Available_Jobs is the number of processors the process may run on (its CPU
// affinity), at least 1: the default job count. A job count on the command
// line is "-j N" (N the next argument) or "--jobs=N", N digits only, from 1
// to Most_Jobs.
#pragma once

#include <string>

namespace jobs {

inline constexpr int Most_Jobs = 1024;

int Available_Jobs();

// N as a job count; 0 when it is not one.
int Job_Count(const std::string& n);

enum class Option_Status {
  // Argument I is not a jobs option.
  Not_This_Option,
  // The count was read into JOBS; I is the count's own argument for "-j N".
  Read,
  // "-j" with no option argument left for its count (the count would be a
  // parameter), or a count that is no job count: the error lines are shown
  // (exit status 1).
  Refused,
};

// The jobs option at argument I of the command line, where arguments up to
// LAST_OPTION may be options.
Option_Status Read_Option(int& i, int last_option, int& jobs);

}  // namespace jobs
