// The help texts, the man pages and the README: the help is the golden
// text, the pages (as configured into the build, and as they are in the
// source tree) render without warnings, carry the project's version and
// document the options the programs really have, an install puts both
// programs and both pages in place, and the README names every build
// option.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/required_tools.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

// Name serves several lookups: the man page file, the golden help file and the labels in failure
// messages are built from it, while Program is the path that gets executed.
struct Page {
  const char* Program;
  const char* Name;
};

const Page Pages[] = {
    {INKTRACE_PATH, "inktrace"},
    {INKRENDER_PATH, "inkrender"},
};

// The page as configured into the build; tests of the unconfigured page build their path from
// SOURCE_DIR instead.
std::string Page_Path(const Page& page) { return std::string(MAN_DIR) + "/" + page.Name + ".1"; }

// Besides being the expected output, this text is where Help_Options gets its list, so the man
// page tests run no program: the comparison in Is_The_Golden_Text ties them to the real help.
std::string Golden_Help(const Page& page) {
  return run_program::Read_File(std::string(FIXTURE_DIR) + "/help/" + page.Name + ".txt");
}

TEST(Help, Is_The_Golden_Text) {
  for (const Page& page : Pages) {
    for (const char* option : {"-h", "--help"}) {
      SCOPED_TRACE(std::string(page.Name) + " " + option);
      const auto help = Run_Program(page.Program, {option}, "");
      EXPECT_EQ(help.Status, 0);
      EXPECT_EQ(help.Err, "");
      EXPECT_EQ(help.Out, Golden_Help(page));
    }
  }
}

TEST(Man_Pages, Title_Lines_Carry_The_Version) {
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    const std::string text = run_program::Read_File(Page_Path(page));
    const std::string title = text.substr(0, text.find('\n'));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(title.rfind(".TH ", 0), 0u) << title;
    // The closing quote right after the version keeps a longer version with the same beginning
    // from matching.
    EXPECT_NE(title.find(" \"inktools " INK_VERSION "\" "), std::string::npos) << title;
  }
}

// Labels: tools
TEST(Man_Pages, Render_Without_Warnings) {
  REQUIRE_TOOL("groff", "groff");
  const std::string groff = run_program::Find_Program("groff");
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    // -z suppresses the formatted output and -ww turns on all warnings. A warning alone need not
    // change groff's exit status, so standard error is checked as well.
    const auto result = Run_Program(groff, {"-man", "-ww", "-z", Page_Path(page)}, "");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Status, 0);
  }
}

// Read with man -l from the source tree: no configure placeholder shows.
// Labels: tools
TEST(Man_Pages, Read_Well_From_The_Source_Tree) {
  // An empty path stands for no groff: the text checks below still run and only the rendering is
  // left out, where REQUIRE_TOOL would cover the whole test.
  const std::string groff =
      required_tools::Have("groff", "groff") ? run_program::Find_Program("groff") : "";
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    const std::string path = std::string(SOURCE_DIR) + "/man/" + page.Name + ".1";
    const std::string text = run_program::Read_File(path);
    // Stricter than a search for @NAME@ placeholders: a single '@' anywhere in the page fails.
    EXPECT_EQ(text.find('@'), std::string::npos) << text.substr(0, text.find('\n'));
    EXPECT_EQ(text.rfind(".TH ", 0), 0u);
    if (groff.empty()) continue;
    const auto result = Run_Program(groff, {"-man", "-ww", "-z", path}, "");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Status, 0);
  }
}

TEST(Readme, Names_Every_Build_Option) {
  const std::string lists = run_program::Read_File(std::string(SOURCE_DIR) + "/CMakeLists.txt");
  const std::string readme = run_program::Read_File(std::string(SOURCE_DIR) + "/README.md");
  int options = 0;
  // Only calls at the very start of a line are found; an indented option( is passed over.
  for (std::size_t at = lists.find("\noption("); at != std::string::npos;
       at = lists.find("\noption(", at + 1)) {
    // 8 is the length of "\noption(", newline included, so start is the first letter of the name,
    // which runs to the next space.
    const std::size_t start = at + 8;
    const std::string name = lists.substr(start, lists.find(' ', start) - start);
    // With the backticks, a name that is merely part of a longer one does not count.
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
    options += 1;
  }
  // Guards against a search that matches nothing and would let the loop pass without a check.
  EXPECT_GE(options, 5);
}

TEST(Man_Pages, Have_The_Sections_In_Order) {
  const char* const sections[] = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                  "PARAMETERS",  "INPUT",    "OUTPUT",      "EXIT STATUS",
                                  "DIAGNOSTICS", "EXAMPLES", "SEE ALSO"};
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    const std::string text = run_program::Read_File(Page_Path(page));
    std::size_t from = 0;
    for (const char* section : sections) {
      // Each search begins just after the start of the previous heading, so a section out of order
      // counts as missing. Other sections in between are allowed.
      const std::size_t at = text.find(std::string("\n.SH ") + section + "\n", from);
      ASSERT_NE(at, std::string::npos) << "section " << section << " missing or out of order";
      from = at + 1;
    }
  }
}

