#include "eps/eps_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "front/errors.hpp"
#include "front/messages.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace eps_reader {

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

enum class Kind {
  Move, Relative_Move, Line, Relative_Line, Curve, Relative_Curve, Close, New_Path, Save,
  Restore, Fill, Even_Odd_Fill, Passed_Over
};

struct Operator {
  std::string_view Name;
  std::size_t Operands;
  Kind What;
};

// The path operators of outline files: those inktrace writes and those font
// tools write around them.
constexpr Operator Operators[] = {
    {"moveto", 2, Kind::Move},
    {"lineto", 2, Kind::Line},
    {"curveto", 6, Kind::Curve},
    {"rmoveto", 2, Kind::Relative_Move},
    {"rlineto", 2, Kind::Relative_Line},
    {"rcurveto", 6, Kind::Relative_Curve},
    {"closepath", 0, Kind::Close},
    {"newpath", 0, Kind::New_Path},
    {"gsave", 0, Kind::Save},
    {"grestore", 0, Kind::Restore},
    {"fill", 0, Kind::Fill},
    {"stroke", 0, Kind::Fill},
    {"eofill", 0, Kind::Even_Odd_Fill},
    {"rectfill", 4, Kind::Passed_Over},
    {"setrgbcolor", 3, Kind::Passed_Over},
};

static_assert(Operators[1].Name == "lineto" && Operators[2].Name == "curveto");

// The operator NAME, or null; the ones of every line first, compared whole.
const Operator* Find(std::string_view name) {
  if (name.size() == 6 && std::memcmp(name.data(), "lineto", 6) == 0) return &Operators[1];
  if (name.size() == 7 && std::memcmp(name.data(), "curveto", 7) == 0) return &Operators[2];
  for (const Operator& op : Operators) {
    if (op.Name == name) return &op;
  }
  return nullptr;
}

// Whether WORD begins the name of an operator of the subset, as a word cut
// off at the end of the input may.
bool Begins_An_Operator(std::string_view word) {
  for (const Operator& op : Operators) {
    if (op.Name.substr(0, word.size()) == word) return true;
  }
  return false;
}

// A box that points are added to, empty at first.
struct Growing_Box {
  bool Empty = true;
  Vector Low{0, 0}, High{0, 0};

  void Add(Vector v) {
    if (Empty) {
      Low = High = v;
      Empty = false;
      return;
    }
    Low = {std::min(Low.X, v.X), std::min(Low.Y, v.Y)};
    High = {std::max(High.X, v.X), std::max(High.Y, v.Y)};
  }
};

class Outline_Reader {
public:
  explicit Outline_Reader(parsers::Parser p) : p_(p) {}

  Packed_Outline Read();

  // The numbers of the operator being read, and where the first one began.
  Real Numbers[6] = {};
  std::size_t Count = 0;
  std::int32_t First_Number_Line = 0;
  std::int32_t First_Number_Column = 0;

  // After a paint, more numbers than any operator takes: where the first
  // of them is, for the error an operator of the subset then raises.
  bool Too_Many = false;
  std::int32_t Too_Many_Line = 0;
  std::int32_t Too_Many_Column = 0;

