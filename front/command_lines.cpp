#include "front/command_lines.hpp"

#include <algorithm>
#include <utility>

namespace command_lines {

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// A word by the one rule of option values, as its parts: the whole part's
// digits without leading zeros, and whether a digit after the point is not 0.
struct Decimal {
  bool Negative = false;
  std::string_view Whole;
  bool Fraction = false;
};

bool Split_Decimal(std::string_view word, bool fraction, Decimal& d) {
  std::size_t i = 0;
  if (i < word.size() && word[i] == '-') {
    d.Negative = true;
    ++i;
  }
  const std::size_t whole_start = i;
  while (i < word.size() && Is_Digit(word[i])) ++i;
  const std::size_t whole_end = i;
  bool digits = whole_end > whole_start;
  if (fraction && i < word.size() && word[i] == '.') {
    for (++i; i < word.size() && Is_Digit(word[i]); ++i) {
      digits = true;
      d.Fraction = d.Fraction || word[i] != '0';
    }
  }
  if (i != word.size() || !digits) return false;
  std::size_t first = whole_start;
  while (first < whole_end && word[first] == '0') ++first;
  d.Whole = word.substr(first, whole_end - first);
  return true;
}

// The value of DIGITS (no leading zero), No_Most for any larger one.
std::int64_t Saturated(std::string_view digits) {
  // Nineteen digits stay below 2^64.
  if (digits.size() > 19) return No_Most;
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value > static_cast<std::uint64_t>(No_Most) ? No_Most : static_cast<std::int64_t>(value);
}

// Exact for every number of digits: the range's ends are whole numbers, so
// the whole part decides, and at the most only a fraction of zeros is in.
bool In_Range(const Decimal& d, std::int64_t whole, const Number_Rule& rule) {
  const bool zero = d.Whole.empty() && !d.Fraction;
  if (d.Negative && !zero) return false;
  if (whole < rule.Least) return false;
  return whole < rule.Most || (whole == rule.Most && !d.Fraction);
}

std::string Refusal(const Number_Rule& rule, const Number_Text& numbers) {
  std::string text = rule.Subject + " must be a " + (rule.Fraction ? "number" : "whole number");
  if (!rule.Unit.empty()) text += " of " + rule.Unit;
  if (rule.Most == No_Most) {
    text += ", " + numbers.Integer_Image(rule.Least) + " or more.";
  } else {
    text += " from " + numbers.Integer_Image(rule.Least) + " to " +
            numbers.Integer_Image(rule.Most) + ".";
  }
  return text;
}

// The help's line: the names padded to the column where the explanations of
// the standard options begin.
std::string Help_Line(std::string names, const std::string& help) {
  constexpr std::size_t Column = 16;
  names.resize(std::max(names.size() + 1, Column), ' ');
  return names + help;
}

std::string Names(const Option& option) {
  std::string names = option.Short.empty() ? option.Long : option.Short + ", " + option.Long;
  if (!option.Value_Name.empty()) names += "=" + option.Value_Name;
  return names;
}

// The value of "--NAME=VALUE" for LONG_NAME "--NAME"; false for any other A.
bool Long_Value(std::string_view a, std::string_view long_name, std::string_view& value) {
  if (a.size() <= long_name.size() || a.substr(0, long_name.size()) != long_name ||
      a[long_name.size()] != '=') {
    return false;
  }
  value = a.substr(long_name.size() + 1);
  return true;
}

// The option at argument I (I moves on past a value of its own); false when
// it is refused, with its error lines shown.
bool Read_Option(const Program& program, int& i, int last_option) {
  const std::string& a = messages::Argument(i);
  for (const Option& option : program.Options) {
    const bool is_short = !option.Short.empty() && a == option.Short;
    if (option.Value_Name.empty()) {
      if (!is_short && a != option.Long) continue;
      *std::get<bool*>(option.Target) = true;
    } else {
      std::string_view word;
      if (is_short) {
        if (i + 1 > last_option) {
          messages::Report_Usage_Error("Option " + option.Short + " needs " + option.Needs + ".");
          return false;
        }
        word = messages::Argument(++i);
      } else if (!Long_Value(a, option.Long, word)) {
        continue;
      }
      if (!Read_Value(option, word, program.Numbers)) {
        messages::Show_Error(Refusal(option.Rule, program.Numbers));
        return false;
      }
    }
    if (option.Given != nullptr) *option.Given = true;
    return true;
  }
  messages::Report_Invalid_Option(i);
  return false;
}

}  // namespace

Option Flag(std::string short_name, std::string long_name, std::string help, bool& target) {
  return {std::move(short_name), std::move(long_name), "", std::move(help), &target};
}

bool Read_Value(const Option& option, std::string_view word, const Number_Text& numbers) {
  const Number_Rule& rule = option.Rule;
  Decimal d;
  if (!Split_Decimal(word, rule.Fraction, d)) return false;
  const std::int64_t whole = Saturated(d.Whole);
  if (!In_Range(d, whole, rule)) return false;
  if (Real* const* real = std::get_if<Real*>(&option.Target)) {
    // The word's exact value lies in the range; its reading may round a
    // hair beyond an end.
    Real value = std::clamp(numbers.Real_Value(word), static_cast<Real>(rule.Least),
                            static_cast<Real>(rule.Most));
    if (value == 0.0) value = 0.0;  // "-0" is 0
    **real = value;
  } else if (std::int64_t* const* count = std::get_if<std::int64_t*>(&option.Target)) {
    **count = whole;
  } else if (int* const* small = std::get_if<int*>(&option.Target)) {
    // A rule for an int keeps its most within one.
    **small = static_cast<int>(std::min<std::int64_t>(whole, std::numeric_limits<int>::max()));
  } else {
    return false;
  }
  return true;
}

bool Read(int argc, const char* const* argv, const Program& program) {
  std::string synopsis;
  messages::Text_Lines parameter_lines, option_lines;
  for (const Parameter& parameter : program.Parameters) {
    synopsis += (synopsis.empty() ? "" : " ") + parameter.Name;
    parameter_lines.push_back(Help_Line(parameter.Name, parameter.Help));
  }
  for (const Option& option : program.Options) {
    option_lines.push_back(Help_Line(Names(option), option.Help));
  }
  const messages::Command_Line_Status status = messages::Handle_Standard_Options(
      argc, argv, program.Name, synopsis, program.Description, parameter_lines, option_lines);
  if (status.Stop) return false;

  const int parameters = static_cast<int>(program.Parameters.size());
  const int last_option = messages::Argument_Count() - parameters;
  int i = status.First_Argument;
  for (; i <= last_option; ++i) {
    if (messages::Is_Quiet_Option(messages::Argument(i))) continue;
    if (!Read_Option(program, i, last_option)) return false;
  }
  if (i > last_option + 1) {
    messages::Report_Too_Few_Arguments();
    return false;
  }
  for (const Parameter& parameter : program.Parameters) {
    *parameter.Target = program.Numbers.Real_Value(messages::Argument(i++));
  }
  return true;
}

int Main(int argc, char** argv, void (*run)(int argc, char** argv)) {
  try {
    run(argc, argv);
  } catch (...) {
    messages::Report_Uncaught_Error();
  }
  return messages::Exit_Status();
}

}  // namespace command_lines
