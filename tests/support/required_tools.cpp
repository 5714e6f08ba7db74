/*
 * Looks for outside programs and decides what a missing one means: a failure where tools are
 * required, else a skip or a printed note. The reason travels as a string, empty when nothing is
 * missing.
 */
#include "support/required_tools.hpp"

#include <cstdlib>
#include <iostream>

#include "support/run_program.hpp"

namespace required_tools {

namespace {

const char* const Required_Note = " (tools are required here: INK_REQUIRE_TOOLS=1)";

}  // namespace

bool Required() {
  const char* value = std::getenv("INK_REQUIRE_TOOLS");
  return value != nullptr && std::string(value) == "1";
}

std::string Missing(const std::string& program, const std::string& package) {
  if (!run_program::Find_Program(program).empty()) return "";
  return program + " is not on PATH (Debian package " + package + ")";
}

std::string Missing_Fontforge() {
  if (std::string why = Missing("fontforge", "fontforge"); !why.empty()) return why;
  const auto probe = run_program::Run_Program(run_program::Find_Program("fontforge"),
                                              {"-quiet", "-lang=py", "-c", "import fontforge"}, "");
  // FontForge can be installed without its Python module, so only a trial import tells.
  if (probe.Status != 0) return "FontForge's Python module is missing (Debian package python3-fontforge)";
  return "";
}

bool Have(const std::string& program, const std::string& package) {
  const std::string why = Missing(program, package);
  if (why.empty()) return true;
  if (Required()) {
    // Records the failure without leaving the test, which goes on with its other checks.
    ADD_FAILURE() << why << Required_Note;
  } else {
    std::cout << "Left out: " << why << "\n";
  }
  return false;
}

// Assignment binds weaker than <<, so the whole message is streamed before this runs.
void Missing_Tool::operator=(const testing::Message& why) const {
  if (Required()) {
    ADD_FAILURE_AT(File, Line) << why << Required_Note;
  } else {
    GTEST_SKIP() << why;
  }
}

}  // namespace required_tools
