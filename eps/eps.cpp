#include "eps/eps.hpp"

#include <fstream>
#include <iostream>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "front/errors.hpp"
#include "front/messages.hpp"
#include "outline/cubics.hpp"
#include "outline/lists.hpp"
#include "outline/packed_outlines.hpp"
#include "outline/straights.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace eps {

namespace {

void Put_Line(std::ostream& file, std::string& line) {
  line += '\n';
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
}

}  // namespace

void Append_Path_Text(glyphs::Path p, std::string& text, bool debug) {
  lines::Append_Point_Text(text, lists::Last_Element(p)->End_Point);
  text += " moveto\n";
  lists::Reset(p);
  while (lists::Next(p)) {
    const lines::Segment s = lists::Current_Element(p);
    s->Append_EPS_Text(text);
    text += '\n';
    if (debug) {
      lines::Append_Point_Text(text, s->End_Point - vectors::Vector{2.0, 2.0});
      text += " 4 4 rectfill\n";
    }
  }
}

void Write_Path(glyphs::Path p, std::ostream& file, bool debug) {
  std::string text;
  Append_Path_Text(p, text, debug);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Write_Header(const vectors::Box& frame, std::ostream& file, bool debug) {
  std::string line = "%!PS-Adobe-2.0 EPSF-2.0";
  Put_Line(file, line);
  // Lower left, then upper right, also for a frame that a negative scale
  // has turned.
  line = "%%BoundingBox: ";
  lines::Append_Point_Text(line, {std::min(frame.Low.X, frame.High.X),
                                  std::min(frame.Low.Y, frame.High.Y)});
  line += ' ';
  lines::Append_Point_Text(line, {std::max(frame.Low.X, frame.High.X),
                                  std::max(frame.Low.Y, frame.High.Y)});
  Put_Line(file, line);
  line = "%%EndComments";
  Put_Line(file, line);
  if (debug) {
    line = "1 0 0 setrgbcolor";
    Put_Line(file, line);
  }
}

void Write_Trailer(std::ostream& file, bool debug) {
  std::string line = "0 0 0 setrgbcolor";
  Put_Line(file, line);
  line = debug ? "stroke" : "fill";
  Put_Line(file, line);
}

void Write_Glyph(glyphs::Glyph g, std::ostream& file, bool debug) {
  Write_Header(glyphs::Frame(g), file, debug);
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) Write_Path(lists::Current_Element(paths), file, debug);
  Write_Trailer(file, debug);
}

void Write_Glyph(glyphs::Glyph g, bool debug) { Write_Glyph(g, std::cout, debug); }

void Write_Glyph(glyphs::Glyph g, const std::string& name, bool debug) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  if (!file) throw errors::Name_Error("cannot create " + name);
  Write_Glyph(g, file, debug);
  file.close();
  if (!file) throw errors::Device_Error("cannot write " + name);
}

}  // namespace eps

namespace eps {

namespace {

using packed_outlines::Packed_Outline;
using real_numbers::Real;
using vectors::Vector;

// Blank, tab and carriage return: files edited elsewhere end lines with one.
constexpr std::string_view Blanks = " \t\r";

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// A word as a diagnostic shows it: a long one is cut short.
std::string Shown(std::string_view word) {
  constexpr std::size_t most = 40;
  if (word.size() <= most) return std::string(word);
  return std::string(word.substr(0, most)) + "...";
}

enum class Kind { Move, Line, Curve, Passed_Over, Paint };

struct Operator {
  std::string_view Name;
  std::size_t Operands;
  Kind What;
};

constexpr Operator Operators[] = {
    {"moveto", 2, Kind::Move},          {"lineto", 2, Kind::Line},
    {"curveto", 6, Kind::Curve},        {"rectfill", 4, Kind::Passed_Over},
    {"setrgbcolor", 3, Kind::Passed_Over}, {"fill", 0, Kind::Paint},
    {"stroke", 0, Kind::Paint}};

const Operator* Find(std::string_view name) {
  for (const Operator& op : Operators) {
    if (op.Name == name) return &op;
  }
  return nullptr;
}

class Outline_Reader {
public:
  explicit Outline_Reader(parsers::Parser p) : p_(p) {}

  Packed_Outline Read();

  // The numbers of the operator being read, and where the first one began.
  Real Numbers[6] = {};
  std::size_t Count = 0;
  std::int32_t First_Number_Column = 0;

