// Both programs on standard input as another program may hand it over: a
// pipe left non-blocking, its data coming in pieces. Each waits for the data
// and gives what it gives on a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;
using run_program::Run_Program_On_Pipe;

// INPUT cut in three: inside the header, inside the body, the rest.
std::vector<std::string> Pieces(const std::string& input) {
  return {input.substr(0, 5), input.substr(5, input.size() / 2),
          input.substr(5 + input.size() / 2)};
}

TEST(Standard_Input, A_Non_Blocking_Pipe_Is_Waited_For) {
  const std::string pbm = pbm_art::Pbm(40, 40, [](int c, int r) {
    return (c - 20) * (c - 20) + (r - 20) * (r - 20) <= 200;
  });
  const auto traced = Run_Program(INKTRACE_PATH, {"40", "20", "20"}, pbm);
  ASSERT_EQ(traced.Status, 0) << traced.Err;
  const auto rendered = Run_Program(INKRENDER_PATH, {"40"}, traced.Out);
  ASSERT_EQ(rendered.Status, 0) << rendered.Err;
  // Large enough for its rows to be read on a thread of their own.
  const std::string large =
      pbm_art::Pbm(2100, 2100, [](int c, int r) { return (c / 300 + r / 300) % 2 == 0; });
  const std::vector<std::string> threads = {"-q", "-j", "3", "400", "0", "0"};
  const auto large_traced = Run_Program(INKTRACE_PATH, threads, large);
  ASSERT_EQ(large_traced.Status, 0) << large_traced.Err;
  const struct {
    const char* program;
    std::vector<std::string> args;
    const std::string& input;
    const run_program::Run_Result& expected;
  } cases[] = {
      {INKTRACE_PATH, {"40", "20", "20"}, pbm, traced},
      {INKRENDER_PATH, {"40"}, traced.Out, rendered},
      {INKTRACE_PATH, threads, large, large_traced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const auto run = Run_Program_On_Pipe(c.program, c.args, Pieces(c.input));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, c.expected.Err);
    EXPECT_TRUE(run.Out == c.expected.Out);
  }
}

}  // namespace
