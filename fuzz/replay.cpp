// A plain driver for a fuzz target: feeds every file named on the command
// line, or found in a folder named there, to LLVMFuzzerTestOneInput, one at a
// time and in name order, so that saved inputs run in any build, without
// libFuzzer. An input found twice (a finding that is also a table case) runs
// once. A crash, a sanitizer report or an escaping exception ends the run
// and fails it; the last "replaying" line names the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path named = argv[i];
    if (fs::is_directory(named)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(named)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (fs::is_regular_file(named)) {
      files.push_back(named);
    } else {
      std::cerr << argv[0] << ": no such file or folder: " << named.string() << '\n';
      return 2;
    }
  }
  // A replay of nothing proves nothing: a mistyped folder must fail.
  if (files.empty()) {
    std::cerr << argv[0] << ": no inputs to replay\n";
    return 2;
  }
  std::sort(files.begin(), files.end());
  std::set<std::string> replayed;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) {
      std::cerr << argv[0] << ": cannot read " << file.string() << '\n';
      return 2;
    }
    if (!replayed.insert(bytes).second) continue;
    std::cout << "replaying " << file.string() << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::cout << replayed.size() << " inputs replayed\n";
  return 0;
}
