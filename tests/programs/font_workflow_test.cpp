// The font maker's workflow of examples/font, run from the source tree into a
// temporary folder with the programs of this build: every glyph of the table
// is traced, rendered back, shown on the contact sheet and put into the font,
// and FontForge finds each glyph's outline where the traced EPS has it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

std::string Read_File(const std::filesystem::path& path) {
  return run_program::Read_File(path.string());
}

const std::string Example = std::string(SOURCE_DIR) + "/examples/font";

std::vector<std::string> Glyph_Names() {
  std::istringstream table(Read_File(Example + "/glyphs.tsv"));
  std::vector<std::string> names;
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    if (!line.empty()) names.push_back(line.substr(0, line.find('\t')));
  }
  return names;
}

struct Size {
  int Width = 0;
  int Height = 0;
};

// Width and height from a raw netpbm header without comments ("P4 3 2\n").
Size Header_Size(const std::string& file, const std::string& magic) {
  std::istringstream header(file);
  std::string found;
  Size size;
  header >> found >> size.Width >> size.Height;
  EXPECT_EQ(found, magic);
  return size;
}

class Font_Workflow : public testing::Test {
protected:
  void SetUp() override {
    std::string missing;
    for (const char* tool : {"make", "python3", "fontforge", "pbmtext", "pnmpad", "pnmcat",
                             "pamtopnm", "pnmmontage", "pnmtopng"}) {
      if (run_program::Find_Program(tool).empty()) missing += std::string(" ") + tool;
    }
    if (!missing.empty()) {
      GTEST_SKIP() << "font workflow not run, missing on PATH:" << missing
                   << " (Debian packages make, python3, fontforge, python3-fontforge, netpbm)";
    }
    const auto probe = Run_Program(run_program::Find_Program("fontforge"),
                                   {"-quiet", "-lang=py", "-c", "import fontforge"}, "");
    if (probe.Status != 0) {
      GTEST_SKIP() << "font workflow not run: FontForge's Python module is missing "
                      "(Debian package python3-fontforge)";
    }
    std::string pattern = std::filesystem::temp_directory_path().string() + "/font.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    out_ = pattern;
  }
  void TearDown() override {
    if (!out_.empty()) std::filesystem::remove_all(out_);
  }

  std::filesystem::path out_;
};

TEST_F(Font_Workflow, Makes_Previews_Contact_Sheet_And_A_Font_Holding_Every_Glyph) {
  const auto names = Glyph_Names();
  ASSERT_FALSE(names.empty());
  const auto make = Run_Program(
      run_program::Find_Program("make"),
      {"-C", Example, "-j4", "--no-print-directory", "OUT=" + out_.string(),
       std::string("INKTRACE=") + INKTRACE_PATH, std::string("INKRENDER=") + INKRENDER_PATH,
       "check"},
      "");
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  // check_font.py's verdict: every glyph's box within one font unit.
  const std::string verdict = std::to_string(names.size()) + " of " +
                              std::to_string(names.size()) + " glyphs match";
  EXPECT_NE(make.Out.find(verdict), std::string::npos) << make.Out;

  std::size_t curved = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string eps = Read_File(out_ / "eps" / (name + ".eps"));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    if (eps.find(" curveto\n") != std::string::npos) ++curved;
    // Rendered at the staff height it was traced for, the preview covers the
    // bitmap, and a little more where control points of the fitted curves
    // stick out of it (the picture holds them too).
    const Size bitmap = Header_Size(Read_File(out_ / "bitmaps" / (name + ".pbm")), "P4");
    const Size preview = Header_Size(Read_File(out_ / "previews" / (name + ".pgm")), "P5");
    EXPECT_GE(preview.Width, bitmap.Width);
    EXPECT_LE(preview.Width, bitmap.Width + 2 + bitmap.Width / 8);
    EXPECT_GE(preview.Height, bitmap.Height);
    EXPECT_LE(preview.Height, bitmap.Height + 2 + bitmap.Height / 8);
  }
  // Most example glyphs are round: the outlines were fitted with curves.
  EXPECT_GT(2 * curved, names.size());
  const std::string sheet = Read_File(out_ / "contact-sheet.png");
  EXPECT_EQ(sheet.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(std::filesystem::file_size(out_ / "inkglyphs.otf"), 0u);
}

}  // namespace
