// The font maker's workflow of examples/font, run from the source tree into a
// temporary folder with the programs of this build: every glyph of the table
// is traced, rendered back, shown on the contact sheet and put into the font
// at its code point, the metadata beside the font has every glyph's box, and
// FontForge finds each glyph where the table and the metadata put it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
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

// The tools that the Makefile and its scripts call, by need.
const std::initializer_list<const char*> Table_Tools = {"make", "python3"};
const std::initializer_list<const char*> Workflow_Tools = {
    "make", "python3", "awk", "fontforge", "pbmtext", "pnmpad", "pnmcat", "pamtopnm", "pnmtopng"};

std::string Missing(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools) {
    if (run_program::Find_Program(tool).empty()) missing += std::string(" ") + tool;
  }
  return missing;
}

class Font_Workflow : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/font.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Empty when the whole workflow can run; else why not.
  static std::string Workflow_Missing() {
    const std::string missing = Missing(Workflow_Tools);
    if (!missing.empty()) {
      return "font workflow not run, missing on PATH:" + missing +
             " (Debian packages make, python3, gawk, fontforge, python3-fontforge, netpbm)";
    }
    const auto probe = Run_Program(run_program::Find_Program("fontforge"),
                                   {"-quiet", "-lang=py", "-c", "import fontforge"}, "");
    if (probe.Status != 0) {
      return "font workflow not run: FontForge's Python module is missing "
             "(Debian package python3-fontforge)";
    }
    return "";
  }

  // make in examples/font with the programs of this build, output in out/.
  run_program::Run_Result Make(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-C", Example, "-j4", "--no-print-directory",
                               "OUT=" + (dir_ / "out").string(),
                               std::string("INKTRACE=") + INKTRACE_PATH,
                               std::string("INKRENDER=") + INKRENDER_PATH});
    return Run_Program(run_program::Find_Program("make"), args, "");
  }

  std::filesystem::path dir_;
};

