/*
 * Checks how the words of a command line become typed values, or are refused. Number options are
 * first tried one word at a time with Read_Value; then whole command lines go through
 * command_lines::Read for a made-up tool. Options and parameters store into variables the test
 * owns, so a test sets these beforehand and looks at them afterwards. What the user would see is
 * compared as exact text from the captured output and error streams.
 */
#include "front/command_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "front/jobs.hpp"
#include "support/captured_messages.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace {

using command_lines::No_Most;

const command_lines::Number_Text Numbers = {number_strings::Integer_Image,
                                            digits_strings::Real_Value};

// The one rule of option values, on whole numbers without a most, on job
// counts and on fractions up to 100: what each word reads as, or that it is
// refused.
TEST(Command_Lines, OptionValuesFollowOneRule) {
  // No option here accepts -1, so a variable that still holds it was not written.
  std::int64_t count = -1;
  int small = -1;
  double amount = -1;
  // The first field in braces tells whether fractions are allowed, the next two are the least and
  // the greatest value. No_Most leaves the top open.
  const command_lines::Option specks = command_lines::Number(
      "--specks", "N", "", {false, 0, No_Most, "Specks", "pixels"}, count);
  const command_lines::Option jobs = jobs::Jobs_Option(small);
  const command_lines::Option smooth =
      command_lines::Number("--smooth", "R", "", {true, 0, 100, "Smoothing", "pixels"}, amount);
  // Limits are held against the digits as written, not the rounded double:
  // 100.00000000000000000001 is refused though its nearest double is 100, while
  // 99.99999999999999999999999 is accepted and reads as 100. Too large a number becomes No_Most
  // where there is no upper limit, but is refused for jobs. Leading zeros do not count towards the
  // size.
  const struct {
    const command_lines::Option& option;
    const char* word;
    bool accepted;
    double value;
  } cases[] = {
      {specks, "0", true, 0},
      {specks, "-0", true, 0},
      {specks, "007", true, 7},
      {specks, "1234567890123456789", true, 1234567890123456789.0},
      // Beyond 64 bits: every speck.
      {specks, "9223372036854775808", true, static_cast<double>(No_Most)},
      {specks, "123456789012345678901234567890", true, static_cast<double>(No_Most)},
      {specks, "-1", false, 0},
      {specks, "+1", false, 0},
      {specks, "2.0", false, 0},
      {specks, "", false, 0},
      {specks, "-", false, 0},
      {specks, " 1", false, 0},
      {specks, "1e3", false, 0},
      {jobs, "1", true, 1},
      {jobs, "0016", true, 16},
      {jobs, "00000000000000000001", true, 1},
      {jobs, "1024", true, 1024},
      {jobs, "0", false, 0},
      {jobs, "-0", false, 0},
      {jobs, "1025", false, 0},
      {jobs, "99999999999999999999", false, 0},
      {smooth, "100", true, 100},
      {smooth, "0100.000", true, 100},
      {smooth, "99.99999999999999999999999", true, 100},
      {smooth, "100.00000000000000000001", false, 0},
      {smooth, "100.5", false, 0},
      {smooth, "1.7", true, 1.7},
      {smooth, ".5", true, .5},
      {smooth, "5.", true, 5},
      {smooth, "-0", true, 0},
      {smooth, "-0.000", true, 0},
      {smooth, "-.01", false, 0},
      {smooth, ".", false, 0},
      {smooth, "1.2.3", false, 0},
      {smooth, "1e2", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option.Long + "=" + c.word);
    // All three start again at -1, so a value from the row before cannot pass for this one's.
    count = small = -1;
    amount = -1;
    EXPECT_EQ(command_lines::Read_Value(c.option, c.word, Numbers), c.accepted);
    if (!c.accepted) {
      // Nothing is stored from a refused word.
      EXPECT_EQ(count + small + amount, -3);
      continue;
    }
    // Only the variable of the row's own option is compared; the other two still hold -1.
    const double got = c.option.Long == "--specks" ? static_cast<double>(count)
                       : c.option.Long == "--jobs" ? small
                                                   : amount;
    EXPECT_EQ(got, c.value);
    // A word such as -0 must be stored as plain zero. The comparison above cannot tell, because
    // -0.0 equals 0.0.
    EXPECT_FALSE(std::signbit(got));
  }
}

