/*
 * Pins the texts, streams and exit statuses of the messages functions. Handle_Standard_Options
 * comes first in a program's run: it answers help and version itself and takes in the arguments,
 * the program's name and the wish for quiet. The later calls that show progress, report errors or
 * return an argument depend on that state, which belongs to the whole program and not to an
 * object. Most tests therefore call Handle and then compare everything captured from standard
 * output and standard error.
 */
#include "front/messages.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/errors.hpp"
#include "support/captured_messages.hpp"

namespace {

using messages::Text_Lines;
using namespace std::string_literals;

class Messages_Test : public captured_messages::Captured_Messages {
protected:
  // Handle_Standard_Options for the made-up driver "tool".
  messages::Command_Line_Status Handle(std::vector<const char*> argv,
                                       const Text_Lines& parameters = {"<size>          The size."},
                                       const Text_Lines& options = {"-x, --extra     More."}) {
    // argv is a copy whose array is gone once Handle has returned. Tests that ask for an argument
    // afterwards rely on the array no longer being needed by then.
    return messages::Handle_Standard_Options(static_cast<int>(argv.size()), argv.data(), "tool",
                                             "<size>", {"Makes a thing.", "Second line."},
                                             parameters, options);
  }
};

TEST_F(Messages_Test, HelpListsEverythingUnderTheBaseName) {
  const auto status = Handle({"some/dir/tool", "-h"});
  EXPECT_TRUE(status.Stop);
  EXPECT_EQ(status.First_Argument, 1);
  EXPECT_EQ(Out(),
            "Usage: tool [options] <size>\n"
            "\n"
            "Makes a thing.\n"
            "Second line.\n"
            "\n"
            "Parameters:\n"
            "<size>          The size.\n"
            "\n"
            "Options:\n"
            "-v, --version   Display version information and exit.\n"
            "-h, --help      Display this help and exit.\n"
            "-q, --quiet     Quiet operation, don't show actions.\n"
            "-x, --extra     More.\n");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(messages::Exit_Status(), 0);
}

// The heading Parameters goes away with its lines, but Options stays, since the three standard
// options are listed for every program.
TEST_F(Messages_Test, HelpWithoutParametersOrOptionsOfItsOwn) {
  EXPECT_TRUE(Handle({"tool", "--help"}, messages::No_Lines, messages::No_Lines).Stop);
  EXPECT_EQ(Out(),
            "Usage: tool [options] <size>\n"
            "\n"
            "Makes a thing.\n"
            "Second line.\n"
            "\n"
            "Options:\n"
            "-v, --version   Display version information and exit.\n"
            "-h, --help      Display this help and exit.\n"
            "-q, --quiet     Quiet operation, don't show actions.\n");
}

TEST_F(Messages_Test, VersionShowsTheDriversName) {
  for (const char* option : {"-v", "--version"}) {
    out_.str("");
    // A status of 1 beforehand makes the 0 below mean something: showing the version has to set
    // it.
    messages::Set_Exit_Status(1);
    // The two names differ on purpose. The version line shows the driver's name from the call, not
    // the one the program was started under.
    const char* argv[] = {"renamed", option};
    const auto status =
        messages::Handle_Standard_Options(2, argv, "inktrace", "", {}, {}, messages::No_Lines);
    EXPECT_TRUE(status.Stop);
    EXPECT_EQ(Out(), std::string("inktrace v") + INK_VERSION + " https://example.org/inktools\n") << option;
    EXPECT_EQ(messages::Exit_Status(), 0);
  }
  EXPECT_EQ(Err(), "");
}

TEST_F(Messages_Test, HelpAndVersionThatCannotBeWrittenAreErrors) {
  for (const char* option : {"-h", "--help", "-v", "--version"}) {
    err_.str("");
    messages::Reset_For_Test();
    // With badbit set, everything written to std::cout fails, as on a closed or full output.
    std::cout.setstate(std::ios::badbit);
    const auto status = Handle({"tool", option});
    // Cleared before the checks, since the whole test program shares std::cout and the next round
    // sets the bit anew.
    std::cout.clear();
    EXPECT_TRUE(status.Stop) << option;
    EXPECT_EQ(Err(), "tool: Error writing standard output.\n") << option;
    EXPECT_EQ(messages::Exit_Status(), 1) << option;
  }
}

// Company on either side of the option counts, be it a parameter or even -q. The option is named
// as it was typed, short or long.
TEST_F(Messages_Test, HelpOrVersionMustBeAlone) {
  const struct {
    std::vector<const char*> argv;
    const char* named;
  } cases[] = {
      {{"tool", "-q", "-v"}, "-v"},
      {{"tool", "-h", "12"}, "-h"},
      {{"tool", "12", "--help"}, "--help"},
      {{"tool", "--version", "-h"}, "--version"},  // later arguments are not looked at
  };
  for (const auto& c : cases) {
    err_.str("");
    messages::Reset_For_Test();
    const auto status = Handle(c.argv);
    EXPECT_TRUE(status.Stop) << c.named;
    EXPECT_EQ(Err(), std::string("tool: Command line parameter ") + c.named +
                         " can only be used alone.\n"
                         "tool: Try --help for more information.\n");
    EXPECT_EQ(messages::Exit_Status(), 1);
  }
  // Checked once after all rows: none of them printed help or a version besides its error.
  EXPECT_EQ(Out(), "");
}

TEST_F(Messages_Test, QuietAnywhereHidesProgressButNotErrors) {
  const auto status = Handle({"tool", "12", "-q"});
  EXPECT_FALSE(status.Stop);
  // -q is found behind the parameter, but the first argument stays at 1; an option is not looked
  // for only at the front.
  EXPECT_EQ(status.First_Argument, 1);
  EXPECT_TRUE(messages::Quiet());
  messages::Show_Progress("Reading bitmap");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(messages::Exit_Status(), 0);
  // An error is shown despite -q and sets the exit status to 1, which progress above left at 0.
  // The diagnostic line after it gets no program name in front.
  messages::Show_Error("No black pixels.");
  messages::Put_Diagnostic_Line("%%Title: x");
  EXPECT_EQ(Err(), "tool: No black pixels.\n%%Title: x\n");
  EXPECT_EQ(messages::Exit_Status(), 1);
}

TEST_F(Messages_Test, ProgressCarriesThePrefix) {
  // Only the whole word --quiet counts, so --quiet-not neither silences anything nor stops the
  // program here.
  EXPECT_FALSE(Handle({"./bin/tool", "--quiet-not", "12"}).Stop);
  EXPECT_FALSE(messages::Quiet());
  messages::Show_Progress("Reading bitmap");
  EXPECT_EQ(Err(), "tool: Reading bitmap\n");
  // The count leaves out the program's own name, which is argument 0. With a count of 2 the valid
  // numbers are 0 to 2, and 3 is refused.
  EXPECT_EQ(messages::Argument_Count(), 2);
  EXPECT_EQ(messages::Argument(0), "./bin/tool");
  EXPECT_EQ(messages::Argument(2), "12");
  EXPECT_THROW(messages::Argument(3), errors::Index_Error);
}

TEST_F(Messages_Test, ReportsBadCommandLines) {
  // The unknown -z passes without a word here; finding it is left to the caller, who reports it by
  // its place in the argument list, 2.
  Handle({"tool", "-q", "-z", "12"});
  messages::Report_Invalid_Option(2);
  messages::Report_Too_Few_Arguments();
  EXPECT_EQ(Err(),
            "tool: Option -z is invalid.\n"
            "tool: Try --help for more information.\n"
            "tool: Too few command line arguments.\n"
            "tool: Try --help for more information.\n");
  EXPECT_EQ(messages::Exit_Status(), 1);
  EXPECT_EQ(Out(), "");
}

// Both kinds of slash end a folder name, whatever the platform, and what follows the last of them
// is the name. After a closing slash that is nothing.
TEST_F(Messages_Test, ProgramNameIsTheBaseName) {
  const struct {
    const char* argument_zero;
    const char* name;
  } cases[] = {
      {"a/b\\c/inktrace", "inktrace"}, {"a\\b", "b"}, {"inkrender", "inkrender"},
      {"dir/", ""},                     {"", ""},
  };
  for (const auto& c : cases) {
    Handle({c.argument_zero});
    EXPECT_EQ(messages::Program_Name(), c.name) << c.argument_zero;
  }
}

TEST_F(Messages_Test, NoPrefixWithoutAName) {
  // No name is known before the first Handle, so the text stands alone, without a colon. An empty
  // argument 0 has the same effect.
  messages::Show_Progress("early");
  Handle({""});
  messages::Show_Error("Too few command line arguments.");
  // A program may be started without any arguments, not even its name. Argument 0 then reads as
  // empty instead of being refused.
  messages::Handle_Standard_Options(0, nullptr, "tool", "", {}, {}, {});
  messages::Show_Progress("none");
  EXPECT_EQ(messages::Argument(0), "");
  EXPECT_EQ(Err(), "early\nToo few command line arguments.\nnone\n");
}

TEST_F(Messages_Test, ReportsAnUncaughtError) {
  // Derived from nothing, so it can be caught only by a catch-all and has no message to show.
  struct Other {};
  const struct {
    // Lambdas without captures turn into plain function pointers, so each row can carry the throw
    // it needs.
    void (*raise)();
    const char* report;
  } cases[] = {
      {[] { throw errors::Error("PBM.EXPECT_P4", "expected P4"); },
       "\nraised PBM.EXPECT_P4 : expected P4\n"},
      {[] { throw errors::Error("PARSERS.PARSE_ERROR", ""); }, "\nraised PARSERS.PARSE_ERROR\n"},
      {[] { throw errors::Range_Error("value out of range"); },
       "\nraised CHECKS.RANGE_ERROR : value out of range\n"},
      {[] { throw std::bad_alloc(); }, "\nraised SYSTEM.STORAGE_ERROR : out of memory\n"},
      {[] { throw Other(); }, "\nraised SYSTEM.PROGRAM_ERROR\n"},
  };
  for (const auto& c : cases) {
    err_.str("");
    messages::Set_Exit_Status(0);
    try {
      c.raise();
    } catch (...) {
      // The function takes no argument and finds the error as the one being handled, so it has to
      // be called inside the catch block. An empty message drops the colon as well.
      messages::Report_Uncaught_Error();
    }
    EXPECT_EQ(Err(), c.report);
    EXPECT_EQ(messages::Exit_Status(), 1);
  }
}

// Text from the input or the command line never reaches the terminal as a
// control; printable text, backslashes included, keeps its bytes.
TEST_F(Messages_Test, EverythingOnStandardErrorIsShownEscaped) {
  // The control bytes are in the base name, so they come back in the prefix of the next error and
  // must be escaped there too.
  Handle({"bin/\x1b]0;tool\a", "-q", "12"});
  // The s suffix makes a std::string of the full length; as a plain C string the text would end at
  // the zero byte near its end. The tab is the one control character left as it is.
  messages::Show_Error("tab\tkept, \\x1b kept, \x1b[2J \r\n \x7f \x80\xff \x00!"s);
  // Bytes from 0x80 up are escaped one by one, so a UTF-8 letter of two bytes is shown as
  // \xc3\xa9.
  messages::Put_Diagnostic_Line("%%Title: caf\xc3\xa9\r");
  // Space and tilde are the first and last printable ASCII characters; 0x1f, just below the space,
  // is escaped.
  messages::Put_Diagnostic_Line("\0\x1f ~"s);
  try {
    throw errors::Error("PBM.EXPECT_P4", "found \"\x89P\"");
  } catch (...) {
    messages::Report_Uncaught_Error();
  }
  try {
    // A standard exception that is none of the program's own errors is reported as
    // SYSTEM.PROGRAM_ERROR with its what() text, escaped like the rest.
    throw std::runtime_error("\x1b[2J");
  } catch (...) {
    messages::Report_Uncaught_Error();
  }
  EXPECT_EQ(Err(),
            "\\x1b]0;tool\\x07: tab\tkept, \\x1b kept, \\x1b[2J \\x0d\\x0a \\x7f \\x80\\xff "
            "\\x00!\n"
            "%%Title: caf\\xc3\\xa9\\x0d\n"
            "\\x00\\x1f ~\n"
            "\nraised PBM.EXPECT_P4 : found \"\\x89P\"\n"
            "\nraised SYSTEM.PROGRAM_ERROR : \\x1b[2J\n");
}

TEST_F(Messages_Test, ReportsAFailedStandardOutput) {
  // While standard output is good the call leaves no trace; only the failed stream below gives a
  // message and status 1. Handle was not called in this test, so the message has no program name.
  messages::Finish_Output();
  EXPECT_EQ(messages::Exit_Status(), 0);
  EXPECT_EQ(Err(), "");
  std::cout.setstate(std::ios::badbit);
  messages::Finish_Output();
  std::cout.clear();
  EXPECT_EQ(Err(), "Error writing standard output.\n");
  EXPECT_EQ(messages::Exit_Status(), 1);
}

}  // namespace