TEST_F(Font_Workflow, Makes_Previews_Contact_Sheet_A_Font_And_Its_Metadata) {
  if (const std::string why = Workflow_Missing(); !why.empty()) GTEST_SKIP() << why;
  const auto names = Glyph_Names();
  ASSERT_FALSE(names.empty());
  const auto make = Make({"check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  const std::filesystem::path out = dir_ / "out";
  // check_font.py's verdict: every glyph at its code point, its box within
  // one font unit of the metadata's.
  const std::string verdict = std::to_string(names.size()) + " of " +
                              std::to_string(names.size()) + " glyphs match";
  EXPECT_NE(make.Out.find(verdict), std::string::npos) << make.Out;
  // The layout's code points, and the first private one for the curl, which
  // has no standard name. The sharp and the half rest are drawn with straight
  // edges: their boxes are those of the drawing, in staff spaces.
  const struct {
    const char* Name;
    const char* Code_Point;
    const char* Box = "";
  } expected[] = {{"noteheadBlack", "U+E0A4"},
                  {"noteheadHalf", "U+E0A3"},
                  {"restHalf", "U+E4E4", "bBoxSW (0.000, -0.060) bBoxNE (1.400, 0.500)"},
                  {"restQuarter", "U+E4E5"},
                  {"accidentalSharp", "U+E262", "bBoxSW (0.000, -1.300) bBoxNE (1.060, 1.300)"},
                  {"accidentalFlat", "U+E260"},
                  {"gClef", "U+E050"},
                  {"clefCurl", "U+F400"}};
  EXPECT_EQ(std::size(expected), names.size());
  const std::string metadata = Read_File(out / "inkglyphs_metadata.json");
  EXPECT_NE(metadata.find("\"fontName\": \"Ink Glyphs\""), std::string::npos) << metadata;
  // The programs' version: a plain decimal as a number, anything else as text.
  const std::string version = INK_VERSION;
  EXPECT_TRUE(metadata.find("\"fontVersion\": " + version + ",") != std::string::npos ||
              metadata.find("\"fontVersion\": \"" + version + "\",") != std::string::npos)
      << metadata;
  for (const auto& glyph : expected) {
    SCOPED_TRACE(glyph.Name);
    const std::string line =
        std::string(glyph.Name) + " " + glyph.Code_Point + ": ok, " + glyph.Box;
    EXPECT_NE(make.Out.find(line), std::string::npos) << make.Out;
    const std::string box = std::string("\"") + glyph.Name + "\": {\n      \"bBoxNE\": [";
    EXPECT_NE(metadata.find(box), std::string::npos);
  }

  std::size_t curved = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string eps = Read_File(out / "eps" / (name + ".eps"));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    if (eps.find(" curveto\n") != std::string::npos) ++curved;
    // Rendered at the staff height it was traced for, the preview covers the
    // bitmap, and a little more where control points of the fitted curves
    // stick out of it (the picture holds them too).
    const Size bitmap = Header_Size(Read_File(out / "bitmaps" / (name + ".pbm")), "P4");
    const Size preview = Header_Size(Read_File(out / "previews" / (name + ".pgm")), "P5");
    EXPECT_GE(preview.Width, bitmap.Width);
    EXPECT_LE(preview.Width, bitmap.Width + 2 + bitmap.Width / 8);
    EXPECT_GE(preview.Height, bitmap.Height);
    EXPECT_LE(preview.Height, bitmap.Height + 2 + bitmap.Height / 8);
  }
  // Most example glyphs are round: the outlines were fitted with curves.
  EXPECT_GT(2 * curved, names.size());
  const std::string sheet = Read_File(out / "contact-sheet.png");
  EXPECT_EQ(sheet.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(std::filesystem::file_size(out / "inkglyphs.otf"), 0u);
}

// A font maker's own scans and table: code points given in the table win over
// the standard ones, names the project does not know keep theirs, and the
// private ones given out go round those the table takes.
TEST_F(Font_Workflow, Honours_The_Code_Points_Of_A_Users_Table) {
  if (const std::string why = Workflow_Missing(); !why.empty()) GTEST_SKIP() << why;
  const std::vector<std::string> block = {
      "..........",  //
      ".########.",  //
      ".########.",  //
      ".########.",  //
      ".##....##.",  //
      ".##....##.",  //
      ".########.",  //
      ".########.",  //
      "..........",  //
  };
  const std::vector<std::string> dot = {
      "........",  //
      "..####..",  //
      ".######.",  //
      ".######.",  //
      ".######.",  //
      "..####..",  //
      "........",  //
  };
  const std::filesystem::path bitmaps = dir_ / "scans";
  std::filesystem::create_directory(bitmaps);
  for (const char* name : {"restHalf", "square", "blob"}) {
    run_program::Write_File((bitmaps / (std::string(name) + ".pbm")).string(), pbm_art::Pbm(block));
  }
  for (const char* name : {"augmentationDot", "noteheadBlack"}) {
    run_program::Write_File((bitmaps / (std::string(name) + ".pbm")).string(), pbm_art::Pbm(dot));
  }
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(),
                          "name\theight\tcx\tcy\tcode point\n"
                          "restHalf\t8\t1\t7\tU+E4F5\n"
                          "blob\t8\t1\t7\n"
                          "augmentationDot\t8\t1\t4\tU+e1e7\n"
                          "square\t8\t1\t7\tU+F400\n"
                          "\n"
                          "noteheadBlack\t8\t1\t4\t\n");
  const auto make = Make({"TABLE=" + table.string(), "BITMAPS=" + bitmaps.string(), "check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  EXPECT_NE(make.Out.find("5 of 5 glyphs match"), std::string::npos) << make.Out;
  for (const char* line : {"restHalf U+E4F5: ok", "blob U+F401: ok", "augmentationDot U+E1E7: ok",
                           "square U+F400: ok", "noteheadBlack U+E0A4: ok"}) {
    EXPECT_NE(make.Out.find(line), std::string::npos) << line << "\n" << make.Out;
  }
  // Glyphs in the private range are listed with their code points.
  const std::string metadata = Read_File(dir_ / "out" / "inkglyphs_metadata.json");
  EXPECT_NE(metadata.find("\"blob\": {\n      \"codepoint\": \"U+F401\""), std::string::npos)
      << metadata;
  EXPECT_NE(metadata.find("\"square\": {\n      \"codepoint\": \"U+F400\""), std::string::npos)
      << metadata;
}

// A table the workflow cannot use stops make before anything is made, with
// the place of the line at fault.
TEST_F(Font_Workflow, Refuses_A_Table_With_A_Bad_Or_Taken_Code_Point_Naming_The_Line) {
  if (const std::string missing = Missing(Table_Tools); !missing.empty()) {
    GTEST_SKIP() << "glyph table not checked, missing on PATH:" << missing;
  }
  const std::string header = "name\theight\tcx\tcy\tcode point\n";
  const struct {
    const char* Rows;
    int Line;
    const char* Message;
  } cases[] = {
      {"a\t8\t0\t0\tU+E100\nb\t8\t0\t0\tU+E100\n", 3,
       "U+E100 is already given to the glyph on line 2"},
      // A code point of the table against a standard name's, also when the
      // digits are written in another case.
      {"noteheadBlack\t8\t0\t0\n\nmine\t8\t0\t0\tU+e0a4\n", 4,
       "U+E0A4 is already given to the glyph on line 2"},
      {"mine\t8\t0\t0\tU+E0A4\nnoteheadBlack\t8\t0\t0\n", 3,
       "U+E0A4 is already given to the glyph on line 2"},
      {"a\t8\t0\t0\nb\t8\t0\t0\tE0A4\n", 3, "malformed code point 'E0A4'"},
      {"a\t8\t0\t0\tU+E0A\n", 2, "malformed code point 'U+E0A'"},
      {"a\t8\t0\t0\tU+E0A4G\n", 2, "malformed code point 'U+E0A4G'"},
      {"a\t8\t0\t0\tU+1100000\n", 2, "malformed code point 'U+1100000'"},
      {"a\t8\t0\t0\tU+110000\n", 2, "malformed code point 'U+110000'"},
      {"a\t8\t0\t0\tU+D800\n", 2, "malformed code point 'U+D800'"},
      {"a\t8\t0\t0\tu+E0A4\n", 2, "malformed code point 'u+E0A4'"},
      {"a\t8\t0\t0\tU+E0A4\tx\n", 2, "expected name, height, cx, cy and an optional code point"},
      {"a\t8\t0\t0\nb\t8\t0\t0\na\t8\t0\t0\n", 4, "a is already on line 2"},
  };
  const std::filesystem::path table = dir_ / "table.tsv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rows);
    run_program::Write_File(table.string(), header + c.Rows);
    const auto make = Make({"TABLE=" + table.string(), "all"});
    EXPECT_NE(make.Status, 0);
    const std::string place = table.string() + ":" + std::to_string(c.Line) + ": ";
    EXPECT_NE(make.Err.find(place + c.Message), std::string::npos) << make.Err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
  }
}

}  // namespace
