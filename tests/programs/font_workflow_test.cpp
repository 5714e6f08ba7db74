// The font maker's workflow of examples/font, run from the source tree into a
// temporary folder with the programs of this build: every glyph of the table
// is traced, rendered back, shown on the contact sheet and put into the font
// at its code point, the metadata beside the font has every glyph's box and
// the noteheads' stem anchors, FontForge finds each glyph where the table and
// the metadata put it, the glyphs have the sizes of engraving practice and
// none is cut off by its bitmap, and abcm2ps engraves the sample tune and its
// own with the font's symbols, its stems joining the noteheads. A table,
// trace options or paths the workflow cannot use stop it before anything
// runs, and nothing is written outside its output folder.
//
// Outside CI a test whose tools are missing is skipped with the reason; CI
// sets INK_REQUIRE_TOOLS=1, and the test fails instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/required_tools.hpp"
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
    "make", "python3", "fontforge", "pbmtext", "pamtopnm", "pnmtopng", "pngtopnm", "ppmtopgm"};
const std::initializer_list<const char*> Engrave_Tools = {"abcm2ps", "rsvg-convert", "pnmcrop",
                                                          "pnmpad"};

std::string Missing(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools) {
    if (run_program::Find_Program(tool).empty()) missing += std::string(" ") + tool;
  }
  return missing;
}

std::string Table_Missing() {
  const std::string missing = Missing(Table_Tools);
  return missing.empty() ? "" : "glyph table not checked, missing on PATH:" + missing;
}


// WHY is empty when the tools are there; else the test is skipped, or fails
// where the tools are required.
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
             " (Debian packages make, python3, fontforge, python3-fontforge, netpbm)";
    }
    const auto probe = Run_Program(run_program::Find_Program("fontforge"),
                                   {"-quiet", "-lang=py", "-c", "import fontforge"}, "");
    if (probe.Status != 0) {
      return "font workflow not run: FontForge's Python module is missing "
             "(Debian package python3-fontforge)";
    }
    return "";
  }

  static std::string Engrave_Missing() {
    if (std::string why = Workflow_Missing(); !why.empty()) return why;
    const std::string missing = Missing(Engrave_Tools);
    if (!missing.empty()) {
      return "engraving not run, missing on PATH:" + missing +
             " (Debian packages abcm2ps, librsvg2-bin, netpbm)";
    }
    return "";
  }

  // make in examples/font with the programs of this build, output in out/
  // (a later OUT= wins), in an environment with the variables of ENV added.
  run_program::Run_Result Make(std::vector<std::string> args,
                               const std::vector<std::string>& env = {}) const {
    args.insert(args.begin(), {"-C", Example, "-j4", "--no-print-directory",
                               "OUT=" + (dir_ / "out").string(),
                               std::string("INKTRACE=") + INKTRACE_PATH,
                               std::string("INKRENDER=") + INKRENDER_PATH});
    if (env.empty()) return Run_Program(run_program::Find_Program("make"), args, "");
    args.insert(args.begin(), run_program::Find_Program("make"));
    args.insert(args.begin(), env.begin(), env.end());
    return Run_Program(run_program::Find_Program("env"), args, "");
  }

  std::filesystem::path dir_;
};

// The number after TEXT in OUT, or -1 when TEXT is not there.
double Number_After(const std::string& out, const std::string& text) {
  const auto at = out.find(text);
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + text.size());
}

