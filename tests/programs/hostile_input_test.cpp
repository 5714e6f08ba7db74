// Both programs on the malformed input tables: truncated, malformed,
// oversized and nonsensical files and parameters, and a standard output that
// cannot be written. Every run must end cleanly and soon, in processor time,
// within a bounded address space, with the expected line on standard error
// and nothing there but printable text, and a failed run must not leave
// anything on standard output that passes for a complete result.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/malformed_inputs.hpp"
#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace {

using run_program::Run_Program;

constexpr bool Sanitized = sanitizers::Any;

// Processor time, not wall time, so that a loaded machine does not fail the
// test: each case needs well under a second. The instrumented programs are
// several times slower, and need far more address space than the limit below
// allows.
constexpr double Cpu_Seconds_Allowed = Sanitized ? 30.0 : 5.0;
constexpr const char* Memory_Limit_Kb = "600000";

enum class Program { Trace, Render };

// The header of a raw PGM and the size it promises; 0 when there is none.
std::size_t Complete_Pgm_Size(const std::string& out) {
  std::size_t at = 0;
  if (out.compare(0, 2, "P5") != 0) return 0;
  at = 2;
  long long values[3];
  for (long long& value : values) {
    while (at < out.size() && (out[at] == ' ' || out[at] == '\n')) ++at;
    value = 0;
    std::size_t digits = 0;
    while (at < out.size() && out[at] >= '0' && out[at] <= '9' && digits < 12) {
      value = value * 10 + (out[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return 0;
  }
  if (at >= out.size() || out[at] != '\n' || values[2] != 255) return 0;
  return at + 1 + static_cast<std::size_t>(values[0] * values[1]);
}

// Whether TEXT is safe on a terminal: printable ASCII, tabs and line ends.
bool Printable(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && byte != '\n' && (byte < 0x20 || byte >= 0x7f)) return false;
  }
  return true;
}

// Whether standard output holds what a successful run writes.
bool Looks_Complete(Program program, const std::string& out) {
  if (program == Program::Trace) {
    return out.compare(0, 11, "%!PS-Adobe-") == 0 && out.size() >= 5 &&
           (out.compare(out.size() - 5, 5, "fill\n") == 0 ||
            (out.size() >= 7 && out.compare(out.size() - 7, 7, "stroke\n") == 0));
  }
  const std::size_t size = Complete_Pgm_Size(out);
  return size != 0 && size == out.size();
}

bool Has_Line(const std::string& text, const std::string& line) {
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == '\n';
    const std::size_t end = at + line.size();
    if (starts && (end == text.size() || text[end] == '\n')) return true;
  }
  return false;
}

std::string Shown(const std::string& text) {
  constexpr std::size_t shown = 400;
  return text.size() <= shown ? text : text.substr(0, shown) + "... (" +
                                           std::to_string(text.size()) + " bytes)";
}

void Check(Program which, const malformed_inputs::Case& c) {
  SCOPED_TRACE(c.Name);
  const std::string program = which == Program::Trace ? INKTRACE_PATH : INKRENDER_PATH;
  std::string path = program;
  std::vector<std::string> args = c.Args;
  if (!Sanitized) {
    // A bounded address space: a run that tries to allocate its way out of
    // trouble fails here instead of merely being slow.
    path = "/bin/sh";
    args.insert(args.begin(), {"-c", std::string("ulimit -v ") + Memory_Limit_Kb +
                                         "; exec \"$0\" \"$@\"",
                               program});
  }
  const run_program::Run_Result run = Run_Program(path, args, c.Input, c.Stdout_Path);
  EXPECT_EQ(run.Status, c.Status) << Shown(run.Err);
  if (!c.Error_Line.empty()) {
    EXPECT_TRUE(Has_Line(run.Err, c.Error_Line)) << "wanted the line: " << c.Error_Line
                                                 << "\ngot:\n" << Shown(run.Err);
  }
  // No byte of the input reaches the terminal as a control.
  EXPECT_TRUE(Printable(run.Err)) << Shown(run.Err);
  if (c.Stdout_Path.empty()) {
    EXPECT_EQ(Looks_Complete(which, run.Out), c.Status == 0) << Shown(run.Out);
  }
  EXPECT_LT(run.Cpu_Seconds, Cpu_Seconds_Allowed);
}

// Labels: threaded
TEST(HostileInput, InktraceEndsCleanly) {
  for (const malformed_inputs::Case& c : malformed_inputs::Inktrace_Cases()) {
    Check(Program::Trace, c);
  }
}

TEST(HostileInput, InkrenderEndsCleanly) {
  for (const malformed_inputs::Case& c : malformed_inputs::Inkrender_Cases()) {
    Check(Program::Render, c);
  }
}

}  // namespace