// The options the help lists ("-p, --pixels    ..."), in roff's spelling
// with escaped hyphens ("\-p", "\-\-jobs=N").
std::vector<std::string> Help_Options(const Page& page) {
  std::vector<std::string> options;
  std::istringstream lines(Golden_Help(page));
  for (std::string line; std::getline(lines, line);) {
    // Option entries start in the first column; usage text and indented continuation lines are
    // skipped.
    if (line.rfind("-", 0) != 0) continue;
    // Only the first 16 characters are split, which keeps the description's words out. A label
    // reaching past them would be cut short: "-p, --pixels" takes 12.
    std::istringstream words(line.substr(0, 16));
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      std::string roff;
      for (const char c : word) roff += c == '-' ? std::string("\\-") : std::string(1, c);
      options.push_back(roff);
    }
  }
  return options;
}

// Every option the program's help lists appears in the OPTIONS section of
// its page.
TEST(Man_Pages, Document_Every_Option_Of_The_Help) {
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    const std::string text = run_program::Read_File(Page_Path(page));
    const std::size_t start = text.find("\n.SH OPTIONS\n");
    ASSERT_NE(start, std::string::npos);
    // When OPTIONS is the last section, find gives npos and the oversized count makes substr run
    // to the end of the text.
    std::istringstream section(text.substr(start, text.find("\n.SH ", start + 1) - start));
    // Words are split at white space only, so an option must stand alone in the page: "\-p," would
    // not match "\-p".
    const std::set<std::string> section_words{std::istream_iterator<std::string>(section),
                                              std::istream_iterator<std::string>()};
    const std::vector<std::string> options = Help_Options(page);
    for (const std::string& option : options) {
      EXPECT_EQ(section_words.count(option), 1u) << "option " << option;
    }
    EXPECT_GE(options.size(), 6u) << "the help lists no options";
  }
}

// The entry for "Option ARG is invalid." names no option or every option
// that may come before the parameters (the help's, but help and version),
// so that a page cannot leave one out.
TEST(Man_Pages, Say_What_An_Invalid_Option_Is_Not) {
  const std::set<std::string> alone = {"\\-h", "\\-\\-help", "\\-v", "\\-\\-version"};
  for (const Page& page : Pages) {
    SCOPED_TRACE(page.Name);
    const std::string text = run_program::Read_File(Page_Path(page));
    const std::size_t entry = text.find("\n.BI \"Option \" arg \" is invalid.\"\n");
    ASSERT_NE(entry, std::string::npos);
    std::istringstream paragraph(text.substr(entry + 1, text.find("\n.TP", entry + 1) - entry));
    std::set<std::string> named;
    for (std::string word; paragraph >> word;) {
      if (word.rfind("\\-", 0) != 0) continue;
      // Cuts at the first character that is not a backslash, hyphen or lower-case letter:
      // "\-\-jobs=N" and "\-\-jobs," both become "\-\-jobs".
      named.insert(word.substr(0, word.find_first_not_of("\\-abcdefghijklmnopqrstuvwxyz")));
    }
    std::set<std::string> options;
    for (const std::string& option : Help_Options(page)) {
      // Drops the value, so that "\-\-jobs=N" compares equal to the name cut from the page.
      const std::string name = option.substr(0, option.find('='));
      if (alone.count(name) == 0) options.insert(name);
    }
    if (!named.empty()) {
      // Set equality works both ways: an option the help does not list fails too.
      EXPECT_EQ(named, options);
    }
  }
}

// Labels: tools
TEST(Install, Puts_Programs_And_Man_Pages_Under_The_Prefix) {
  REQUIRE_TOOL("cmake", "cmake");
  const std::string cmake = run_program::Find_Program("cmake");
  // Takes the directory holding the inktrace program as the build tree, where cmake --install
  // needs its install script.
  const std::string build = std::filesystem::path(INKTRACE_PATH).parent_path().string();
  std::string pattern = std::filesystem::temp_directory_path().string() + "/install.XXXXXX";
  // mkdtemp overwrites the X's in pattern itself, so prefix may be taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path prefix = pattern;

  const auto result = Run_Program(cmake, {"--install", build, "--prefix", prefix.string()}, "");
  EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
  for (const char* file : {"bin/inktrace", "bin/inkrender", "share/man/man1/inktrace.1",
                           "share/man/man1/inkrender.1"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file << " not installed";
  }
  for (const char* program : {"inktrace", "inkrender"}) {
    // Running the installed copies shows that they still start from their new place.
    const auto version = Run_Program((prefix / "bin" / program).string(), {"-v"}, "");
    EXPECT_EQ(version.Status, 0) << program;
    EXPECT_EQ(version.Out.rfind(std::string(program) + " v" INK_VERSION " ", 0), 0u) << version.Out;
  }
  // The checks since the directory was made are EXPECTs, which do not leave the test, so a failed
  // one still reaches this removal.
  std::filesystem::remove_all(prefix);
}

}  // namespace