// Labels: long tools
TEST_F(Font_Workflow, Makes_Previews_Contact_Sheet_A_Font_Its_Metadata_And_Engraves_With_It) {
  if (const std::string why = Engrave_Missing(); !why.empty()) TOOL_MISSING() << why;
  const auto names = Glyph_Names();
  ASSERT_FALSE(names.empty());
  const auto make = Make({"engrave", "check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  const std::filesystem::path out = dir_ / "out";
  // check_font.py's verdict: every glyph at its code point, its box within
  // one font unit of the metadata's.
  const std::string verdict = std::to_string(names.size()) + " of " +
                              std::to_string(names.size()) + " glyphs match";
  EXPECT_NE(make.Out.find(verdict), std::string::npos) << make.Out;
  for (const std::string& name : names) {
    EXPECT_NE(make.Out.find("\n" + name + " U+"), std::string::npos) << name;
  }
  // The layout's code points, and the first private one for the curl, which
  // has no standard name. The square breve and the rests are drawn with
  // straight edges: their boxes are those of the drawing, in staff spaces
  // (the half rest overlaps its line by half a staff line, on the pixel
  // grid). The noteheads' left edge is at 0, to a font unit.
  const struct {
    const char* Name;
    const char* Code_Point;
    const char* Box = "";
  } expected[] = {{"noteheadBlack", "U+E0A4", "bBoxSW (0.004, -0.500)"},
                  {"noteheadHalf", "U+E0A3", "bBoxSW (0.004, -0.500)"},
                  {"noteheadWhole", "U+E0A2"},
                  {"restHalf", "U+E4E4", "bBoxSW (0.000, -0.070) bBoxNE (1.080, 0.500)"},
                  {"restDoubleWhole", "U+E4E2", "bBoxSW (0.000, 0.000) bBoxNE (0.500, 1.000)"},
                  {"restQuarter", "U+E4E5"},
                  {"noteheadDoubleWholeSquare", "U+E0A1",
                   "bBoxSW (0.000, -0.750) bBoxNE (2.000, 0.750)"},
                  {"accidentalSharp", "U+E262"},
                  {"accidentalFlat", "U+E260"},
                  {"gClef", "U+E050"},
                  {"fClefChange", "U+E07C"},
                  {"timeSig0", "U+E080"},
                  {"timeSig9", "U+E089"},
                  {"flag16thDown", "U+E243"},
                  {"fermataBelow", "U+E4C1"},
                  {"mensuralWhiteLonga", "U+E95C"},
                  {"clefCurl", "U+F400"}};
  const std::string metadata = Read_File(out / "inkglyphs_metadata.json");
  EXPECT_NE(metadata.find("\"fontName\": \"Ink Glyphs\""), std::string::npos) << metadata;
  // The programs' version: a plain decimal as a number, anything else as text.
  const std::string version = INK_VERSION;
  EXPECT_TRUE(metadata.find("\"fontVersion\": " + version + ",") != std::string::npos ||
              metadata.find("\"fontVersion\": \"" + version + "\",") != std::string::npos)
      << metadata;
  EXPECT_NE(metadata.find("\"stemThickness\": 0.12"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("\"staffLineThickness\": 0.13"), std::string::npos) << metadata;
  for (const auto& glyph : expected) {
    SCOPED_TRACE(glyph.Name);
    const std::string line =
        std::string(glyph.Name) + " " + glyph.Code_Point + ": ok, " + glyph.Box;
    EXPECT_NE(make.Out.find(line), std::string::npos) << make.Out;
    const std::string box = std::string("\"") + glyph.Name + "\": {\n      \"bBoxNE\": [";
    EXPECT_NE(metadata.find(box), std::string::npos);
  }
  // The stem anchors of the drawn noteheads: on the right edge when up and on
  // the left when down, and on the font's outline (measured there by
  // FontForge, not by the script that found them in the EPS) within 0.02
  // staff spaces.
  for (const std::string head : {"noteheadBlack U+E0A4", "noteheadHalf U+E0A3"}) {
    SCOPED_TRACE(head);
    const std::string name = head.substr(0, head.find(' '));
    const double left = Number_After(make.Out, head + ": ok, bBoxSW (");
    const double right = Number_After(make.Out.substr(make.Out.find(head + ": ok")), "bBoxNE (");
    ASSERT_GE(left, 0) << make.Out;
    const struct {
      const char* Key;
      double Edge;
    } anchors[] = {{"stemUpSE", right}, {"stemDownNW", left}};
    for (const auto& anchor : anchors) {
      const std::string line = name + " " + anchor.Key + " (";
      ASSERT_NE(make.Out.find(line), std::string::npos) << make.Out;
      const std::string rest = make.Out.substr(make.Out.find(line));
      EXPECT_NEAR(Number_After(rest, line), anchor.Edge, 0.001) << anchor.Key;
      const double off = Number_After(rest.substr(0, rest.find('\n')), "): ok, ");
      EXPECT_GE(off, 0) << rest.substr(0, rest.find('\n'));
      EXPECT_LE(off, 0.02) << anchor.Key;
    }
  }
  // Every music symbol abcm2ps drew for the sample came from the font: the
  // sample draws 44 of them, all that abcm2ps takes from a music font. So
  // did those of abcm2ps's own sample tunes, where its package has them.
  EXPECT_NE(make.Out.find("sample.svg: all 44 music-font code points drawn are in the font"),
            std::string::npos)
      << make.Out;
  if (std::filesystem::is_directory(
          std::filesystem::path(run_program::Find_Program("abcm2ps")).parent_path() /
          "../share/doc/abcm2ps/examples")) {
    const std::string pages = (out / "engraved" / "abcm2ps" / "pages").string() + " (";
    ASSERT_NE(make.Out.find(pages), std::string::npos) << make.Out;
    const std::string line = make.Out.substr(make.Out.find(pages));
    EXPECT_NE(line.find(" pages): all "), std::string::npos) << line.substr(0, line.find('\n'));
  }
  // abcm2ps's stems, up and down, join its black and half noteheads without
  // a step, and the glyphs pass the size table and the edge and box checks.
  for (const std::string stem :
       {"noteheadBlack U+E0A4 stem up", "noteheadBlack U+E0A4 stem down",
        "noteheadHalf U+E0A3 stem up", "noteheadHalf U+E0A3 stem down"}) {
    SCOPED_TRACE(stem);
    ASSERT_NE(make.Out.find(stem + " as abcm2ps draws it: "), std::string::npos) << make.Out;
    const std::string line = make.Out.substr(make.Out.find(stem));
    const std::string first = line.substr(0, line.find('\n'));
    EXPECT_TRUE(first.ends_with(": ok")) << first;
  }
  EXPECT_NE(make.Out.find("glyphs.tsv: " + std::to_string(names.size()) + " of " +
                          std::to_string(names.size()) + " glyphs pass"),
            std::string::npos)
      << make.Out;
  EXPECT_NE(make.Out.find("gClef: ok, "), std::string::npos) << make.Out;
  EXPECT_NE(make.Out.find(", expected 2.7 x 7 ("), std::string::npos) << make.Out;
  EXPECT_NE(make.Out.find("engraved: " + (out / "engraved" / "sample.png").string()),
            std::string::npos)
      << make.Out;
  EXPECT_EQ(Read_File(out / "engraved" / "sample.png").substr(0, 8),
            std::string("\x89PNG\r\n\x1a\n", 8));
  // The font was found through the workflow's own fontconfig: nothing was
  // installed, and the cache lies beside it.
  EXPECT_TRUE(std::filesystem::is_directory(out / "fontconfig" / "cache"));

  std::size_t curved = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string eps = Read_File(out / "eps" / (name + ".eps"));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    if (eps.find(" curveto\n") != std::string::npos) ++curved;
    // The outline is inktrace's of the bitmap, at the table's height and
    // centre, whole.
    const std::string row = "\n" + name + "\t";
    const std::string table = Read_File(Example + "/glyphs.tsv");
    ASSERT_NE(table.find(row), std::string::npos);
    std::istringstream fields(table.substr(table.find(row) + row.size()));
    std::string height, cx, cy;
    fields >> height >> cx >> cy;
    const auto traced = Run_Program(INKTRACE_PATH, {"-q", height, cx, cy},
                                    Read_File(out / "bitmaps" / (name + ".pbm")));
    EXPECT_EQ(traced.Status, 0) << traced.Err;
    EXPECT_EQ(traced.Out, eps);
    // Rendered at the staff height it was traced for, the preview covers the
    // bitmap, and a little more where control points of the fitted curves
    // stick out of it (the picture holds them too: most for round glyphs
    // that fill their bitmap, such as the digit 0).
    const Size bitmap = Header_Size(Read_File(out / "bitmaps" / (name + ".pbm")), "P4");
    const Size preview = Header_Size(Read_File(out / "previews" / (name + ".pgm")), "P5");
    EXPECT_GE(preview.Width, bitmap.Width);
    EXPECT_LE(preview.Width, bitmap.Width + 2 + bitmap.Width / 6);
    EXPECT_GE(preview.Height, bitmap.Height);
    EXPECT_LE(preview.Height, bitmap.Height + 2 + bitmap.Height / 6);
  }
  // Most example glyphs are round: the outlines were fitted with curves.
  EXPECT_GT(2 * curved, names.size());
  const std::string sheet = Read_File(out / "contact-sheet.png");
  EXPECT_EQ(sheet.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(std::filesystem::file_size(out / "inkglyphs.otf"), 0u);
}

// The engraving check fails for a symbol the tune needs that the table left
// out (the sharp of G major), and passes once the table has it (abcm2ps's
// own tunes, which want many more, left out).
// Labels: long tools
TEST_F(Font_Workflow, Engraving_Check_Fails_For_A_Symbol_The_Tune_Needs_That_The_Font_Lacks) {
  if (const std::string why = Engrave_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::filesystem::path tune = dir_ / "tune.abc";
  run_program::Write_File(tune.string(), "X:1\nL:1/4\nK:G\nG4|\n");
  const std::filesystem::path table = dir_ / "table.tsv";
  const std::string rows =
      "name\theight\tcx\tcy\tcode point\n"
      "gClef\t100\t2\t110\n"
      "noteheadWhole\t100\t1.5\t15\n";
  run_program::Write_File(table.string(), rows);
  const std::vector<std::string> args = {"TABLE=" + table.string(), "TUNE=" + tune.string(),
                                         "ABCM2PS_EXAMPLES=", "check"};
  const auto without = Make(args);
  EXPECT_NE(without.Status, 0) << without.Out << without.Err;
  EXPECT_NE(without.Out.find("tune.svg: FAILED: drawn from the music font, missing from the font "
                             "or empty: U+E262"),
            std::string::npos)
      << without.Out;
  run_program::Write_File(table.string(), rows + "accidentalSharp\t100\t1.5\t34\n");
  const auto with = Make(args);
  EXPECT_EQ(with.Status, 0) << with.Out << with.Err;
  EXPECT_NE(with.Out.find("tune.svg: all 3 music-font code points drawn are in the font: "
                          "U+E050 U+E0A2 U+E262"),
            std::string::npos)
      << with.Out;
}

// A font maker's own scans and table: code points given in the table win over
// the standard ones, names the project does not know keep theirs, and the
// private ones given out go round those the table takes.
// Labels: tools
TEST_F(Font_Workflow, Honours_The_Code_Points_Of_A_Users_Table) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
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
  for (const char* name : {"restHalf", "square", "blob", "mark", "tick", "dash"}) {
    run_program::Write_File((bitmaps / (std::string(name) + ".pbm")).string(), pbm_art::Pbm(block));
  }
  for (const char* name : {"augmentationDot", "noteheadBlack"}) {
    run_program::Write_File((bitmaps / (std::string(name) + ".pbm")).string(), pbm_art::Pbm(dot));
  }
  // A run of private code points that the table takes: the glyphs without
  // one go round all of it, to U+F403 and U+F404.
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(),
                          "name\theight\tcx\tcy\tcode point\n"
                          "restHalf\t8\t1\t7\tU+E4F5\n"
                          "square\t8\t1\t7\tU+F400\n"
                          "mark\t8\t1\t7\tU+F401\n"
                          "tick\t8\t1\t7\tU+F402\n"
                          "blob\t8\t1\t7\n"
                          "augmentationDot\t8\t1\t4\tU+e1e7\n"
                          "\n"
                          "noteheadBlack\t8\t1\t4\t\n"
                          "dash\t8\t1\t7\n");
  // Scans of no engraving's sizes: none to compare them with.
  const auto make = Make(
      {"TABLE=" + table.string(), "BITMAPS=" + bitmaps.string(), "TUNE=", "SIZES=", "check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  EXPECT_NE(make.Out.find("8 of 8 glyphs match"), std::string::npos) << make.Out;
  for (const char* line : {"restHalf U+E4F5: ok", "square U+F400: ok", "mark U+F401: ok",
                           "tick U+F402: ok", "blob U+F403: ok", "augmentationDot U+E1E7: ok",
                           "noteheadBlack U+E0A4: ok", "dash U+F404: ok",
                           // A notehead of the user's own gets its anchors too.
                           "noteheadBlack stemUpSE (", "noteheadBlack stemDownNW ("}) {
    EXPECT_NE(make.Out.find(line), std::string::npos) << line << "\n" << make.Out;
  }
  // Glyphs in the private range are listed with their code points.
  const std::string metadata = Read_File(dir_ / "out" / "inkglyphs_metadata.json");
  for (const char* entry : {"\"blob\": {\n      \"codepoint\": \"U+F403\"",
                            "\"dash\": {\n      \"codepoint\": \"U+F404\"",
                            "\"square\": {\n      \"codepoint\": \"U+F400\""}) {
    EXPECT_NE(metadata.find(entry), std::string::npos) << entry << "\n" << metadata;
  }
}

// Whatever gives the code points out, two glyphs at one code point stop the
// table check: a slip planted in a copy of the table script (the skipping
// loop run once, not until a free code point) is caught on a run of taken
// code points.
// Labels: tools
TEST_F(Font_Workflow, A_Shared_Code_Point_Is_Refused_However_It_Came_About) {
  if (const std::string why = Table_Missing(); !why.empty()) TOOL_MISSING() << why;
  std::string script = Read_File(Example + "/glyph_table.py");
  const std::string loop = "while next_private in code_point_lines:";
  ASSERT_NE(script.find(loop), std::string::npos);
  script.replace(script.find(loop), loop.size(), "if next_private in code_point_lines:");
  const std::filesystem::path slipped = dir_ / "glyph_table.py";
  run_program::Write_File(slipped.string(), script);
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(),
                          "name\theight\tcx\tcy\tcode point\n"
                          "a\t8\t0\t0\tU+F400\n"
                          "b\t8\t0\t0\tU+F401\n"
                          "c\t8\t0\t0\n");
  const auto python = run_program::Find_Program("python3");
  const auto slip = Run_Program(python, {slipped.string(), table.string()}, "");
  EXPECT_EQ(slip.Status, 1) << slip.Out;
  EXPECT_NE(slip.Err.find(table.string() + ":4: U+F401 of c is also that of b on line 3"),
            std::string::npos)
      << slip.Err;
  const auto sound = Run_Program(python, {Example + "/glyph_table.py", table.string()}, "");
  EXPECT_EQ(sound.Status, 0) << sound.Err;
  EXPECT_EQ(sound.Out, "a\tU+F400\nb\tU+F401\nc\tU+F402\n");
}

// Grayscale scans beside bitmaps: a PGM and a PNG are made the same raw PGM
// and traced as they are, into the ring the bitmap shows; trace options
// reach inktrace as arguments, and a change of them traces again.
// Labels: long tools
TEST_F(Font_Workflow, Takes_Grayscale_Scans_And_Trace_Options) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::vector<std::string> ring = {
      "..............",  //
      "....######....",  //
      "..##########..",  //
      ".####....####.",  //
      ".###......###.",  //
      ".###......###.",  //
      ".####....####.",  //
      "..##########..",  //
      "....######....",  //
      "..............",  //
  };
  // The same picture in gray: black ink of 20 to 60, white paper of 200 to 250.
  std::string gray = "P5\n14 10\n255\n";
  for (std::size_t r = 0; r < ring.size(); ++r) {
    for (std::size_t c = 0; c < ring[r].size(); ++c) {
      const int shade = static_cast<int>((r * 7 + c * 3) % 5) * 10;
      gray += static_cast<char>(ring[r][c] == '#' ? 20 + shade : 200 + shade);
    }
  }
  const std::filesystem::path scans = dir_ / "scans";
  std::filesystem::create_directory(scans);
  run_program::Write_File((scans / "grey.pgm").string(), gray);
  const auto png = Run_Program(run_program::Find_Program("pnmtopng"), {}, gray,
                               (scans / "photo.png").string());
  ASSERT_EQ(png.Status, 0) << png.Err;
  run_program::Write_File((scans / "plain.pbm").string(), pbm_art::Pbm(ring));
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(),
                          "name\theight\tcx\tcy\n"
                          "grey\t20\t7\t5\n"
                          "photo\t20\t7\t5\n"
                          "plain\t20\t7\t5\n");
  const std::vector<std::string> args = {"TABLE=" + table.string(), "BITMAPS=" + scans.string(),
                                         "TUNE="};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), args.begin(), args.end());
    return Make(more);
  };
  const auto make = with({"check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  const std::filesystem::path out = dir_ / "out";
  EXPECT_EQ(Read_File(out / "gray" / "grey.pgm"), gray);
  EXPECT_EQ(Read_File(out / "gray" / "photo.pgm"), gray);
  const std::string traced = Read_File(out / "eps" / "grey.eps");
  EXPECT_EQ(Read_File(out / "eps" / "photo.eps"), traced);
  // The ring and its hole, as from the bitmap.
  const auto paths = [](const std::string& eps) {
    std::size_t n = 0;
    for (std::size_t at = eps.find(" moveto\n"); at != std::string::npos; at = eps.find(" moveto\n", at + 1)) {
      n += 1;
    }
    return n;
  };
  EXPECT_EQ(paths(traced), 2u) << traced;
  EXPECT_EQ(paths(Read_File(out / "eps" / "plain.eps")), 2u);
  const std::string curved = Read_File(out / "eps" / "plain.eps");
  EXPECT_NE(curved.find(" curveto\n"), std::string::npos);
  // -s: straight lines only, traced again because the options changed; the
  // same options again leave the outlines as they are.
  const auto straight = with({"TRACE_OPTIONS=-s -q", "all"});
  ASSERT_EQ(straight.Status, 0) << straight.Out << straight.Err;
  const std::string lines = Read_File(out / "eps" / "plain.eps");
  EXPECT_EQ(lines.find(" curveto\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find(" lineto\n"), std::string::npos) << lines;
  const auto again = with({"TRACE_OPTIONS=-s -q", "all"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(again.Out.find("glyph_step.py trace"), std::string::npos) << again.Out;
  // Words that are no options for a font's glyphs are refused before
  // anything is traced, and never reach a shell ("$$" is make's "$").
  const std::filesystem::path planted = dir_ / "planted";
  const struct {
    std::string Options;
    std::string Message;
  } refused[] = {
      {"-s;touch " + planted.string(), "TRACE_OPTIONS: '-s;touch"},
      {"-s $$(touch " + planted.string() + ")", "TRACE_OPTIONS: '$(touch' is no option"},
      {"`touch " + planted.string() + "`", "TRACE_OPTIONS: '`touch' is no option"},
      {"-j 4", "TRACE_OPTIONS: '4' is no option (-x, --name or --name=VALUE; a value goes "
               "after '=', as in --jobs=4)"},
      {"--jobs='4'", "TRACE_OPTIONS: \"--jobs='4'\" is no option"},
      {"-d", "TRACE_OPTIONS: -d gives no glyph for the font"},
      {"--version", "TRACE_OPTIONS: --version gives no glyph for the font"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Options);
    std::filesystem::remove_all(out);
    const auto bad = with({"TRACE_OPTIONS=" + c.Options, "all"});
    EXPECT_NE(bad.Status, 0);
    EXPECT_NE(bad.Err.find(c.Message), std::string::npos) << bad.Err;
    EXPECT_FALSE(std::filesystem::exists(out / "eps"));
    EXPECT_FALSE(std::filesystem::exists(out / "gray"));
    EXPECT_FALSE(std::filesystem::exists(planted));
  }
}

// A table the workflow cannot use stops make before anything is made or run,
// with the place of the line at fault: fields that would be shell code,
// numbers inktrace would read only in part or the font cannot hold, names
// that cannot be glyphs, code points no font may map, no glyphs at all.
// Labels: long tools
TEST_F(Font_Workflow, Refuses_A_Bad_Table_Naming_The_Line_And_Runs_Nothing) {
  if (const std::string why = Table_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::string header = "name\theight\tcx\tcy\tcode point\n";
  const std::string planted = (dir_ / "planted").string();
  const struct {
    std::string Rows;
    int Line;  // 0: the message names the table alone
    std::string Message;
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
      // Well formed, but no character's: past the last plane, the halves of
      // UTF-16 pairs (all of them, to the last), control characters.
      {"a\t8\t0\t0\tU+110000\n", 2,
       "'U+110000' is not a character's code point (the last is U+10FFFF)"},
      {"a\t8\t0\t0\tU+D800\n", 2,
       "'U+D800' is not a character's code point (U+D800 to U+DFFF are surrogates"},
      {"a\t8\t0\t0\tU+DFFF\n", 2, "'U+DFFF' is not a character's code point"},
      {"a\t8\t0\t0\tU+001F\n", 2, "'U+001F' is not a character's code point (U+0000 to U+001F"},
      {"a\t8\t0\t0\tu+E0A4\n", 2, "malformed code point 'u+E0A4'"},
      {"a\t8\t0\t0\tU+E0A4\tx\n", 2, "expected name, height, cx, cy and an optional code point"},
      {"a\t8\t0\t0\nb\t8\t0\t0\na\t8\t0\t0\n", 4, "a is already on line 2"},
      // Noncharacters.
      {"a\t8\t0\t0\tU+FFFF\n", 2, "U+FFFF is a noncharacter, which no font may map"},
      {"a\t8\t0\t0\tU+FDD0\n", 2, "U+FDD0 is a noncharacter"},
      {"a\t8\t0\t0\tU+FDEF\n", 2, "U+FDEF is a noncharacter"},
      {"a\t8\t0\t0\tU+1FFFE\n", 2, "U+1FFFE is a noncharacter"},
      // Hostile fields: each refused, none run.
      {"a\t72;touch " + planted + "\t0\t0\n", 2, "height '72;touch " + planted + "' is no number"},
      {"a\t8\t$(touch " + planted + ")\t0\n", 2, "cx '$(touch " + planted + ")' is no number"},
      {"a\t8\t0\t`touch " + planted + "`\n", 2, "cy '`touch " + planted + "`' is no number"},
      {"a'b\t8\t0\t0\n", 2, "\"a'b\" is no glyph name"},
      {"a\"b\t8\t0\t0\n", 2, "'a\"b' is no glyph name"},
      {"a;touch " + planted + "\t8\t0\t0\n", 2, "'a;touch " + planted + "' is no glyph name"},
      {"a\t8\t0\t0\tU+E000;touch " + planted + "\n", 2, "malformed code point"},
      // A newline in a field splits the line in two, neither of which is a row.
      {"a\t8\n\t0\t0\n", 2, "expected name, height, cx, cy and an optional code point"},
      {"a\t8\t0\t0\r\r\n", 2, "cy '0\\r' is no number"},
      {"-rf\t8\t0\t0\n", 2, "'-rf' is no glyph name"},
      {"a\t-q\t0\t0\n", 2, "height '-q' is no number"},
      {"a\t8\t--pixels\t0\n", 2, "cx '--pixels' is no number"},
      // Numbers beyond what the tools hold: a staff of less than a pixel, or
      // larger than any bitmap; a centre that puts the bitmap beyond the
      // font's reach of the origin (32.767 staff heights).
      {"a\t-8\t0\t0\n", 2, "height '-8' is outside 1 to 2147483647 pixels"},
      {"a\t0\t0\t0\n", 2, "height '0' is outside 1 to 2147483647 pixels"},
      {"a\t.0000000001\t0\t0\n", 2, "height '.0000000001' is outside 1 to 2147483647 pixels"},
      {"a\t2147483648\t0\t0\n", 2, "height '2147483648' is outside 1 to 2147483647 pixels"},
      {"a\t8\t262.2\t0\n", 2,
       "cx '262.2' puts the bitmap's corner more than 32.767 staff heights (262.136 pixels) from "
       "the origin"},
      {"a\t8\t0\t-262.2\n", 2, "cy '-262.2' puts the bitmap's corner more than 32.767"},
      // Read in part by inktrace (1e3 would be 1), or not at all.
      {"a\t8\t0\t1e3\n", 2, "cy '1e3' is no number"},
      {"a\t8\t 1\t0\n", 2, "cx ' 1' is no number"},
      {"a\t8\t1.5.5\t0\n", 2, "cx '1.5.5' is no number"},
      {"a\t8\t\t0\n", 2, "cx '' is no number"},
      // Names that cannot be glyphs.
      {".notdef\t8\t0\t0\n", 2, "'.notdef' is the font's own glyph name"},
      {"1st\t8\t0\t0\n", 2, "'1st' is no glyph name"},
      {"a/b\t8\t0\t0\n", 2, "'a/b' is no glyph name"},
      {std::string(64, 'a') + "\t8\t0\t0\n", 2, "'" + std::string(64, 'a') + "' is no glyph name"},
      // No glyphs at all.
      {"", 0, "table has no glyphs"},
      {"\n\n", 0, "table has no glyphs"},
  };
  const std::filesystem::path table = dir_ / "table.tsv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rows);
    run_program::Write_File(table.string(), header + c.Rows);
    const auto make = Make({"TABLE=" + table.string(), "all"});
    EXPECT_NE(make.Status, 0);
    const std::string place =
        table.string() + (c.Line ? ":" + std::to_string(c.Line) : std::string()) + ": ";
    EXPECT_NE(make.Err.find(place + c.Message), std::string::npos) << make.Err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
    EXPECT_FALSE(std::filesystem::exists(planted));
  }
  // An empty file, not even a header.
  run_program::Write_File(table.string(), "");
  EXPECT_NE(Make({"TABLE=" + table.string(), "all"}).Err.find(table.string() +
                                                                ": table has no glyphs"),
            std::string::npos);
}

// A glyph without a bitmap, or one that make_glyphs.py does not draw, and a
// path make cannot hold stop make before anything is made, naming what is
// missing.
// Labels: tools
TEST_F(Font_Workflow, Names_A_Missing_Bitmap_And_Refuses_A_Path_With_A_Blank) {
  if (const std::string why = Table_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(), "name\theight\tcx\tcy\nsquare\t8\t0\t0\nnotMine\t8\t0\t0\n");
  const std::filesystem::path scans = dir_ / "scans";
  std::filesystem::create_directory(scans);
  run_program::Write_File((scans / "square.png").string(), "");
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"BITMAPS=" + scans.string()},
       (scans / "notMine.pbm").string() +
           ": missing, the bitmap of notMine (line 3; notMine.pgm or notMine.png, a grayscale "
           "scan, would do too)"},
      {{}, table.string() + ":2: make_glyphs.py draws no square: give its bitmap"},
      {{"OUT=" + (dir_ / "my out").string()},
       "OUT='" + (dir_ / "my out").string() + "': a path with blanks (or none) cannot be used"},
      {{"BITMAPS=" + (dir_ / "my scans").string()}, "BITMAPS='" + (dir_ / "my scans").string()},
      {{"TABLE="}, "TABLE='': a path with blanks (or none) cannot be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    std::vector<std::string> args = {"TABLE=" + table.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("all");
    const auto make = Make(args);
    EXPECT_NE(make.Status, 0);
    EXPECT_NE(make.Err.find(c.Message), std::string::npos) << make.Err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "my out"));
  }
}

// make check refuses a glyph of a standard name far from the size of
// engraving practice (a black notehead 3 staff spaces wide) and a glyph
// whose ink reaches its bitmap's edge, cut off there, and passes them
// when they are mended.
// Labels: long tools
TEST_F(Font_Workflow, Refuses_A_Glyph_Off_Its_Size_And_One_Cut_Off_By_Its_Bitmap) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::vector<std::string> wide = {
      "..........",  //
      "..######..",  //
      ".########.",  //
      "..######..",  //
      "..........",  //
  };
  const std::vector<std::string> cut = {
      "......",  //
      "..####",  //
      ".#####",  //
      "..####",  //
      "......",  //
  };
  const std::filesystem::path scans = dir_ / "scans";
  std::filesystem::create_directory(scans);
  run_program::Write_File((scans / "noteheadBlack.pbm").string(), pbm_art::Pbm(wide));
  run_program::Write_File((scans / "blob.pbm").string(), pbm_art::Pbm(cut));
  const std::filesystem::path table = dir_ / "table.tsv";
  // 3 pixels a staff space, traced pixel for pixel.
  run_program::Write_File(table.string(),
                          "name\theight\tcx\tcy\nnoteheadBlack\t12\t1\t2.5\nblob\t12\t1\t2.5\n");
  const std::vector<std::string> args = {"TABLE=" + table.string(), "BITMAPS=" + scans.string(),
                                         "TUNE=", "TRACE_OPTIONS=-p", "check"};
  const auto make = Make(args);
  EXPECT_NE(make.Status, 0);
  for (const std::string& line : std::vector<std::string>{
           "noteheadBlack: FAILED, 2.667 x 1.000 staff spaces, expected 1.2 x 1 (122 % off at most)",
           "blob: FAILED: its ink touches the right edge of " + (scans / "blob.pbm").string(),
           table.string() + ": 0 of 2 glyphs pass"}) {
    EXPECT_NE(make.Out.find(line), std::string::npos) << line << "\n" << make.Out;
  }
  const std::vector<std::string> narrow = {
      "......",  //
      "..##..",  //
      ".####.",  //
      "..##..",  //
      "......",  //
  };
  run_program::Write_File((scans / "noteheadBlack.pbm").string(), pbm_art::Pbm(narrow));
  run_program::Write_File((scans / "blob.pbm").string(), pbm_art::Pbm(wide));
  const auto mended = Make(args);
  EXPECT_EQ(mended.Status, 0) << mended.Out << mended.Err;
  EXPECT_NE(mended.Out.find(table.string() + ": 2 of 2 glyphs pass"), std::string::npos)
      << mended.Out;
}

