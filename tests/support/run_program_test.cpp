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

TEST(Run_Program, ReportsAProgramThatCannotStart) {
  EXPECT_THROW(Run_Program("/nonexistent/program", {}, ""), std::runtime_error);
}

}  // namespace
