// malformed_corpus FOLDER: writes the input of every case of the malformed
// input tables into FOLDER/trace and FOLDER/render, one file a case named
// after it, for the fuzz targets' replay and as seeds for fuzzing. The
// folders are emptied first; an input that two cases share is written once.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "support/malformed_inputs.hpp"
#include "support/run_program.hpp"

namespace {

std::string File_Name(const std::string& name) {
  std::string file;
  for (const char c : name) {
    file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return file;
}

void Write_All(const std::filesystem::path& folder,
               const std::vector<malformed_inputs::Case>& cases) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::set<std::string> inputs;
  for (const malformed_inputs::Case& c : cases) {
    if (!inputs.insert(c.Input).second) continue;
    run_program::Write_File((folder / File_Name(c.Name)).string(), c.Input);
  }
  std::cout << inputs.size() << " inputs written to " << folder.string() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: malformed_corpus FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  Write_All(folder / "trace", malformed_inputs::Inktrace_Cases());
  Write_All(folder / "render", malformed_inputs::Inkrender_Cases());
  return 0;
}