  void Apply(const Operator& op, std::int32_t column);
  // Whether an input that ends here is cut: some path has begun.
  bool Path_Begun() const { return path_begun_; }
  // Whether some fill block has been painted: from then on a word outside
  // the subset ends the glyph.
  bool Painted() const { return painted_; }
  // The end of the input where a path or an operation is unfinished.
  [[noreturn]] void Cut_Off() const;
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
    frame_.Add({std::min(values[0], values[2]), std::min(values[1], values[3])});
    frame_.Add({std::max(values[0], values[2]), std::max(values[1], values[3])});
  }

  // The point the next segment starts at; after a closepath, the start of
  // the path it closed, where a new path begins.
  Vector Current_Point(const Operator& op, std::int32_t column) {
    if (open_) return current_;
    if (!have_current_) Fail(column, std::string(op.Name) + " before any moveto");
    Begin_Path(current_);
    return current_;
  }

  void Begin_Path(Vector start) {
    Finish_Path();
    start_ = current_ = start;
    have_current_ = true;
    open_ = true;
    path_begun_ = true;
    packed_outlines::Start_Path(outline_, start_);
    pending_.Add(start_);
  }

  void Add_Point(Vector v) {
    pending_.Add(v);
    current_ = v;
  }

  // A path that does not end where it starts is closed with a straight
  // segment; one without segments is dropped.
  void Finish_Path() {
    if (open_) {
      const std::size_t first = outline_.Paths.empty() ? 0 : outline_.Paths.back();
      if (outline_.Segments.size() > first && !(outline_.Points.back() == start_)) {
        packed_outlines::Add_Straight(outline_, start_);
      }
      packed_outlines::End_Path(outline_);
    }
    open_ = false;
  }

  // The paths since the last paint: there are some, or one is begun.
  bool Pending() const { return open_ || outline_.Paths.size() > block_paths_; }

  // Forgets the paths since the last paint, and the current point.
  void Discard() {
    outline_.Points.resize(block_points_);
    outline_.Segments.resize(block_segments_);
    outline_.Paths.resize(block_paths_);
    pending_ = Growing_Box{};
    open_ = false;
    have_current_ = false;
  }

  // The paths since the last paint become a fill block, painted by the
  // nonzero winding rule or the even-odd one. The frame grows to hold their
  // points.
  void Paint(bool even_odd) {
    Finish_Path();
    packed_outlines::End_Block(outline_, even_odd ? packed_outlines::Fill_Rule::Even_Odd
                                                  : packed_outlines::Fill_Rule::Nonzero_Winding);
    if (!pending_.Empty) {
      frame_.Add(pending_.Low);
      frame_.Add(pending_.High);
    }
    pending_ = Growing_Box{};
    block_points_ = outline_.Points.size();
    block_segments_ = outline_.Segments.size();
    block_paths_ = outline_.Paths.size();
    have_current_ = false;
    painted_ = true;
  }

  parsers::Parser p_;
  Packed_Outline outline_;
  Vector start_{0, 0};
  Vector current_{0, 0};
  bool open_ = false;
  bool have_current_ = false;
  bool path_begun_ = false;
  bool painted_ = false;
  bool have_box_ = false;
  // The frame so far (the bounding box and the painted points; (0, 0)-(0, 0)
  // when it stays empty), and the box of the points not yet painted.
  Growing_Box frame_;
  Growing_Box pending_;
  // Where the paths since the last paint begin.
  std::size_t block_points_ = 0;
  std::size_t block_segments_ = 0;
  std::size_t block_paths_ = 0;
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

// Exact powers of ten, for the exponents of numbers.
constexpr Real Powers_Of_Ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// VALUE times ten to the power EXPONENT: one rounding up to 10^22, then one
// per further factor of 10^22.
Real Scaled_By_Exponent(Real value, std::int32_t exponent) noexcept {
  const bool down = exponent < 0;
  std::int32_t left = down ? -exponent : exponent;
  while (left > 0 && value != 0 && std::isfinite(value)) {
    const std::int32_t step = std::min(left, 22);
    value = down ? value / Powers_Of_Ten[step] : value * Powers_Of_Ten[step];
    left -= step;
  }
  return value;
}

// Up to MOST words of the line from AT on, with AT moved past them; fewer
// only at the end of the line or at a comment. A number is the writer's
// plain decimal, or one with an exponent ("1.5e-3", "2E+4"). Most of the
// time of reading a large file goes here, on the numbers.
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
    if (c == '-' || c == '+' || c == '.' || Is_Digit(c)) {
      bool digits = false;
      const char* end =
          digits_strings::Scan_Plain_Decimal(line + i, line + size, w.Value, digits);
      i = static_cast<std::size_t>(end - line);
      bool number = digits;
      if (number && i != size && (line[i] == 'e' || line[i] == 'E')) {
        ++i;
        const bool negative = i != size && line[i] == '-';
        if (i != size && (line[i] == '-' || line[i] == '+')) ++i;
        std::int32_t exponent = 0;
        const std::size_t exponent_start = i;
        // Far beyond what a double holds, the exponent is held at 9999.
        for (; i != size && Is_Digit(line[i]); ++i) {
          exponent = std::min(9999, exponent * 10 + (line[i] - '0'));
        }
        number = i != exponent_start;
        w.Value = Scaled_By_Exponent(w.Value, negative ? -exponent : exponent);
      }
      w.What = number && (i == size || Is_Blank(line[i])) ? Word::Number : Word::Bad_Number;
    }
    while (i != size && !Is_Blank(line[i])) ++i;
    w.End = i;
  }
  at = i;
  return count;
}

