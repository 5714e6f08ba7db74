#include "front/jobs.hpp"

#include <sched.h>

#include "front/messages.hpp"

namespace jobs {

int Available_Jobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

int Job_Count(const std::string& n) {
  if (n.empty() || n.size() > 4) return 0;
  int count = 0;
  for (const char c : n) {
    if (c < '0' || c > '9') return 0;
    count = count * 10 + (c - '0');
  }
  return count <= Most_Jobs ? count : 0;
}

Option_Status Read_Option(int& i, int last_option, int& jobs) {
  const std::string& a = messages::Argument(i);
  std::string count;
  if (a == "-j") {
    if (i + 1 > last_option) {
      messages::Show_Error("Option -j needs a count.");
      messages::Show_Error("Try --help for more information.");
      return Option_Status::Refused;
    }
    count = messages::Argument(++i);
  } else if (a.rfind("--jobs=", 0) == 0) {
    count = a.substr(7);
  } else {
    return Option_Status::Not_This_Option;
  }
  jobs = Job_Count(count);
  if (jobs != 0) return Option_Status::Read;
  messages::Show_Error("Jobs must be a whole number from 1 to 1024.");
  return Option_Status::Refused;
}

}  // namespace jobs
