/*
 * Supplies the default thread count and the option that overrides it.
 */
#include "front/jobs.hpp"

#include <sched.h>

namespace jobs {

int Available_Jobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The query can fail where the kernel's processor mask outgrows cpu_set_t.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

command_lines::Option Jobs_Option(int& jobs) {
  return {"-j", "--jobs", "N", "Use N threads (default: every processor available).", &jobs,
          {false, 1, Most_Jobs, "Jobs", ""}, "a count"};
}

}  // namespace jobs
