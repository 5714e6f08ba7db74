// command_lines: the command line of both programs, declared as one table.
//
// A program declares its name, its description, its options and its
// parameters (Program). Read hands them to messages::Handle_Standard_Options
// (the help text is made from the table), then reads every argument before
// the parameters by the table, left to right, passing over -q and --quiet,
// and stops at the first it refuses, with that refusal's error lines (exit
// status 1): an argument that is no option ("Option X is invalid."), a value
// that breaks its option's rule ("Jobs must be a whole number from 1 to
// 1024."), "-j" with no argument before the parameters left for its value
// ("Option -j needs a count."), fewer arguments than parameters. The last
// arguments are the parameters, whatever they look like, read leniently by
// the number text's Real_Value. Main is the skeleton of both mains: the
// program's run, the one handler that reports an error escaping it, the
// exit status.
//
// One rule for the value of every option: an optional "-", digits and, for
// an option that takes a fraction, one point before, among or after them;
// at least one digit, nothing else (no blank, no "+", no exponent). Any
// number of digits, leading zeros included, is read exactly, and the value
// the word names must lie in the option's range: "-0" is 0, while
// 100.00000000000000000001 is above 100. A whole number too large for 64
// bits reads as the largest one (only an option without a most takes it);
// a fraction is read as Real_Value reads it, kept within the range.
//
// This layer lies below the number text it needs, so each program hands in
// Integer_Image and Real_Value (Number_Text).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "front/messages.hpp"

namespace command_lines {

using Real = double;

struct Number_Text {
  std::string (*Integer_Image)(std::int64_t n);
  Real (*Real_Value)(std::string_view s);
};

inline constexpr std::int64_t No_Most = std::numeric_limits<std::int64_t>::max();

// The values an option takes, from Least to Most (whole numbers, Least 0 or
// more), and the words of its refusal: "SUBJECT must be a [whole] number
// [of UNIT] from LEAST to MOST." or ", LEAST or more." without a most.
struct Number_Rule {
  bool Fraction = false;
  std::int64_t Least = 0;
  std::int64_t Most = No_Most;
  std::string Subject;
  std::string Unit;
};

struct Option {
  // "-p"; an option with a value takes it from the next argument ("-j N").
  std::string Short;
  // "--pixels"; an option with a value takes it after "=" ("--jobs=N").
  std::string Long;
  // The value's name in the help ("N"); empty for a flag.
  std::string Value_Name;
  std::string Help;
  std::variant<bool*, int*, std::int64_t*, Real*> Target;
  Number_Rule Rule{};
  // What the short form lacks right before the parameters ("a count").
  std::string Needs{};
  // Set when the option is given, where a program cares.
  bool* Given = nullptr;
};

// An option without a value that sets TARGET.
Option Flag(std::string short_name, std::string long_name, std::string help, bool& target);
// "--NAME=VALUE" by RULE into TARGET, a std::int64_t or (with fractions) a
// Real.
template <typename T>
Option Number(std::string long_name, std::string value_name, std::string help, Number_Rule rule,
              T& target, bool* given = nullptr) {
  return {"", std::move(long_name), std::move(value_name), std::move(help), &target,
          std::move(rule), "", given};
}

struct Parameter {
  std::string Name;  // "<height>"
  std::string Help;
  Real* Target;
};

struct Program {
  std::string Name;  // the version line's name
  messages::Text_Lines Description;
  std::vector<Option> Options;
  std::vector<Parameter> Parameters;
  Number_Text Numbers;
};

// The command line read into the table's targets; false when the program
// must end (help or version shown, or an error reported).
bool Read(int argc, const char* const* argv, const Program& program);

// The value WORD of OPTION into its target, by the one rule; false when the
// rule refuses it (nothing is reported or stored then).
bool Read_Value(const Option& option, std::string_view word, const Number_Text& numbers);

// Both mains: RUN, the one report of an error that escapes it, and the exit
// status for main to return.
int Main(int argc, char** argv, void (*run)(int argc, char** argv));

}  // namespace command_lines
