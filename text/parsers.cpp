/*
 * Cuts a byte source into lines and scans the current one with a cursor. Next_Line searches the
 * bytes read ahead for a line end, calls Read_More while they do not settle one, and has Take_Line
 * copy the result into Line and set Column back to 1. The tests, skips and value reads then work
 * on Line and Column alone. Characters of Line are reached through Index, which checks the bounds.
 * A new parser has an empty Line, so Next_Line must come before any scanning.
 */
#include "text/parsers.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "front/messages.hpp"
#include "text/number_strings.hpp"

namespace parsers {

namespace {

constexpr std::int64_t Column_Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t Column_Min = std::numeric_limits<std::int32_t>::min();

std::int64_t Length(Parser p) { return static_cast<std::int64_t>(p->Line.size()); }

// The 0-based index of Column; it must name a character of Line or, with
// AT_END, the place just after the last one.
std::size_t Index(Parser p, bool at_end) {
  const std::int64_t last = at_end ? Length(p) + 1 : Length(p);
  if (p->Column < 1 || p->Column > last) {
    throw errors::Index_Error("column " + number_strings::Integer_Image(p->Column) +
                              " outside the line");
  }
  return static_cast<std::size_t>(p->Column - 1);
}

// Only the upper limit needs a test: the callers here never move Column down below its present
// value or below 1.
void Set_Column(Parser p, std::int64_t column) {
  if (column > Column_Max) throw errors::Range_Error("column beyond the 32-bit range");
  p->Column = static_cast<std::int32_t>(column);
}

void Advance(Parser p) { Set_Column(p, std::int64_t{p->Column} + 1); }

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Find_String takes s[0], so it needs at least one character.
void Check_Not_Empty(std::string_view s) {
  if (s.empty()) throw errors::Range_Error("empty text to look for");
}

Parser New_Parser(std::string name, pipes::Byte_Stream* input) {
  Parser p = new Parser_Record;
  p->Name = std::move(name);
  p->Input = input;
  return p;
}

}  // namespace

Parser Open_Current_Input() { return New_Parser("", pipes::Standard_Input_Stream()); }

Parser Open_Stream(pipes::Byte_Stream& input) { return New_Parser("", &input); }

Parser Open(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) throw errors::Name_Error("cannot open " + name);
  Parser p = New_Parser(name, nullptr);
  p->File = file;
  return p;
}

// Input is left alone: a stream given to Open_Stream stays the caller's.
void Close(Parser p) {
  if (p == nullptr) return;
  if (p->File != nullptr) std::fclose(p->File);
  delete p;
}

namespace {

// Blocks this large make the system calls few; a longer line grows the buffer.
constexpr std::size_t Block_Bytes = std::size_t{1} << 16;

// memchr, with no pointer needed for an empty range.
const char* Find(const char* from, char c, std::size_t n) {
  if (n == 0) return nullptr;
  return static_cast<const char*>(std::memchr(from, c, n));
}

// Reads more bytes after End (the bytes from At kept, moved to the front);
// false once the input has ended.
bool Read_More(Parser p) {
  if (p->Input_Ended) return false;
  if (p->At > 0) {
    // The two ranges may overlap, hence memmove.
    std::memmove(p->Buffer.data(), p->Buffer.data() + p->At, p->End - p->At);
    p->End -= p->At;
    p->At = 0;
  }
  if (p->Buffer.size() < Block_Bytes) p->Buffer.resize(Block_Bytes);
  // Grows only when the kept bytes fill the whole buffer, so room is never 0 and a count of 0 can
  // only mean that no more bytes came.
  if (p->End == p->Buffer.size()) p->Buffer.resize(2 * p->Buffer.size());
  const std::size_t room = p->Buffer.size() - p->End;
  std::size_t count = 0;
  if (p->File != nullptr) {
    count = std::fread(p->Buffer.data() + p->End, 1, room, p->File);
    // A read the system refused (a directory) is no end of the input.
    if (count < room && std::ferror(p->File) != 0) throw errors::Read_Refused(p->Name, errno);
  } else {
    count = p->Input->Read(reinterpret_cast<std::uint8_t*>(p->Buffer.data() + p->End), room);
  }
  if (count == 0) {
    // Remembered, so that later calls do not ask the source again.
    p->Input_Ended = true;
    return false;
  }
  p->End += count;
  return true;
}

// Makes Buffer[At .. At + LENGTH) the current line and moves At past SKIP more.
void Take_Line(Parser p, std::size_t length, std::size_t skip, bool ended) {
  // Tested before anything changes, so a refused line leaves the parser as it was.
  if (p->Line_Number == Column_Max) throw errors::Range_Error("too many lines");
  // A copy, because Read_More may move or reallocate the buffer while Line is still in use.
  p->Line.assign(p->Buffer.data() + p->At, length);
  p->At += length + skip;
  p->Line_Ended = ended;
  p->Column = 1;
  p->Line_Number = p->Line_Number + 1;
}

}  // namespace

