#include "support/run_program.hpp"

#include <gtest/gtest.h>

namespace {

using run_program::Run_Program;

TEST(Run_Program, PassesInputAndArgumentsAndCapturesBothStreams) {
  // The arguments arrive unsplit and unexpanded: no shell in between.
  const auto echo = Run_Program("/bin/sh", {"-c", "cat; echo \"$1\" >&2; exit 3", "sh", "a  *"},
                                std::string("x\0y\n", 4));
  EXPECT_EQ(echo.Status, 3);
  EXPECT_EQ(echo.Out, std::string("x\0y\n", 4));
  EXPECT_EQ(echo.Err, "a  *\n");
}

TEST(Run_Program, SendsStandardOutputToAGivenFile) {
  const auto full = Run_Program("/bin/sh", {"-c", "echo hello || exit 9"}, "", "/dev/full");
  EXPECT_EQ(full.Status, 9);
  EXPECT_EQ(full.Out, "");
  EXPECT_NE(full.Err, "");
}

TEST(Run_Program, CountsProcessorTimeNotWaiting) {
  // A shell counting in a loop works; one that sleeps for longer waits.
  const auto busy = Run_Program(
      "/bin/sh", {"-c", "i=0; while [ $i -lt 200000 ]; do i=$((i + 1)); done"}, "");
  const auto idle = Run_Program("/bin/sh", {"-c", "exec sleep 0.5"}, "");
  EXPECT_EQ(busy.Status, 0);
  EXPECT_EQ(idle.Status, 0);
  EXPECT_GT(busy.Cpu_Seconds, 0.05);
  EXPECT_LT(idle.Cpu_Seconds, 0.05);
}

TEST(Run_Program, ReportsAProgramThatCannotStart) {
  EXPECT_THROW(Run_Program("/nonexistent/program", {}, ""), std::runtime_error);
}

}  // namespace
