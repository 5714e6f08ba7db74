// messages: the command-line front end shared by both programs.
//
// Handle_Standard_Options records the program's base name (the prefix of
// every progress and error line), answers -h/--help and -v/--version given
// alone, notes -q/--quiet anywhere on the command line, and tells the driver
// whether to go on. Progress lines go to standard error unless quiet; error
// lines always do and set the exit status to 1. Help and version go to
// standard output, and a failure to write them is reported like that of any
// other output. Report_Uncaught_Error is the one report of an error that
// escapes a driver: an empty line, "raised NAME", " : message" when there is
// one; exit status 1.
//
// Everything bound for standard error goes through this module, and whatever
// it writes there is shown escaped: a byte outside printable ASCII, other
// than the tab, is written as "\x" and two lower-case hex digits ("\x1b"),
// so that no text from the input or the command line reaches the terminal
// as a control. Printable text keeps its bytes.
//
// This module's state (program name, quiet flag, exit status, arguments) is
// process-wide, and it is not the only such state: the storage pools, the
// render cache's replaced images and the EPS reader's parser on standard
// input live for the whole process too.
#pragma once

#include <string>
#include <vector>

namespace messages {

using Text_Lines = std::vector<std::string>;
inline const Text_Lines No_Lines{};

struct Command_Line_Status {
  int First_Argument = 1;
  bool Stop = false;
};

// The web address printed by the version line.
inline constexpr const char* Web_Address = "https://example.org/inktools";

Command_Line_Status Handle_Standard_Options(int argc, const char* const* argv,
                                            const std::string& name,
                                            const std::string& synopsis,
                                            const Text_Lines& description,
                                            const Text_Lines& parameters,
                                            const Text_Lines& options);

// The command-line arguments recorded by Handle_Standard_Options; argument 0
// is the command name.
int Argument_Count();
const std::string& Argument(int index);

// Whether A is -q or --quiet, which the drivers pass over.
bool Is_Quiet_Option(const std::string& a);

void Show_Progress(const std::string& text);
void Show_Error(const std::string& text);
// An error line about the command line, then "Try --help for more
// information.".
void Report_Usage_Error(const std::string& text);
void Report_Invalid_Option(int index);
void Report_Too_Few_Arguments();
void Put_Diagnostic_Line(const std::string& text);

const std::string& Program_Name();
bool Quiet();

int Exit_Status();
void Set_Exit_Status(int status);

// Flushes standard output; if any write to it failed, reports
// "Error writing standard output." and sets the exit status to 1.
void Finish_Output();

// The last step of a run that wrote its result: Finish_Output, then the
// progress line "finished successfully" unless that failed.
void Finish_Successfully();

// Call from inside a catch (...) handler: reports the exception in flight.
void Report_Uncaught_Error();

// Returns to the state before Handle_Standard_Options (for tests).
void Reset_For_Test();

}  // namespace messages