bool Next_Line(Parser p) {
  // Buffer[At .. At + scanned) holds no line end.
  std::size_t scanned = 0;
  for (;;) {
    // Taken anew on each pass, since Read_More may have moved the bytes; scanned counts from At
    // and so stays valid.
    const char* const line = p->Buffer.data() + p->At;
    const std::size_t size = p->End - p->At;
    const char* const lf = Find(line + scanned, '\n', size - scanned);
    const std::size_t limit = lf != nullptr ? static_cast<std::size_t>(lf - line) : size;
    // Only the bytes before the line feed matter. In "b\rc\n" limit is 3 and k is 1, so "b\r" is
    // taken alone; in "a\r\n" limit is 2 and k + 1 equals it, so the line feed is skipped as part
    // of the same line end.
    const char* const cr = Find(line + scanned, '\r', limit - scanned);
    if (cr != nullptr) {
      const std::size_t k = static_cast<std::size_t>(cr - line);
      if (k + 1 < limit) {
        // A carriage return alone: it ends the line and stays in it.
        Take_Line(p, k + 1, 0, true);
        return true;
      }
      if (lf != nullptr) {
        Take_Line(p, k + 1, 1, true);
        return true;
      }
      // Last in the buffer: whether a line feed follows is not known yet.
      scanned = k;
      if (!Read_More(p)) {
        Take_Line(p, k + 1, 0, true);
        return true;
      }
      continue;
    }
    if (lf != nullptr) {
      Take_Line(p, limit, 1, true);
      return true;
    }
    scanned = size;
    if (!Read_More(p)) {
      // With no bytes left the old line stays current; otherwise the rest is a last line without a
      // line end.
      if (size == 0) return false;
      Take_Line(p, size, 0, false);
      return true;
    }
  }
}

// Asks about the bytes after the current line, not about the cursor, and may read from the source
// to find out.
bool End_Of_File(Parser p) { return p->At == p->End && !Read_More(p); }

bool End_Of_Line(Parser p) { return std::int64_t{p->Column} > Length(p); }

char Peek(Parser p) { return p->Line[Index(p, false)]; }

bool Is_Char(Parser p, char c) { return !End_Of_Line(p) && Peek(p) == c; }

bool Is_One_Of(Parser p, std::string_view set) {
  return !End_Of_Line(p) && set.find(Peek(p)) != std::string_view::npos;
}

bool Looking_At(Parser p, std::string_view s) {
  Check_Not_Empty(s);
  // Tested before Index, so a text that does not fit gives false instead of an error. In "abc" at
  // Column 2, "bc" just fits: 1 + 2 is 3.
  if (std::int64_t{p->Column} - 1 + static_cast<std::int64_t>(s.size()) > Length(p)) {
    return false;
  }
  return p->Line.compare(Index(p, false), s.size(), s) == 0;
}

void Skip(Parser p, std::int32_t n) {
  // Any amount is allowed; the column saturates instead of overflowing.
  const std::int64_t column = std::int64_t{p->Column} + n;
  p->Column = static_cast<std::int32_t>(
      column > Column_Max ? Column_Max : column < Column_Min ? Column_Min : column);
}

char Next_Char(Parser p) {
  const char c = Peek(p);
  Advance(p);
  return c;
}

std::string Next_String(Parser p, std::int32_t n) {
  if (n < 0) throw errors::Range_Error("negative string length");
  // The place after the last character is allowed, so a length of 0 works there and gives an empty
  // string.
  const std::size_t first = Index(p, true);
  if (static_cast<std::int64_t>(first) + n > Length(p)) {
    throw errors::Index_Error("string beyond the end of the line");
  }
  std::string text = p->Line.substr(first, static_cast<std::size_t>(n));
  Set_Column(p, std::int64_t{p->Column} + n);
  return text;
}

bool Skip_Char(Parser p, char c) {
  if (!Is_Char(p, c)) return false;
  Advance(p);
  return true;
}

