#include "eps/eps.hpp"

#include <fstream>
#include <iostream>

#include "front/errors.hpp"
#include "outline/lists.hpp"

namespace eps {

namespace {

void Put_Line(std::ostream& file, std::string& line) {
  line += '\n';
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
}

}  // namespace

void Write_Path(glyphs::Path p, std::ostream& file, bool debug) {
  std::string line;
  lines::Append_Point_Text(line, lists::Last_Element(p)->End_Point);
  line += " moveto";
  Put_Line(file, line);
  lists::Reset(p);
  while (lists::Next(p)) {
    const lines::Segment s = lists::Current_Element(p);
    line = s->EPS_Text();
    Put_Line(file, line);
    if (debug) {
      lines::Append_Point_Text(line, s->End_Point - vectors::Vector{2.0, 2.0});
      line += " 4 4 rectfill";
      Put_Line(file, line);
    }
  }
}

void Write_Glyph(glyphs::Glyph g, std::ostream& file, bool debug) {
  const vectors::Box frame = glyphs::Frame(g);
  std::string line = "%!PS-Adobe-2.0 EPSF-2.0";
  Put_Line(file, line);
  line = "%%BoundingBox: ";
  lines::Append_Point_Text(line, frame.Low);
  line += ' ';
  lines::Append_Point_Text(line, frame.High);
  Put_Line(file, line);
  line = "%%EndComments";
  Put_Line(file, line);
  if (debug) {
    line = "1 0 0 setrgbcolor";
    Put_Line(file, line);
  }
  glyphs::Path_List paths = glyphs::Paths(g);
  lists::Reset(paths);
  while (lists::Next(paths)) Write_Path(lists::Current_Element(paths), file, debug);
  line = "0 0 0 setrgbcolor";
  Put_Line(file, line);
  line = debug ? "stroke" : "fill";
  Put_Line(file, line);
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