// Traced pixel for pixel (-p), a notehead's extremes are upright edges: its
// stem anchors lie in their middles, not at an end (the right edge here is
// rows 2 to 4, the left one rows 3 to 5), in staff spaces of 2 pixels.
// Labels: tools
TEST_F(Font_Workflow, Puts_A_Stem_Anchor_In_The_Middle_Of_An_Upright_Extreme) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::vector<std::string> head = {
      "...........",  //
      "...#####...",  //
      "..########.",  //
      ".#########.",  //
      ".#########.",  //
      ".########..",  //
      "...#####...",  //
      "...........",  //
  };
  const std::filesystem::path scans = dir_ / "scans";
  std::filesystem::create_directory(scans);
  run_program::Write_File((scans / "noteheadBlack.pbm").string(), pbm_art::Pbm(head));
  const std::filesystem::path table = dir_ / "table.tsv";
  // The origin on the left edge, 4 rows down.
  run_program::Write_File(table.string(), "name\theight\tcx\tcy\nnoteheadBlack\t8\t1\t4\n");
  const auto make = Make({"TABLE=" + table.string(), "BITMAPS=" + scans.string(), "TUNE=",
                          "SIZES=", "TRACE_OPTIONS=-p", "check"});
  ASSERT_EQ(make.Status, 0) << make.Out << make.Err;
  EXPECT_NE(make.Out.find("noteheadBlack stemUpSE (4.500, 0.250): ok"), std::string::npos)
      << make.Out;
  EXPECT_NE(make.Out.find("noteheadBlack stemDownNW (0.000, -0.250): ok"), std::string::npos)
      << make.Out;
}

