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

using real_numbers::Real;
using vectors::Vector;

// Blank, tab and carriage return: files edited elsewhere end lines with one.
constexpr std::string_view Blanks = " \t\r";

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The number form the writer uses: an optional "-", digits, an optional "."
// and digits, at least one digit in all.
bool Is_Number(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && token[i] == '-') ++i;
  int digits = 0;
  while (i < token.size() && Is_Digit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && Is_Digit(token[i])) ++i, ++digits;
  }
  return i == token.size() && digits > 0;
}

bool Could_Be_Number(std::string_view token) {
  return !token.empty() && (token[0] == '-' || token[0] == '.' || Is_Digit(token[0]));
}

// A token as a diagnostic shows it: a long one is cut short.
std::string Shown(std::string_view token) {
  constexpr std::size_t most = 40;
  if (token.size() <= most) return std::string(token);
  return std::string(token.substr(0, most)) + "...";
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

class Glyph_Reader {
public:
  explicit Glyph_Reader(parsers::Parser p) : p_(p), glyph_(glyphs::New_Glyph()) {}

  glyphs::Glyph Read() {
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
      ended = Read_Line();
      if (!ended) more = parsers::Next_Line(p_);
    }
    // A cut file must not pass for a glyph with fewer paths.
    if (!ended && (open_ || glyphs::Paths(glyph_) != nullptr)) {
      throw errors::End_Error("unexpected end of input before fill or stroke");
    }
    Finish_Path();
    glyphs::Set_Frame(glyph_, low_.X, low_.Y, high_.X, high_.Y);
    return glyph_;
  }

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
      if (count == 4 || !Is_Number(word)) return;
      values[count++] = digits_strings::Real_Value(word);
      if (!std::isfinite(values[count - 1])) return;
    }
    if (count != 4) return;
    // Comments come before any path, so the box is the frame's start. Its
    // corners may come in either order.
    have_box_ = true;
    have_frame_ = true;
    low_ = {std::min(values[0], values[2]), std::min(values[1], values[3])};
    high_ = {std::max(values[0], values[2]), std::max(values[1], values[3])};
  }

  // One line of path operators; true when it ends the reading.
  bool Read_Line() {
    std::size_t count = 0;
    std::int32_t first_number_column = 0;
    std::string word;
    std::int32_t column = 0;
    while (Next_Word(word, column)) {
      if (Could_Be_Number(word)) {
        if (!Is_Number(word)) Fail(column, "malformed number \"" + Shown(word) + "\"");
        const Real value = digits_strings::Real_Value(word);
        if (!std::isfinite(value)) Fail(column, "number out of range");
        if (count == 6) Fail(column, "too many numbers before an operator");
        if (count == 0) first_number_column = column;
        numbers_[count++] = value;
        continue;
      }
      const Operator* op = Find(word);
      if (op == nullptr) Fail(column, "unknown operator \"" + Shown(word) + "\"");
      if (count != op->Operands) {
        Fail(column, std::string(op->Name) + " needs " +
                         number_strings::Integer_Image(static_cast<std::int64_t>(op->Operands)) +
                         " numbers, found " +
                         number_strings::Integer_Image(static_cast<std::int64_t>(count)));
      }
      if (Apply(*op, column)) return true;
      count = 0;
    }
    if (count != 0) Fail(first_number_column, "numbers without an operator");
    return false;
  }

  // Carries out OP on the numbers read; true for the painting operators.
  bool Apply(const Operator& op, std::int32_t column) {
    const Real* n = numbers_;
    switch (op.What) {
      case Kind::Move:
        Finish_Path();
        start_ = {n[0], n[1]};
        Include(start_);
        open_ = true;
        break;
      case Kind::Line: {
        Require_Path(op, column);
        const Vector end{n[0], n[1]};
        Include(end);
        path_ = lists::Append(path_, straights::New_Straight(end));
        break;
      }
      case Kind::Curve: {
        Require_Path(op, column);
        const Vector c1{n[0], n[1]}, c2{n[2], n[3]}, end{n[4], n[5]};
        Include(c1);
        Include(c2);
        Include(end);
        path_ = lists::Append(path_, cubics::New_Cubic(end, c1, c2));
        break;
      }
      case Kind::Passed_Over:
        break;
      case Kind::Paint:
        return true;
    }
    return false;
  }

  void Require_Path(const Operator& op, std::int32_t column) {
    if (!open_) Fail(column, std::string(op.Name) + " before any moveto");
  }

  void Finish_Path() {
    if (path_ != nullptr) {
      const Vector last = lists::Last_Element(path_)->End_Point;
      if (last.X != start_.X || last.Y != start_.Y) {
        path_ = lists::Append(path_, straights::New_Straight(start_));
      }
      glyphs::Add_Path(glyph_, path_);
    }
    path_ = nullptr;
    open_ = false;
  }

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

  [[noreturn]] void Fail(std::int32_t column, const std::string& message) {
    p_->Column = column;
    parsers::Error(p_, message);
  }

  parsers::Parser p_;
  glyphs::Glyph glyph_;
  Real numbers_[6] = {};
  glyphs::Path path_ = nullptr;
  Vector start_{0, 0};
  bool open_ = false;
  bool have_box_ = false;
  // The frame so far; (0, 0)-(0, 0) without a box and without points.
  bool have_frame_ = false;
  Vector low_{0, 0}, high_{0, 0};
};

}  // namespace

glyphs::Glyph Read_Glyph(parsers::Parser p) { return Glyph_Reader(p).Read(); }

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