// One line of path operators; true where a word outside the subset after a
// paint ends the glyph (the page's end, "showpage", "end", "restore", as the
// files of other tools have it). Numbers may be given on the lines before
// their operator.
bool Read_Path_Line(Outline_Reader& r, const parsers::Parser p) {
  const std::string& line = p->Line;
  constexpr std::size_t Batch = 16;
  Word words[Batch];
  std::size_t at = 0;
  for (;;) {
    const std::size_t n = Scan_Words(line.data(), line.size(), at, words, Batch);
    for (std::size_t k = 0; k < n; ++k) {
      const Word& w = words[k];
      const std::string_view word(line.data() + w.First, w.End - w.First);
      const auto column = static_cast<std::int32_t>(std::min<std::size_t>(w.First + 1, 0x7fffffff));
      // The last word of an input cut off in the middle of a line may be
      // cut short itself.
      const bool cut = !p->Line_Ended && w.End == line.size() && r.Path_Begun();
      if (w.What == Word::Bad_Number) {
        if (cut) r.Cut_Off();
        if (r.Painted()) return true;
        r.Fail(column, "malformed number \"" + Shown(word) + "\"");
      }
      if (w.What == Word::Number) {
        if (!std::isfinite(w.Value)) r.Fail(column, "number out of range");
        if (r.Count == 6) {
          // After a paint they may be the numbers of an operator outside
          // the subset, which ends the glyph.
          if (!r.Painted()) r.Fail(column, "too many numbers before an operator");
          if (!r.Too_Many) {
            r.Too_Many = true;
            r.Too_Many_Line = p->Line_Number;
            r.Too_Many_Column = column;
          }
          continue;
        }
        if (r.Count == 0) {
          r.First_Number_Line = p->Line_Number;
          r.First_Number_Column = column;
        }
        r.Numbers[r.Count++] = w.Value;
        continue;
      }
      const Operator* op = Find(word);
      if (op == nullptr) {
        if (cut && (!r.Painted() || Begins_An_Operator(word))) r.Cut_Off();
        if (r.Painted()) return true;
        r.Fail(column, "unknown operator \"" + Shown(word) + "\"");
      }
      if (r.Too_Many) {
        p->Line_Number = r.Too_Many_Line;
        r.Fail(r.Too_Many_Column, "too many numbers before an operator");
      }
      if (r.Count != op->Operands) {
        r.Fail(column, std::string(op->Name) + " needs " +
                           number_strings::Integer_Image(static_cast<std::int64_t>(op->Operands)) +
                           " numbers, found " +
                           number_strings::Integer_Image(static_cast<std::int64_t>(r.Count)));
      }
      r.Apply(*op, column);
      r.Count = 0;
    }
    if (n < Batch) break;
  }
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
    ended = Read_Path_Line(*this, p_);
    if (!ended) more = parsers::Next_Line(p_);
  }
  if (ended) {
    // What was not painted by then never will be.
    Discard();
  } else {
    // A cut file must not pass for a glyph with fewer paths.
    if (Pending() || (Count != 0 && path_begun_)) Cut_Off();
    if (Count != 0) {
      p_->Line_Number = First_Number_Line;
      Fail(First_Number_Column, "numbers without an operator");
    }
  }
  outline_.Frame = {frame_.Low, frame_.High};
  return std::move(outline_);
}

void Outline_Reader::Apply(const Operator& op, std::int32_t column) {
  const Real* n = Numbers;
  switch (op.What) {
    case Kind::Move:
      Begin_Path({n[0], n[1]});
      break;
    case Kind::Relative_Move:
      if (!have_current_) Fail(column, "rmoveto before any moveto");
      Begin_Path(current_ + Vector{n[0], n[1]});
      break;
    case Kind::Line:
    case Kind::Relative_Line: {
      const Vector from = Current_Point(op, column);
      const Vector end = op.What == Kind::Line ? Vector{n[0], n[1]} : from + Vector{n[0], n[1]};
      Add_Point(end);
      packed_outlines::Add_Straight(outline_, end);
      break;
    }
    case Kind::Curve:
    case Kind::Relative_Curve: {
      const Vector from = Current_Point(op, column);
      const Vector base = op.What == Kind::Curve ? Vector{0, 0} : from;
      const Vector c1 = base + Vector{n[0], n[1]};
      const Vector c2 = base + Vector{n[2], n[3]};
      const Vector end = base + Vector{n[4], n[5]};
      if (op.What == Kind::Curve) {
        // As written, without adding 0: a -0 stays -0.
        Add_Point({n[0], n[1]});
        Add_Point({n[2], n[3]});
        Add_Point({n[4], n[5]});
        packed_outlines::Add_Cubic(outline_, {n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]});
        break;
      }
      Add_Point(c1);
      Add_Point(c2);
      Add_Point(end);
      packed_outlines::Add_Cubic(outline_, c1, c2, end);
      break;
    }
    case Kind::Close:
      if (open_) {
        Finish_Path();
        current_ = start_;
      }
      break;
    case Kind::New_Path:
      Discard();
      break;
    case Kind::Save:
      // The state saved is only ever that of no path: what a grestore
      // brings back.
      if (Pending()) Fail(column, "gsave after a path has begun");
      break;
    case Kind::Restore:
      Discard();
      break;
    case Kind::Fill:
      Paint(false);
      break;
    case Kind::Even_Odd_Fill:
      Paint(true);
      break;
    case Kind::Passed_Over:
      break;
  }
}

void Outline_Reader::Cut_Off() const {
  if (Pending()) throw errors::End_Error("unexpected end of input before fill or stroke");
  throw errors::End_Error("unexpected end of input inside an operation");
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

}  // namespace eps_reader
