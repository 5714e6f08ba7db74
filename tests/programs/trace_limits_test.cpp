// inktrace in a bounded address space, at limits from too little for one
// job to plenty for every thread. Where one job succeeds, every job count
// gives its bytes, within a margin: from a file (threads short of memory
// stop and hand their work back, and where not even the calling thread can
// go on with the strips the file is traced again in one sweep), and from a
// pipe, which cannot be read again, once the limit leaves the reading
// thread and the strips in flight their room. Every other run gives the
// storage error after a part of the bytes, and none aborts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace {

using run_program::Run_Program;

// What more than one job needs, with room to spare: from a file, what the
// threads left behind (the storage pools keep what they made); from a pipe,
// also the reading thread's stack and the strips of rows read ahead.
constexpr int File_Margin_Kb = 512;
constexpr int Pipe_Margin_Kb = 3072;

// Labels: threaded long
TEST(Trace_Limits, Where_One_Job_Succeeds_Every_Job_Count_Gives_Its_Bytes) {
  if (sanitizers::Any) GTEST_SKIP() << "the sanitizers need more address space than the limits allow";
  const auto page = Run_Program(MAKE_BITMAP_PATH, {"page", "3000", "3000"}, "");
  ASSERT_EQ(page.Status, 0);
  const std::string file = testing::TempDir() + "trace_limits_page.pbm";
  run_program::Write_File(file, page.Out);
  const std::vector<std::string> parameters = {"100", "33.3", "-12.7"};
  std::vector<std::string> plain = {"-q"};
  plain.insert(plain.end(), parameters.begin(), parameters.end());
  const auto whole = Run_Program(INKTRACE_PATH, plain, page.Out);
  ASSERT_EQ(whole.Status, 0) << whole.Err;

  // Small stacks, so that many threads start within the limits.
  // The limit for inktrace alone, not for the cat that fills the pipe.
  auto run = [&](int limit, const std::string& jobs, bool pipe) {
    std::string command = "ulimit -s 1024 && ulimit -v " + std::to_string(limit) + " && exec \"$0\" -q " + jobs;
    for (const std::string& p : parameters) command += " " + p;
    command = pipe ? "cat \"$1\" | { " + command + "; }" : command + " < \"$1\"";
    return Run_Program("/bin/sh", {"-c", command, INKTRACE_PATH, file}, "");
  };
  int least_for_one = 0;
  int one_failed = 0;
  for (const int limit : {2600, 2900, 3200, 3500, 4000, 5000, 6500, 8000, 12000, 40000}) {
    const auto one = run(limit, "--jobs=1", false);
    if (one.Status == 0) {
      EXPECT_TRUE(one.Out == whole.Out);
      if (least_for_one == 0) least_for_one = limit;
    } else {
      one_failed += 1;
    }
    for (const char* jobs : {"--jobs=2", "--jobs=4", "--jobs=16", ""}) {
      for (const bool pipe : {false, true}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
          SCOPED_TRACE(std::to_string(limit) + " KiB " + jobs + (pipe ? " from a pipe" : ""));
          const auto r = run(limit, jobs, pipe);
          if (r.Status == 0) {
            EXPECT_EQ(r.Err, "");
            EXPECT_TRUE(r.Out == whole.Out) << r.Out.size() << " bytes, not " << whole.Out.size();
            continue;
          }
          ASSERT_EQ(r.Status, 1) << r.Err;
          EXPECT_EQ(r.Err, "\nraised SYSTEM.STORAGE_ERROR : out of memory\n");
          // The paths before the failing one, never the closing lines.
          EXPECT_EQ(whole.Out.compare(0, r.Out.size(), r.Out), 0);
          EXPECT_LT(r.Out.size(), whole.Out.size());
          const bool one_fits = least_for_one != 0 &&
                                limit >= least_for_one + (pipe ? Pipe_Margin_Kb : File_Margin_Kb);
          EXPECT_FALSE(one_fits) << "one job succeeds at " << least_for_one << " KiB";
        }
      }
    }
  }
  // The limits must cover both ends, or they test nothing.
  EXPECT_GT(one_failed, 0);
  EXPECT_GT(least_for_one, 0);
}

}  // namespace