// A program of a made-up tool.
class Command_Lines_Test : public captured_messages::Captured_Messages {
protected:
  // Puts the program's name in front, so tests list only the words after it. The table is built
  // anew for each call but stores into the fixture's fields, which keep the results after it is
  // gone. True means that the tool should go on with its work.
  bool Read(std::vector<const char*> argv) {
    argv.insert(argv.begin(), "tool");
    const command_lines::Program tool = {
        "tool",
        {"Makes a thing."},
        {command_lines::Flag("-f", "--flag", "A flag.", flag), jobs::Jobs_Option(jobs),
         command_lines::Number("--size", "N", "A size.", {false, 2, 8, "Size", ""}, size,
                               &size_given)},
        {{"<a>", "First.", &a}, {"<b>", "Second.", &b}},
        Numbers,
    };
    return command_lines::Read(static_cast<int>(argv.size()), argv.data(), tool);
  }

  // These fields keep their values from one Read to the next within a test.
  bool flag = false, size_given = false;
  int jobs = 0;
  std::int64_t size = 0;
  double a = 0, b = 0;
};

TEST_F(Command_Lines_Test, TheHelpIsMadeFromTheTable) {
  // Help ends the run, hence false, and the two missing parameters are not complained of. An
  // option without a short form starts its line with the long one.
  EXPECT_FALSE(Read({"--help"}));
  EXPECT_EQ(Out(),
            "Usage: tool [options] <a> <b>\n\nMakes a thing.\n\nParameters:\n"
            "<a>             First.\n<b>             Second.\n\nOptions:\n"
            "-v, --version   Display version information and exit.\n"
            "-h, --help      Display this help and exit.\n"
            "-q, --quiet     Quiet operation, don't show actions.\n"
            "-f, --flag      A flag.\n"
            "-j, --jobs=N    Use N threads (default: every processor available).\n"
            "--size=N        A size.\n");
}

TEST_F(Command_Lines_Test, OptionsComeBeforeTheParameters) {
  // The job count is a word of its own after -j, while the size is joined by an equals sign. The
  // last word looks like an option but stands in the place of <b>, so it is read as the number -2.
  EXPECT_TRUE(Read({"-q", "--size=3", "-j", "5", "--flag", "1.5x", "-2"}));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(size_given);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(jobs, 5);
  // Parameters are read leniently, whatever they look like.
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(Err(), "");
  // Cleared by hand, so that false after the next Read shows that a command line without --size
  // does not set it.
  size_given = false;
  EXPECT_TRUE(Read({"7", "8"}));
  EXPECT_FALSE(size_given);
  EXPECT_EQ(a, 7);
}

// The first two rows hold the same words in another order, and the earlier one is reported. A
// value out of range gets one line; a mistake in the form of the command line also gets the hint
// at --help. In the fourth row -j is refused for want of a count rather than taking the 1 that <a>
// needs.
TEST_F(Command_Lines_Test, TheFirstRefusalEndsTheReading) {
  const std::string try_help = "\ntool: Try --help for more information.\n";
  const struct {
    std::vector<const char*> args;
    std::string err;
  } cases[] = {
      {{"--size=9", "-x", "1", "2"}, "tool: Size must be a whole number from 2 to 8.\n"},
      {{"-x", "--size=9", "1", "2"}, "tool: Option -x is invalid." + try_help},
      {{"--size", "1", "2"}, "tool: Option --size is invalid." + try_help},
      {{"-f", "-j", "1", "2"}, "tool: Option -j needs a count." + try_help},
      {{"-j", "0", "1", "2"}, "tool: Jobs must be a whole number from 1 to 1024.\n"},
      {{"1"}, "tool: Too few command line arguments." + try_help},
  };
  for (const auto& c : cases) {
    err_.str("");
    // The messages functions keep their state between calls, so each row starts afresh; otherwise
    // an exit status of 1 could come from the row before.
    messages::Reset_For_Test();
    EXPECT_FALSE(Read(c.args)) << c.err;
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(messages::Exit_Status(), 1);
  }
}

}  // namespace
