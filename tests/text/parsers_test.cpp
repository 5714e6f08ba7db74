/*
 * A line-based parser is driven through memory streams, a stream that yields single bytes,
 * standard input and real files. The tests follow its cursor: Next_Line makes a line current at
 * column 1, reading functions move the column, and failed matches leave it alone. Parser_Test owns
 * the stream and parser for most cases, while Parser_File_Test supplies a scratch directory and
 * leaves closing to each test. Diagnostics go to std::cerr, so tests that expect one swap its
 * buffer with Captured_Error before the call.
 */
#include "text/parsers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "front/errors.hpp"
#include "text/memory_streams.hpp"

namespace {

using parsers::Parser;

// A parser on the text given; reported like the current input.
class Parser_Test : public ::testing::Test {
protected:
  // The fixture keeps the stream so that it outlives this function, since the parser goes on
  // reading from it. A test that calls this repeatedly closes the previous parser first.
  Parser On(const std::string& text) {
    input_ = std::make_unique<memory_streams::Memory_Stream>(text);
    p_ = parsers::Open_Stream(*input_);
    return p_;
  }
  // A parser on TEXT with its first line current.
  Parser Line(const std::string& text) {
    // The added line feed makes even an empty TEXT one line; an empty stream has none.
    Parser p = On(text + "\n");
    EXPECT_TRUE(parsers::Next_Line(p));
    return p;
  }
  // Tests that close their parser themselves set p_ to nullptr, so that the same parser is not
  // closed again here.
  void TearDown() override { parsers::Close(p_); }

  std::unique_ptr<memory_streams::Memory_Stream> input_;
  Parser p_ = nullptr;
};

// Standard error collected while it lives.
class Captured_Error {
public:
  // text_ is declared before old_ and so already exists when its buffer is installed.
  Captured_Error() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  // The old buffer must return before text_ is destroyed, or std::cerr would point at a dead
  // buffer.
  ~Captured_Error() { std::cerr.rdbuf(old_); }
  std::string Text() const { return text_.str(); }

private:
  std::ostringstream text_;
  std::streambuf* old_;
};

TEST_F(Parser_Test, EmptyInputHasNoLine) {
  Parser p = On("");
  EXPECT_TRUE(parsers::End_Of_File(p));
  EXPECT_FALSE(parsers::Next_Line(p));
  EXPECT_EQ(p->Line_Number, 0);
  EXPECT_EQ(p->Column, 1);
  EXPECT_TRUE(p->Line.empty());
}

// Standard input made the read end of a pipe that holds TEXT, while it lives.
class Piped_Standard_Input {
public:
  // The duplicate keeps the original standard input open while descriptor 0 refers to the pipe.
  explicit Piped_Standard_Input(const std::string& text) : saved_(dup(0)) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    // Nobody reads yet, so TEXT must fit in the pipe's buffer or this write would block.
    EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // With the write end closed, the reader meets end of file after TEXT instead of waiting for
    // more.
    close(ends[1]);
    dup2(ends[0], 0);
    close(ends[0]);
    // The C library remembers end of file on stdin, so a flag left by earlier reading has to be
    // cleared for the new pipe.
    std::clearerr(stdin);
  }
  ~Piped_Standard_Input() {
    dup2(saved_, 0);
    close(saved_);
    std::clearerr(stdin);
  }
  Piped_Standard_Input(const Piped_Standard_Input&) = delete;
  Piped_Standard_Input& operator=(const Piped_Standard_Input&) = delete;

private:
  int saved_;
};

TEST(Parser_Current_Input, ReadsStandardInput) {
  // The empty text comes first, so the second round also shows that standard input is readable
  // again after an end of file.
  for (const char* text : {"", "one\n"}) {
    const Piped_Standard_Input input(text);
    Parser p = parsers::Open_Current_Input();
    EXPECT_TRUE(p->Name.empty());
    EXPECT_EQ(parsers::Next_Line(p), *text != '\0') << text;
    EXPECT_FALSE(parsers::Next_Line(p));
    EXPECT_EQ(parsers::Position_Image(p), *text ? "Current_Input:1:1: " : "Current_Input:0:1: ");
    parsers::Close(p);
  }
}

