// parsers: a line-oriented text reader with a cursor in the current line.
//
// A parser reads its input one line at a time and offers tests,
// skips, searches and number reads at Column, the 1-based index of the next
// character. Column is 1 after every Next_Line; Skip may move it past the end
// of the line by any amount (it saturates at the 32-bit limits). End of input
// is not an error: Next_Line returns false and the last line stays current.
//
// A line, of any length, ends at a line feed, which Line leaves out, or at a
// carriage return not followed by one (old Mac files), which Line keeps, as
// it keeps the carriage return before a line feed: "a\r\nb\rc\n" is the
// three lines "a\r", "b\r" and "c".
//
// Errors: Peek and Next_Char at the end of the line, Next_String beyond it and
// any read at a Column below 1 raise errors::Index_Error; an empty S for
// Looking_At or Find_String, a Read_Natural value beyond 2147483647 and a
// column or line number beyond the 32-bit range raise errors::Range_Error;
// Open of a file that cannot be read raises errors::Name_Error, and a read
// the system refuses (standard input a directory or closed) raises
// errors::Device_Error with the system's reason. Error writes
// "source:line:column: message" to standard error (no program-name prefix;
// the source is "Current_Input" for a parser without a file name) and raises
// Parse_Error, which carries no message of its own.
//
// The bytes come through a byte stream, read ahead in large blocks: the
// current input through pipes::Standard_Input_Stream, a named file through
// its own C-library stream, closed by Close.
//
// Parsers are heap objects reached through the Parser handle; Close frees one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "front/errors.hpp"
#include "text/pipes.hpp"

namespace parsers {

// Space, tab, carriage return, line feed: a Set for Skip_All.
inline constexpr std::string_view Whitespace{" \t\r\n", 4};

class Parse_Error : public errors::Error {
public:
  Parse_Error() : Error("PARSERS.PARSE_ERROR", "") {}
};

// The name Read_Positive's failure could carry; nothing raises it, the
// failure is reported as Parse_Error.
class Expected_Positive : public errors::Error {
public:
  Expected_Positive() : Error("PARSERS.READ_POSITIVE.EXPECTED_POSITIVE", "") {}
};

struct Parser_Record {
  std::string Name;             // empty: the parser reads the current input
  std::string Line;             // the current line, without its line feed
  std::int32_t Line_Number = 0;  // lines read so far
  std::int32_t Column = 1;       // 1-based index in Line of the next character
  // False for a last line that the end of the input cut off before any
  // line end.
  bool Line_Ended = false;
  pipes::Byte_Stream* Input = nullptr;  // where the bytes come from, unless File
  std::FILE* File = nullptr;            // open only for a parser made by Open
  // Bytes read but not yet taken into a line: Buffer[At .. End).
  std::vector<char> Buffer;
  std::size_t At = 0;
  std::size_t End = 0;
  bool Input_Ended = false;
};

using Parser = Parser_Record*;

// On standard input.
Parser Open_Current_Input();
// On the named file; raises errors::Name_Error when it cannot be opened.
Parser Open(const std::string& name);
// On a stream the caller keeps alive; reported like the current input.
Parser Open_Stream(pipes::Byte_Stream& input);
// Closes the named file (never the current input) and frees the parser.
void Close(Parser p);

// A parser closed when its owner goes.
struct Closer {
  void operator()(Parser p) const { Close(p); }
};
using Owned_Parser = std::unique_ptr<Parser_Record, Closer>;

bool Next_Line(Parser p);
bool End_Of_File(Parser p);

// Tests at the cursor; none moves it.
bool End_Of_Line(Parser p);
char Peek(Parser p);
bool Is_Char(Parser p, char c);
bool Is_One_Of(Parser p, std::string_view set);
bool Looking_At(Parser p, std::string_view s);

// Moving the cursor. The Boolean results may be ignored.
void Skip(Parser p, std::int32_t n);
char Next_Char(Parser p);
std::string Next_String(Parser p, std::int32_t n);
bool Skip_Char(Parser p, char c);
bool Skip_String(Parser p, std::string_view s);
bool Skip_All(Parser p, std::string_view set);
bool Skip_Until(Parser p, std::string_view set);
bool Find_Char(Parser p, char c);
bool Find_String(Parser p, std::string_view s);

// Reading values and text. No sign is accepted except Read_Integer's "-".
std::int32_t Read_Natural(Parser p);
std::int32_t Read_Integer(Parser p);
std::int32_t Read_Positive(Parser p);
float Read_Float(Parser p);
std::string Read_Until(Parser p, std::string_view set);
std::string Rest_Of_Line(Parser p);

// "source:line:column: "
std::string Position_Image(Parser p);
void Put_Error(Parser p, const std::string& message);
[[noreturn]] void Error(Parser p, const std::string& message);

}  // namespace parsers