bool Skip_String(Parser p, std::string_view s) {
  if (!Looking_At(p, s)) return false;
  Set_Column(p, std::int64_t{p->Column} + static_cast<std::int64_t>(s.size()));
  return true;
}

bool Skip_All(Parser p, std::string_view set) {
  bool passed = false;
  while (Is_One_Of(p, set)) {
    Advance(p);
    passed = true;
  }
  return passed;
}

bool Skip_Until(Parser p, std::string_view set) {
  bool passed = false;
  while (!End_Of_Line(p) && !Is_One_Of(p, set)) {
    Advance(p);
    passed = true;
  }
  return passed;
}

// The character at the cursor counts as a match; on failure Column stays put.
bool Find_Char(Parser p, char c) {
  if (End_Of_Line(p)) return false;
  const std::size_t found = p->Line.find(c, Index(p, false));
  if (found == std::string::npos) return false;
  Set_Column(p, static_cast<std::int64_t>(found) + 1);
  return true;
}

bool Find_String(Parser p, std::string_view s) {
  Check_Not_Empty(s);
  const std::int32_t start = p->Column;
  while (Find_Char(p, s[0])) {
    if (Looking_At(p, s)) return true;
    // One step only, so overlapping starts are tried: "aab" in "aaab" fails at column 1 and is
    // found at column 2.
    Skip(p, 1);
  }
  p->Column = start;
  return false;
}

std::int32_t Read_Natural(Parser p) {
  std::int64_t value = 0;
  while (!End_Of_Line(p) && Is_Digit(Peek(p))) {
    value = value * 10 + (Peek(p) - '0');
    // Tested after each digit, so value never nears the 64-bit limit. Column then still stands on
    // the digit that went too far.
    if (value > Column_Max) throw errors::Range_Error("number beyond 2147483647");
    Advance(p);
  }
  return static_cast<std::int32_t>(value);
}

// The "-" is consumed even if no digit follows, which gives 0. The magnitude is read first, so
// -2147483648 raises Range_Error.
std::int32_t Read_Integer(Parser p) {
  if (Skip_Char(p, '-')) return -Read_Natural(p);
  return Read_Natural(p);
}

std::int32_t Read_Positive(Parser p) {
  const std::int32_t value = Read_Natural(p);
  // Read_Natural gives 0 both for a written zero and for no digits at all; either is reported
  // here.
  if (value == 0) Error(p, "expected positive number");
  return value;
}

float Read_Float(Parser p) {
  float value = 0.0f;
  float scale = 1.0f;
  while (!End_Of_Line(p) && Is_Digit(Peek(p))) {
    value = value * 10.0f;
    value = value + static_cast<float>(Peek(p) - '0');
    Advance(p);
  }
  // Digits are optional on both sides of the point: ".5" gives 0.5, and "5." gives 5 with the
  // point consumed.
  if (Skip_Char(p, '.')) {
    while (!End_Of_Line(p) && Is_Digit(Peek(p))) {
      scale = scale / 10.0f;
      // The product exact and the sum rounded once.
      value = std::fma(static_cast<float>(Peek(p) - '0'), scale, value);
      Advance(p);
    }
  }
  return value;
}

std::string Read_Until(Parser p, std::string_view set) {
  if (End_Of_Line(p)) return "";
  const std::size_t first = Index(p, false);
  Skip_Until(p, set);
  // Skip_Until has moved Column to the stopping character, which is left unread: "ab,c" with ","
  // from column 1 stops at column 3 and gives "ab".
  return p->Line.substr(first, static_cast<std::size_t>(p->Column - 1) - first);
}

// Column does not move, so the same text can still be scanned.
std::string Rest_Of_Line(Parser p) {
  if (End_Of_Line(p)) return "";
  return p->Line.substr(Index(p, false));
}

std::string Position_Image(Parser p) {
  const std::string& source = p->Name.empty() ? std::string("Current_Input") : p->Name;
  return source + ":" + number_strings::Integer_Image(p->Line_Number) + ":" +
         number_strings::Integer_Image(p->Column) + ": ";
}

// Returns to the caller, so scanning can go on after the message, unlike Error.
void Put_Error(Parser p, const std::string& message) {
  messages::Put_Diagnostic_Line(Position_Image(p) + message);
}

void Error(Parser p, const std::string& message) {
  Put_Error(p, message);
  throw Parse_Error();
}

}  // namespace parsers