TEST_F(Parser_Test, ReadsLinesAndKeepsTheLastAtTheEnd) {
  const std::string long_line(100000, 'a');
  // Covers an empty line, a very long one, one whose carriage return stays in the text, and a last
  // line without an end.
  Parser p = On("\n" + long_line + "\nx\r\nlast");
  const std::string lines[] = {"", long_line, "x\r", "last"};
  for (const std::string& line : lines) {
    EXPECT_FALSE(parsers::End_Of_File(p));
    ASSERT_TRUE(parsers::Next_Line(p));
    EXPECT_EQ(p->Line, line);
    EXPECT_EQ(p->Column, 1);
    EXPECT_EQ(parsers::End_Of_Line(p), line.empty());
    // Moves the column off 1 so that the next round shows Next_Line resetting it. On the last line
    // it leaves column 4, which must survive the end of input.
    parsers::Skip(p, 3);
  }
  EXPECT_EQ(p->Line_Number, 4);
  EXPECT_TRUE(parsers::End_Of_File(p));
  // Asking twice shows that the end is stable: the line, its number and the column all stay.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(parsers::Next_Line(p));
    EXPECT_EQ(p->Line, "last");
    EXPECT_EQ(p->Line_Number, 4);
    EXPECT_EQ(p->Column, 4);
  }
}

// Hands out at most one byte per read, so that every line end falls on the
// edge of what has been read.
class Trickle final : public pipes::Byte_Stream {
public:
  explicit Trickle(std::string text) : text_(std::move(text)) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    // A count of zero tells the reader that the input has ended.
    if (size == 0 || at_ == text_.size()) return 0;
    buffer[0] = static_cast<std::uint8_t>(text_[at_++]);
    return 1;
  }
  void Write(const std::uint8_t*, std::size_t) override {}

private:
  std::string text_;
  std::size_t at_ = 0;
};

TEST_F(Parser_Test, LinesEndAtLineFeedsAndLoneCarriageReturns) {
  // A line feed is dropped from the line, a carriage return is kept. In "\r\r\n\n\r" the first
  // "\r" ends a line alone, "\r\n" ends the second, "\n" ends an empty third and the last "\r"
  // ends the fourth.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    bool last_ended;
  } cases[] = {
      {"line feeds", "a\nb\n", {"a", "b"}, true},
      {"carriage returns alone", "a\rb\r", {"a\r", "b\r"}, true},
      {"carriage return and line feed are one end", "a\r\nb\r\n", {"a\r", "b\r"}, true},
      {"all three mixed", "a\r\nb\rc\nd", {"a\r", "b\r", "c", "d"}, false},
      {"empty lines", "\r\r\n\n\r", {"\r", "\r", "", "\r"}, true},
      {"a line feed after two carriage returns", "a\r\r\n", {"a\r", "\r"}, true},
      {"a last line without an end", "a\rb", {"a\r", "b"}, false},
  };
  for (const auto& c : cases) {
    // Reading byte by byte means that a carriage return arrives before it is known whether a line
    // feed follows, which must not produce an extra line.
    for (const bool trickled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (trickled ? ", a byte at a time" : ""));
      Trickle trickle(c.text);
      Parser p = trickled ? parsers::Open_Stream(trickle) : On(c.text);
      std::vector<std::string> lines;
      while (!parsers::End_Of_File(p)) {
        ASSERT_TRUE(parsers::Next_Line(p));
        EXPECT_EQ(p->Column, 1);
        lines.push_back(p->Line);
      }
      // Tells whether the last line had an end of its own, which the text of a line ended by a
      // line feed cannot show.
      EXPECT_EQ(p->Line_Ended, c.last_ended);
      EXPECT_FALSE(parsers::Next_Line(p));
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(p->Line_Number, static_cast<std::int32_t>(c.lines.size()));
      // The trickled parser is not held in p_, so it is closed here, while its stream still
      // exists.
      parsers::Close(p);
      p_ = nullptr;
    }
  }
}

TEST_F(Parser_Test, DiagnosticsCountLinesEndedByCarriageReturns) {
  Parser p = On("one\rtwo\r\nthree\rsize= x\n");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(parsers::Next_Line(p));
  parsers::Skip(p, 6);
  Captured_Error err;
  EXPECT_THROW(parsers::Read_Positive(p), parsers::Parse_Error);
  EXPECT_EQ(err.Text(), "Current_Input:4:7: expected positive number\n");
}

