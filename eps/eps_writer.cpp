/*
 * Writes a glyph as header, path blocks and trailer, in that order, because the single paint line
 * at the end covers the paths before it. The overloads for standard output and for a named file
 * both end in the stream one. Each path is gathered in a string first and reaches the stream in
 * one write.
 */
#include "eps/eps_writer.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "front/errors.hpp"
#include "outline/lists.hpp"

namespace eps_writer {

namespace {

void Put_Line(std::ostream& file, std::string& line) {
  line += '\n';
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
}

}  // namespace

void Append_Path_Text(glyphs::Path p, std::string& text, bool debug) {
  // Starting at the last segment's end closes the outline without a closepath: for ends A, B, C
  // the text moves to C, then draws to A, B and C. The path needs at least one segment.
  lines::Append_Point_Text(text, lists::Last_Element(p)->End_Point);
  text += " moveto\n";
  lists::Reset(p);
  while (lists::Next(p)) {
    const lines::Segment s = lists::Current_Element(p);
    s->Append_EPS_Text(text);
    text += '\n';
    if (debug) {
      // Half the marker's size is taken off to centre it: end point (10, 20) gives the corner (8,
      // 18). In PostScript rectfill leaves the current path alone, so markers may stand between
      // segments.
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
  // Closing flushes what is still buffered, so the test below also catches a write that fails only
  // now.
  file.close();
  if (!file) throw errors::Device_Error("cannot write " + name);
}

}  // namespace eps_writer
