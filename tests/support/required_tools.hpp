// required_tools: tests that need a program from outside the project
// (Ghostscript, FontForge, groff, python3, ...). Where one is missing such a
// test is skipped with a line that names the Debian package to install;
// with INK_REQUIRE_TOOLS=1 in the environment (CI sets it, having installed
// them all) it fails instead, so that a missing package cannot pass for a
// green run.
//
//   REQUIRE_TOOL("gs", "ghostscript");           // first thing in the test
//   if (!probe_ok) TOOL_MISSING() << "why";      // a check of the test's own
//
// Both return from the function they are in: use them in the test's body.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace required_tools {

// Whether INK_REQUIRE_TOOLS=1 is set.
bool Required();

// Empty where PROGRAM is on PATH; else why a test cannot run, naming the
// Debian PACKAGE that brings it.
std::string Missing(const std::string& program, const std::string& package);

// Empty where FontForge and its Python module are there; else why not.
std::string Missing_Fontforge();

// For a tool a test can do without (a further case, a further check): true
// where PROGRAM is on PATH. Where it is not, the test goes on without it,
// and fails at the end where tools are required.
bool Have(const std::string& program, const std::string& package);

// The end of a test that cannot run: a skip, or a failure where tools are
// required, at FILE and LINE, with the message streamed into it.
struct Missing_Tool {
  const char* File;
  int Line;
  void operator=(const testing::Message& why) const;
};

}  // namespace required_tools

#define TOOL_MISSING() \
  return ::required_tools::Missing_Tool{__FILE__, __LINE__} = ::testing::Message()

#define REQUIRE_TOOL(program, package)                                                        \
  switch (0)                                                                                  \
  case 0:                                                                                     \
  default:                                                                                    \
    if (const std::string ink_missing_tool_ = ::required_tools::Missing(program, package);   \
        ink_missing_tool_.empty()) {                                                          \
    } else                                                                                    \
      TOOL_MISSING() << ink_missing_tool_