TEST_F(Parser_Test, LooksAtWithoutMoving) {
  Parser p = Line("%%EndComments");
  EXPECT_TRUE(parsers::Looking_At(p, "%"));
  EXPECT_TRUE(parsers::Looking_At(p, "%%EndComments"));
  // The trailing blank makes the pattern longer than the line, so it cannot match.
  EXPECT_FALSE(parsers::Looking_At(p, "%%EndComments "));
  EXPECT_FALSE(parsers::Looking_At(p, "%%endcomments"));
  EXPECT_EQ(p->Column, 1);
  EXPECT_EQ(parsers::Rest_Of_Line(p), "%%EndComments");
  parsers::Skip(p, 5);
  EXPECT_TRUE(parsers::Looking_At(p, "Comments"));
  EXPECT_EQ(parsers::Rest_Of_Line(p), "Comments");
  // Far beyond the end, matching fails and the rest is empty, with no exception.
  parsers::Skip(p, 100);
  EXPECT_FALSE(parsers::Looking_At(p, "s"));
  EXPECT_EQ(parsers::Rest_Of_Line(p), "");
  // An empty pattern is refused instead of matching everywhere.
  EXPECT_THROW(parsers::Looking_At(p, ""), errors::Range_Error);
  EXPECT_THROW(parsers::Find_String(p, ""), errors::Range_Error);
}

TEST_F(Parser_Test, TestsAtTheCursor) {
  Parser p = Line("a b");
  EXPECT_TRUE(parsers::Is_Char(p, 'a'));
  EXPECT_FALSE(parsers::Is_Char(p, 'b'));
  EXPECT_TRUE(parsers::Is_One_Of(p, "xa"));
  EXPECT_FALSE(parsers::Is_One_Of(p, parsers::Whitespace));
  EXPECT_EQ(parsers::Next_Char(p), 'a');
  // The result tells whether anything was skipped, so a second call at the same place returns
  // false.
  EXPECT_TRUE(parsers::Skip_All(p, parsers::Whitespace));
  EXPECT_FALSE(parsers::Skip_All(p, parsers::Whitespace));
  EXPECT_EQ(parsers::Peek(p), 'b');
  EXPECT_EQ(parsers::Next_Char(p), 'b');
  EXPECT_TRUE(parsers::End_Of_Line(p));
  // At the end of the line the yes-or-no tests answer false, whereas Peek and Next_Char, which
  // must deliver a character, throw.
  EXPECT_FALSE(parsers::Is_Char(p, 'b'));
  EXPECT_FALSE(parsers::Is_One_Of(p, "b"));
  EXPECT_THROW(parsers::Peek(p), errors::Index_Error);
  EXPECT_THROW(parsers::Next_Char(p), errors::Index_Error);
  // The three characters were consumed and the throwing calls moved nothing.
  EXPECT_EQ(p->Column, 4);
}

TEST_F(Parser_Test, SkipsAndReadsStrings) {
  Parser p = Line("moveto 12 x");
  EXPECT_FALSE(parsers::Skip_String(p, "lineto"));
  EXPECT_TRUE(parsers::Skip_String(p, "move"));
  EXPECT_EQ(parsers::Next_String(p, 2), "to");
  EXPECT_FALSE(parsers::Skip_Char(p, 'x'));
  EXPECT_TRUE(parsers::Skip_Char(p, ' '));
  EXPECT_EQ(parsers::Read_Until(p, parsers::Whitespace), "12");
  // The cursor already stands on the blank where reading "12" stopped, so nothing is skipped and
  // the result is false.
  EXPECT_FALSE(parsers::Skip_Until(p, " "));
  EXPECT_TRUE(parsers::Skip_Until(p, "x"));
  EXPECT_EQ(p->Column, 11);
  // Only "x" is left at column 11. The failed request for two characters consumes nothing, so the
  // next one still gets it.
  EXPECT_THROW(parsers::Next_String(p, 2), errors::Index_Error);
  EXPECT_EQ(parsers::Next_String(p, 1), "x");
  // Zero characters can be taken even at the end of the line.
  EXPECT_EQ(parsers::Next_String(p, 0), "");
  EXPECT_EQ(parsers::Read_Until(p, " "), "");
  EXPECT_EQ(p->Column, 12);
}