  // Carries out OP on the numbers read; true for the painting operators.
  bool Apply(const Operator& op, std::int32_t column);
  [[noreturn]] void Fail(std::int32_t column, const std::string& message);

private:
  // The next word of the line and the column it starts in; false at the end
  // of the line or at a comment.
  bool Next_Word(std::string& word, std::int32_t& column) {
    parsers::Skip_All(p_, Blanks);
    if (parsers::End_Of_Line(p_) || parsers::Is_Char(p_, '%')) return false;
    column = p_->Column;
    word = parsers::Read_Until(p_, Blanks);
    return true;
  }

  // The four numbers after "%%BoundingBox:" start the frame; anything else
  // there leaves the frame to the outline.
  void Bounding_Box() {
    Real values[4];
    std::size_t count = 0;
    std::string word;
    std::int32_t column = 0;
    while (Next_Word(word, column)) {
      if (count == 4 || !digits_strings::Plain_Decimal(word, values[count])) return;
      if (!std::isfinite(values[count++])) return;
    }
    if (count != 4) return;
    // Comments come before any path, so the box is the frame's start. Its
    // corners may come in either order.
    have_box_ = true;
    have_frame_ = true;
    low_ = {std::min(values[0], values[2]), std::min(values[1], values[3])};
    high_ = {std::max(values[0], values[2]), std::max(values[1], values[3])};
  }

  void Require_Path(const Operator& op, std::int32_t column) {
    if (!open_) Fail(column, std::string(op.Name) + " before any moveto");
  }

  void Finish_Path() {
    if (open_) {
      const bool segments = outline_.Segments.size() > Path_Start();
      if (segments && !(outline_.Points.back() == start_)) {
        packed_outlines::Add_Straight(outline_, start_);
      }
      packed_outlines::End_Path(outline_);
      if (segments) have_paths_ = true;
    }
    open_ = false;
  }

  std::size_t Path_Start() const { return outline_.Paths.empty() ? 0 : outline_.Paths.back(); }

  // Grows the frame to hold V; the first point (or the bounding box) starts it.
  void Include(Vector v) {
    if (!have_frame_) {
      low_ = high_ = v;
      have_frame_ = true;
      return;
    }
    low_ = {std::min(low_.X, v.X), std::min(low_.Y, v.Y)};
    high_ = {std::max(high_.X, v.X), std::max(high_.Y, v.Y)};
  }