// make clean removes what the workflow made and nothing else, and an OUT
// that holds the user's files, the home folder or everything is refused
// before anything is made or removed.
// Labels: long tools
TEST_F(Font_Workflow, Keeps_Out_Of_The_Users_Files) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::filesystem::path work = dir_ / "work";
  const std::filesystem::path scans = work / "scans";
  const std::filesystem::path home = dir_ / "home";
  std::filesystem::create_directories(scans / "more");
  std::filesystem::create_directories(home);
  const std::vector<std::string> dot = {
      "......",  //
      "..##..",  //
      ".####.",  //
      "..##..",  //
      "......",  //
  };
  run_program::Write_File((scans / "dot.pbm").string(), pbm_art::Pbm(dot));
  const std::filesystem::path table = scans / "table.tsv";
  run_program::Write_File(table.string(), "name\theight\tcx\tcy\ndot\t8\t1\t2\n");
  const std::vector<std::string> env = {"HOME=" + home.string()};
  const std::vector<std::string> scan_args = {"BITMAPS=" + scans.string(),
                                              "TABLE=" + table.string(), "TUNE="};
  const struct {
    std::string Out;
    std::string Message;
  } refused[] = {
      {scans.string(), "OUT=" + scans.string() + " holds BITMAPS=" + scans.string()},
      {work.string(), "OUT=" + work.string() + " holds BITMAPS=" + scans.string()},
      {home.string(), "OUT=" + home.string() + " holds the home folder"},
  };
  for (const char* goal : {"check", "clean"}) {
    for (const auto& c : refused) {
      SCOPED_TRACE(std::string(goal) + " " + c.Out);
      std::vector<std::string> args = scan_args;
      args.insert(args.end(), {"OUT=" + c.Out, goal});
      const auto make = Make(args, env);
      EXPECT_NE(make.Status, 0);
      EXPECT_NE(make.Err.find(c.Message), std::string::npos) << make.Err;
      EXPECT_TRUE(std::filesystem::exists(scans / "dot.pbm"));
      EXPECT_TRUE(std::filesystem::exists(table));
      EXPECT_TRUE(std::filesystem::exists(scans / "more"));
      EXPECT_TRUE(std::filesystem::is_empty(home));
    }
  }
  // The root too, asked of the check alone: were it to let the root pass, no
  // make would run there.
  const auto root = Run_Program(run_program::Find_Program("python3"),
                                {Example + "/glyph_step.py", "places", "/"}, "");
  EXPECT_EQ(root.Status, 1);
  EXPECT_EQ(root.Err,
            "glyph_step.py: OUT=/ is the root folder; give a folder of the workflow's own\n");
  // The table inside OUT, the bitmaps elsewhere.
  const auto inside = Make({"BITMAPS=" + home.string(), "TABLE=" + table.string(), "TUNE=",
                            "OUT=" + scans.string(), "all"},
                           env);
  EXPECT_NE(inside.Err.find("OUT=" + scans.string() + " holds TABLE=" + table.string()),
            std::string::npos)
      << inside.Err;
  // A folder of its own: clean leaves a file the workflow did not make, and
  // the folder with it; without one, the folder goes too.
  const std::filesystem::path out = dir_ / "out";
  std::vector<std::string> args = scan_args;
  args.push_back("SIZES=");
  auto goal = [&](const char* name) {
    std::vector<std::string> with = args;
    with.push_back(name);
    return Make(with, env);
  };
  ASSERT_EQ(goal("check").Status, 0);
  run_program::Write_File((out / "notes.txt").string(), "mine\n");
  ASSERT_EQ(goal("clean").Status, 0);
  EXPECT_EQ(Read_File(out / "notes.txt"), "mine\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                          std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove(out / "notes.txt");
  ASSERT_EQ(goal("check").Status, 0);
  ASSERT_EQ(goal("clean").Status, 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::exists(scans / "dot.pbm"));
  // FontForge's settings stayed in OUT: nothing was written to the home
  // folder.
  EXPECT_TRUE(std::filesystem::is_empty(home));
}