TEST_F(Parser_Test, FindsCharactersAndStrings) {
  Parser p = Line("aab");
  EXPECT_TRUE(parsers::Find_Char(p, 'b'));
  EXPECT_EQ(p->Column, 3);
  // The search runs only forwards from the cursor, so the earlier a's are not found.
  EXPECT_FALSE(parsers::Find_Char(p, 'a'));
  EXPECT_EQ(p->Column, 3);
  p->Column = 1;
  EXPECT_TRUE(parsers::Find_String(p, "ab"));
  EXPECT_EQ(p->Column, 2);
  EXPECT_FALSE(parsers::Find_String(p, "ba"));
  EXPECT_EQ(p->Column, 2);
  // Only "ab" is left from column 2, so the search must stop at the end of the line.
  EXPECT_FALSE(parsers::Find_String(p, "abc"));
  EXPECT_EQ(p->Column, 2);
}

TEST_F(Parser_Test, SkipNeverOverflowsTheColumn) {
  Parser p = Line("abc");
  // Column 1 plus this count exceeds the 32-bit range, so the addition has to saturate.
  parsers::Skip(p, 2147483647);
  EXPECT_TRUE(parsers::End_Of_Line(p));
  parsers::Skip(p, 2147483647);
  EXPECT_EQ(p->Column, 2147483647);
  EXPECT_TRUE(parsers::End_Of_Line(p));
  EXPECT_FALSE(parsers::Looking_At(p, "a"));
  EXPECT_FALSE(parsers::Find_Char(p, 'a'));
  EXPECT_EQ(parsers::Read_Natural(p), 0);
  // Moving back is not limited to column 1: 2147483647 - 2147483647 gives column 0, which is
  // neither the end of the line nor a readable place.
  parsers::Skip(p, -2147483647);
  EXPECT_EQ(p->Column, 0);
  EXPECT_FALSE(parsers::End_Of_Line(p));
  EXPECT_THROW(parsers::Peek(p), errors::Index_Error);  // before the line
  parsers::Skip(p, 1);
  EXPECT_EQ(parsers::Peek(p), 'a');
}

TEST_F(Parser_Test, ReadsIntegers) {
  const struct {
    const char* line;
    std::int32_t natural, integer;
    std::int32_t natural_column, integer_column;
  } cases[] = {
      {"0042x", 42, 42, 5, 5},
      {"x", 0, 0, 1, 1},
      {"-x", 0, 0, 1, 2},  // the minus sign is consumed
      {"-17 ", 0, -17, 1, 4},
      {"+5", 0, 0, 1, 1},
      {"2147483647", 2147483647, 2147483647, 11, 11},
      {"", 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    // The same text forms two lines, so that each of the two readers starts at column 1.
    Parser p = Line(std::string(c.line) + "\n" + c.line);
    EXPECT_EQ(parsers::Read_Natural(p), c.natural) << c.line;
    EXPECT_EQ(p->Column, c.natural_column) << c.line;
    ASSERT_TRUE(parsers::Next_Line(p));
    EXPECT_EQ(parsers::Read_Integer(p), c.integer) << c.line;
    EXPECT_EQ(p->Column, c.integer_column) << c.line;
    parsers::Close(p);
    p_ = nullptr;
  }
}

TEST_F(Parser_Test, RefusesNaturalsBeyond32Bits) {
  // The value -2147483648 fits in 32 bits, but its digits alone exceed the largest natural, so it
  // is refused too.
  for (const char* line : {"2147483648", "99999999999999999999", "-2147483648"}) {
    Parser p = Line(line);
    if (line[0] == '-') {
      EXPECT_THROW(parsers::Read_Integer(p), errors::Range_Error) << line;
    } else {
      EXPECT_THROW(parsers::Read_Natural(p), errors::Range_Error) << line;
    }
    parsers::Close(p);
    p_ = nullptr;
  }
}

TEST_F(Parser_Test, ReadsFloats) {
  // There is no sign and no exponent: "-1" consumes nothing and "3.1e2" stops at the e. One point
  // belongs to the number even without digits after it, so "1..5" stops at column 3.
  const struct {
    const char* line;
    float value;
    std::int32_t column;
  } cases[] = {
      {"12.5 ", 12.5f, 5}, {"7.", 7.0f, 3},   {".25", 0.25f, 4},   {"x", 0.0f, 1},
      {"3.1e2", 3.1f, 4},  {"-1", 0.0f, 1},   {"0.1", 0.1f, 4},    {"1..5", 1.0f, 3},
  };
  for (const auto& c : cases) {
    Parser p = Line(c.line);
    // The comparison is exact, so the result must equal the float literal to the last bit.
    EXPECT_EQ(parsers::Read_Float(p), c.value) << c.line;
    EXPECT_EQ(p->Column, c.column) << c.line;
    parsers::Close(p);
    p_ = nullptr;
  }
}

TEST_F(Parser_Test, ReadPositiveReportsWhereItFailed) {
  Parser p = On("a\nb\nsize= x\n");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(parsers::Next_Line(p));
  parsers::Skip(p, 6);
  Captured_Error err;
  try {
    parsers::Read_Positive(p);
    FAIL() << "no error";
  } catch (const parsers::Parse_Error& e) {
    EXPECT_EQ(e.Full_Name(), "PARSERS.PARSE_ERROR");
    // The explanation was already written to standard error, so the exception carries none.
    EXPECT_EQ(e.Message(), "");
  }
  EXPECT_EQ(err.Text(), "Current_Input:3:7: expected positive number\n");
}

TEST_F(Parser_Test, ReadPositiveTakesAPositiveNumber) {
  // The 0 is consumed before it is rejected, so the error names column 2, just past it. Skipping
  // the blank then leads to the 5.
  Parser p = Line("0 5");
  Captured_Error err;
  EXPECT_THROW(parsers::Read_Positive(p), parsers::Parse_Error);
  parsers::Skip(p, 1);
  EXPECT_EQ(parsers::Read_Positive(p), 5);
  // One message only: the successful read adds nothing.
  EXPECT_EQ(err.Text(), "Current_Input:1:2: expected positive number\n");
}

// A named file in a fresh directory, made the current one while it lives.
class Parser_File_Test : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // The process number and test name keep tests running at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("parsers_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored first, so that the process is not left inside one that has
    // been removed.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // parser opens it. The relative name relies on SetUp having changed the directory.
    std::ofstream(name, std::ios::binary) << text;
  }

  std::filesystem::path old_, dir_;
};

