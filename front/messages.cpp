#include "front/messages.hpp"

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>

#include "front/errors.hpp"

namespace messages {

namespace {

struct State {
  std::string program_name;
  bool quiet = false;
  int exit_status = 0;
  std::vector<std::string> arguments;  // argument 0 is the command name
};

State& The_State() {
  // Never destroyed: messages may be written while statics are torn down.
  static State* const state = new State;
  return *state;
}

// The text after the last '/' or '\' of PATH, or all of it.
std::string Base_Name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every text bound for standard error passes here: what came from the input
// or the command line is shown, never obeyed. A byte outside printable ASCII
// (but the tab) is written as \xHH, so that no file or argument can move the
// cursor, clear the screen, retitle the window or forge a line of its own.
// Printable text is written as it is. Gathered in a buffer of its own, so
// that a long line costs few writes and no allocation: the report of a lack
// of memory comes through here too.
void Put_Shown(std::string_view text) {
  static constexpr char Hex_Digits[] = "0123456789abcdef";
  char buffer[4096];
  std::size_t used = 0;
  for (const char c : text) {
    if (used + 4 > sizeof buffer) {
      std::cerr.write(buffer, static_cast<std::streamsize>(used));
      used = 0;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t' || (byte >= 0x20 && byte < 0x7f)) {
      buffer[used++] = c;
    } else {
      buffer[used++] = '\\';
      buffer[used++] = 'x';
      buffer[used++] = Hex_Digits[byte >> 4];
      buffer[used++] = Hex_Digits[byte & 0xf];
    }
  }
  std::cerr.write(buffer, static_cast<std::streamsize>(used));
}

void Message_Line(const std::string& text) {
  const std::string& name = The_State().program_name;
  if (!name.empty()) {
    Put_Shown(name);
    Put_Shown(": ");
  }
  Put_Shown(text);
  std::cerr << '\n';
}

void Report_Not_Alone(int index) {
  Report_Usage_Error("Command line parameter " + Argument(index) + " can only be used alone.");
}

void Show_Version(const std::string& name) {
  std::cout << name << " v" INK_VERSION " " << Web_Address << '\n';
  Set_Exit_Status(0);
  Finish_Output();
}

void Show_Help(const std::string& synopsis, const Text_Lines& description,
               const Text_Lines& parameters, const Text_Lines& options) {
  std::ostream& out = std::cout;
  out << "Usage: " << Program_Name() << " [options] " << synopsis << '\n';
  out << '\n';
  for (const std::string& line : description) out << line << '\n';
  if (!parameters.empty()) {
    out << '\n' << "Parameters:" << '\n';
    for (const std::string& line : parameters) out << line << '\n';
  }
  out << '\n' << "Options:" << '\n';
  out << "-v, --version   Display version information and exit." << '\n';
  out << "-h, --help      Display this help and exit." << '\n';
  out << "-q, --quiet     Quiet operation, don't show actions." << '\n';
  for (const std::string& line : options) out << line << '\n';
  Set_Exit_Status(0);
  Finish_Output();
}

bool Is_Version(const std::string& a) { return a == "-v" || a == "--version"; }
bool Is_Help(const std::string& a) { return a == "-h" || a == "--help"; }

}  // namespace

bool Is_Quiet_Option(const std::string& a) { return a == "-q" || a == "--quiet"; }

Command_Line_Status Handle_Standard_Options(int argc, const char* const* argv,
                                            const std::string& name,
                                            const std::string& synopsis,
                                            const Text_Lines& description,
                                            const Text_Lines& parameters,
                                            const Text_Lines& options) {
  State& state = The_State();
  // A process may be started with no argument zero at all; treat it as empty.
  state.arguments.clear();
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
    state.arguments.emplace_back();
  } else {
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) state.arguments.emplace_back(argv[i]);
  }
  state.program_name = Base_Name(state.arguments[0]);

  const int count = Argument_Count();
  Command_Line_Status status;
  if (count == 1) {
    if (Is_Version(Argument(1))) {
      Show_Version(name);
      status.Stop = true;
      return status;
    }
    if (Is_Help(Argument(1))) {
      Show_Help(synopsis, description, parameters, options);
      status.Stop = true;
      return status;
    }
  }
  for (int i = 1; i <= count; ++i) {
    const std::string& a = Argument(i);
    if (Is_Version(a) || Is_Help(a)) {
      Report_Not_Alone(i);
      status.Stop = true;
      return status;
    }
    if (Is_Quiet_Option(a)) state.quiet = true;
  }
  return status;
}

int Argument_Count() {
  const std::size_t size = The_State().arguments.size();
  return size == 0 ? 0 : static_cast<int>(size - 1);
}

const std::string& Argument(int index) {
  const std::vector<std::string>& arguments = The_State().arguments;
  if (arguments.empty() && index == 0) {
    static const std::string empty;
    return empty;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) {
    throw errors::Index_Error("no command-line argument " + std::to_string(index));
  }
  return arguments[static_cast<std::size_t>(index)];
}

void Show_Progress(const std::string& text) {
  if (!The_State().quiet) Message_Line(text);
}

void Show_Error(const std::string& text) {
  Message_Line(text);
  Set_Exit_Status(1);
}

void Report_Usage_Error(const std::string& text) {
  Show_Error(text);
  Show_Error("Try --help for more information.");
}

void Report_Invalid_Option(int index) {
  Report_Usage_Error("Option " + Argument(index) + " is invalid.");
}

void Report_Too_Few_Arguments() { Report_Usage_Error("Too few command line arguments."); }

void Put_Diagnostic_Line(const std::string& text) {
  Put_Shown(text);
  std::cerr << '\n';
}

const std::string& Program_Name() { return The_State().program_name; }
bool Quiet() { return The_State().quiet; }

int Exit_Status() { return The_State().exit_status; }
void Set_Exit_Status(int status) { The_State().exit_status = status; }

void Finish_Output() {
  std::cout.flush();
  const bool flush_failed = std::fflush(stdout) != 0;
  if (std::cout.fail() || flush_failed || std::ferror(stdout) != 0) {
    Show_Error("Error writing standard output.");
  }
}

void Finish_Successfully() {
  Finish_Output();
  if (Exit_Status() == 0) Show_Progress("finished successfully");
}

namespace {

void Put_Raised(std::string_view name, std::string_view message) {
  std::cerr << '\n' << "raised ";
  Put_Shown(name);
  if (!message.empty()) {
    std::cerr << " : ";
    Put_Shown(message);
  }
  std::cerr << '\n';
}

}  // namespace

void Report_Uncaught_Error() {
  // No allocation on the way: the error may be the lack of memory.
  Set_Exit_Status(1);
  const std::exception_ptr error = std::current_exception();
  if (!error) {
    Put_Raised("SYSTEM.PROGRAM_ERROR", "");
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const errors::Error& e) {
    Put_Raised(e.Full_Name(), e.Message());
  } catch (const std::bad_alloc&) {
    Put_Raised("SYSTEM.STORAGE_ERROR", "out of memory");
  } catch (const std::exception& e) {
    const char* what = e.what();
    Put_Raised("SYSTEM.PROGRAM_ERROR", what != nullptr ? what : "");
  } catch (...) {
    Put_Raised("SYSTEM.PROGRAM_ERROR", "");
  }
}

void Reset_For_Test() {
  State& state = The_State();
  state.program_name.clear();
  state.quiet = false;
  state.exit_status = 0;
  state.arguments.clear();
}

}  // namespace messages