// A glyph that reaches farther from its origin than the font's coordinates
// hold (a bitmap 40 staff heights wide) is refused at its line in the table.
// Labels: tools
TEST_F(Font_Workflow, Refuses_A_Glyph_The_Font_Cannot_Hold) {
  if (const std::string why = Workflow_Missing(); !why.empty()) TOOL_MISSING() << why;
  const std::filesystem::path scans = dir_ / "scans";
  std::filesystem::create_directory(scans);
  run_program::Write_File((scans / "bar.pbm").string(),
                          pbm_art::Pbm({std::string(42, '.'), "." + std::string(40, '#') + ".",
                                        std::string(42, '.')}));
  const std::filesystem::path table = dir_ / "table.tsv";
  run_program::Write_File(table.string(), "name\theight\tcx\tcy\nbar\t1\t0\t1\n");
  const auto make =
      Make({"TABLE=" + table.string(), "BITMAPS=" + scans.string(), "TUNE=", "SIZES=", "all"});
  EXPECT_NE(make.Status, 0);
  EXPECT_NE(make.Err.find(table.string() + ":2: bar reaches 41000 font units from its origin, "
                          "41 staff heights; the font holds 32.767"),
            std::string::npos)
      << make.Err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "inkglyphs.otf"));
}

}  // namespace