TEST_F(Parser_File_Test, DiagnosticsNameTheFile) {
  Write("x.eps", "%!PS\n%%EndComments\n");
  Parser p = parsers::Open("x.eps");
  EXPECT_EQ(p->Name, "x.eps");
  ASSERT_TRUE(parsers::Next_Line(p));
  ASSERT_TRUE(parsers::Next_Line(p));
  EXPECT_EQ(parsers::Position_Image(p), "x.eps:2:1: ");
  {
    // The block limits the capture to this message and gives std::cerr its buffer back afterwards.
    Captured_Error err;
    parsers::Put_Error(p, "odd");
    EXPECT_EQ(err.Text(), "x.eps:2:1: odd\n");
  }
  EXPECT_FALSE(parsers::Next_Line(p));
  parsers::Close(p);
}

TEST_F(Parser_File_Test, EmptyFileHasNoLine) {
  Write("empty.eps", "");
  Parser p = parsers::Open("empty.eps");
  EXPECT_TRUE(parsers::End_Of_File(p));
  EXPECT_FALSE(parsers::Next_Line(p));
  parsers::Close(p);
}

TEST_F(Parser_File_Test, MissingFileIsANameError) {
  // The error comes from opening, so there is no parser to close.
  EXPECT_THROW(parsers::Open("missing.eps"), errors::Name_Error);
}

// A directory opens, but every read of it fails: that is no end of input.
TEST_F(Parser_File_Test, AFailedReadIsADeviceError) {
  std::filesystem::create_directory("folder.eps");
  Parser p = parsers::Open("folder.eps");
  try {
    parsers::Next_Line(p);
    // FAIL would return from the test and skip the Close below; ADD_FAILURE records the failure
    // and carries on.
    ADD_FAILURE() << "no error";
  } catch (const errors::Device_Error& e) {
    EXPECT_EQ(e.Full_Name(), "IO.DEVICE_ERROR");
    // The message joins the file's name with the system's text for reading a directory, so the
    // error number must survive until the message is built.
    EXPECT_EQ(e.Message(), std::string("cannot read folder.eps: ") + std::strerror(EISDIR));
  }
  parsers::Close(p);
}

}  // namespace
