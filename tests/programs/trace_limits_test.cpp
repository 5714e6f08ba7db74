// inktrace in a bounded address space: a worker thread's first allocation
// may fail, and so may any later one. Every run must give the bytes of a run
// without the limit, or the storage error after a part of them, and never
// abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace {

using run_program::Run_Program;

// Labels: threaded long
TEST(Trace_Limits, A_Short_Address_Space_Gives_The_Bytes_Or_The_Storage_Error) {
  if (sanitizers::Any) GTEST_SKIP() << "the sanitizers need more address space than the limits allow";
  const auto page = Run_Program(MAKE_BITMAP_PATH, {"page", "3000", "3000"}, "");
  ASSERT_EQ(page.Status, 0);
  const std::vector<std::string> parameters = {"100", "33.3", "-12.7"};
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), parameters.begin(), parameters.end());
  const auto whole = Run_Program(INKTRACE_PATH, args, page.Out);
  ASSERT_EQ(whole.Status, 0) << whole.Err;

  // Small stacks, so that many threads start within the limits, which run
  // from too little for anything to just enough for every thread.
  int succeeded = 0;
  int refused = 0;
  for (int limit = 6000; limit <= 12000; limit += 500) {
    for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=16", ""}) {
      for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(std::to_string(limit) + " KiB " + jobs);
        std::vector<std::string> limited = {
            "-c", "ulimit -s 1024 && ulimit -v " + std::to_string(limit) + " && exec \"$0\" \"$@\"",
            INKTRACE_PATH, "-q"};
        if (*jobs != '\0') limited.push_back(jobs);
        limited.insert(limited.end(), parameters.begin(), parameters.end());
        const auto run = Run_Program("/bin/sh", limited, page.Out);
        if (run.Status == 0) {
          EXPECT_EQ(run.Err, "");
          EXPECT_TRUE(run.Out == whole.Out) << run.Out.size() << " bytes, not " << whole.Out.size();
          succeeded += 1;
          continue;
        }
        ASSERT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(run.Err, "\nraised SYSTEM.STORAGE_ERROR : out of memory\n");
        // The paths before the failing one, never the closing lines.
        EXPECT_EQ(whole.Out.compare(0, run.Out.size(), run.Out), 0);
        EXPECT_LT(run.Out.size(), whole.Out.size());
        refused += 1;
      }
    }
  }
  // The limits must cover both ends, or they test nothing.
  EXPECT_GT(succeeded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