  parsers::Parser p_;
  Packed_Outline outline_;
  Vector start_{0, 0};
  bool open_ = false;
  bool have_paths_ = false;
  bool have_box_ = false;
  // The frame so far; (0, 0)-(0, 0) without a box and without points.
  bool have_frame_ = false;
  Vector low_{0, 0}, high_{0, 0};
};

// A word of a path line: where it begins and ends in the line, and for a
// word that begins like a number, whether it is one and its value.
struct Word {
  enum Kind : std::uint8_t { Number, Bad_Number, Other };
  std::size_t First;
  std::size_t End;
  Real Value;
  Kind What;
};

// Up to MOST words of the line from AT on, with AT moved past them; fewer
// only at the end of the line or at a comment. Most of the time of reading a
// large file goes here, on the numbers.
Fused_Multiply_Add_Clones std::size_t Scan_Words(const char* line, std::size_t size,
                                                 std::size_t& at, Word* words,
                                                 std::size_t most) noexcept {
  std::size_t count = 0;
  std::size_t i = at;
  while (count < most) {
    while (i != size && Is_Blank(line[i])) ++i;
    if (i == size || line[i] == '%') break;
    Word& w = words[count++];
    w.First = i;
    w.Value = 0;
    w.What = Word::Other;
    const char c = line[i];
    if (c == '-' || c == '.' || Is_Digit(c)) {
      bool digits = false;
      const char* end =
          digits_strings::Scan_Plain_Decimal(line + i, line + size, w.Value, digits);
      i = static_cast<std::size_t>(end - line);
      w.What = digits && (i == size || Is_Blank(line[i])) ? Word::Number : Word::Bad_Number;
    }
    while (i != size && !Is_Blank(line[i])) ++i;
    w.End = i;
  }
  at = i;
  return count;
}

// One line of path operators; true when it ends the reading.
bool Read_Path_Line(Outline_Reader& r, const std::string& line) {
  constexpr std::size_t Batch = 16;
  Word words[Batch];
  std::size_t at = 0;
  r.Count = 0;
  for (;;) {
    const std::size_t n = Scan_Words(line.data(), line.size(), at, words, Batch);
    for (std::size_t k = 0; k < n; ++k) {
      const Word& w = words[k];
      const std::string_view word(line.data() + w.First, w.End - w.First);
      const auto column = static_cast<std::int32_t>(std::min<std::size_t>(w.First + 1, 0x7fffffff));
      if (w.What == Word::Bad_Number) r.Fail(column, "malformed number \"" + Shown(word) + "\"");
      if (w.What == Word::Number) {
        if (!std::isfinite(w.Value)) r.Fail(column, "number out of range");
        if (r.Count == 6) r.Fail(column, "too many numbers before an operator");
        if (r.Count == 0) r.First_Number_Column = column;
        r.Numbers[r.Count++] = w.Value;
        continue;
      }
      const Operator* op = Find(word);
      if (op == nullptr) r.Fail(column, "unknown operator \"" + Shown(word) + "\"");
      if (r.Count != op->Operands) {
        r.Fail(column, std::string(op->Name) + " needs " +
                           number_strings::Integer_Image(static_cast<std::int64_t>(op->Operands)) +
                           " numbers, found " +
                           number_strings::Integer_Image(static_cast<std::int64_t>(r.Count)));
      }
      if (r.Apply(*op, column)) return true;
      r.Count = 0;
    }
    if (n < Batch) break;
  }
  if (r.Count != 0) r.Fail(r.First_Number_Column, "numbers without an operator");
  return false;
}

Packed_Outline Outline_Reader::Read() {
  bool more = parsers::Next_Line(p_);
  // Not even a header: nothing says this is a glyph.
  if (!more && p_->Line_Number == 0) throw errors::End_Error();
  while (more && parsers::Looking_At(p_, "%")) {
    messages::Put_Diagnostic_Line(parsers::Rest_Of_Line(p_));
    if (!have_box_ && parsers::Skip_String(p_, "%%BoundingBox:")) Bounding_Box();
    more = parsers::Next_Line(p_);
  }
  bool ended = false;
  while (more && !ended) {
    ended = Read_Path_Line(*this, p_->Line);
    if (!ended) more = parsers::Next_Line(p_);
  }
  // A cut file must not pass for a glyph with fewer paths.
  if (!ended && (open_ || have_paths_)) {
    throw errors::End_Error("unexpected end of input before fill or stroke");
  }
  Finish_Path();
  packed_outlines::End_Block(outline_, packed_outlines::Fill_Rule::Positive_Winding);
  outline_.Frame = {low_, high_};
  return std::move(outline_);
}

bool Outline_Reader::Apply(const Operator& op, std::int32_t column) {
  const Real* n = Numbers;
  switch (op.What) {
    case Kind::Move:
      Finish_Path();
      start_ = {n[0], n[1]};
      Include(start_);
      packed_outlines::Start_Path(outline_, start_);
      open_ = true;
      break;
    case Kind::Line: {
      Require_Path(op, column);
      const Vector end{n[0], n[1]};
      Include(end);
      packed_outlines::Add_Straight(outline_, end);
      break;
    }
    case Kind::Curve: {
      Require_Path(op, column);
      const Vector c1{n[0], n[1]}, c2{n[2], n[3]}, end{n[4], n[5]};
      Include(c1);
      Include(c2);
      Include(end);
      packed_outlines::Add_Cubic(outline_, c1, c2, end);
      break;
    }
    case Kind::Passed_Over:
      break;
    case Kind::Paint:
      return true;
  }
  return false;
}

void Outline_Reader::Fail(std::int32_t column, const std::string& message) {
  p_->Column = column;
  parsers::Error(p_, message);
}

}  // namespace

Packed_Outline Read_Outline(parsers::Parser p) { return Outline_Reader(p).Read(); }

glyphs::Glyph Read_Glyph(parsers::Parser p) { return packed_outlines::To_Glyph(Read_Outline(p)); }

glyphs::Glyph Read_Glyph() {
  // The parser on standard input lives until the process ends.
  static parsers::Parser current = nullptr;
  if (current == nullptr) current = parsers::Open_Current_Input();
  return Read_Glyph(current);
}

glyphs::Glyph Read_Glyph(const std::string& name) {
  const parsers::Owned_Parser file(parsers::Open(name));
  return Read_Glyph(file.get());
}

}  // namespace eps
