// eps_writer: a glyph written as an Encapsulated PostScript file.
//
// The header "%!PS-Adobe-2.0 EPSF-2.0", the frame as "%%BoundingBox: llx
// lly urx ury" (the smaller numbers first, also for a frame that a negative
// scale turned), "%%EndComments", then one block per path: "x y moveto" at
// the end point of the path's last segment and one "lineto" or "curveto"
// line per segment, and finally "0 0 0 setrgbcolor" and "fill". With Debug
// the paths are drawn in red ("1 0 0 setrgbcolor" first), every end point
// gets a 4 x 4 "rectfill" marker, and the outline is stroked. Every number
// is written by digits_strings::Real_Image. Each line ends with a line feed.
// eps_reader reads all of it back.
#pragma once

#include <ostream>
#include <string>

#include "outline/glyphs.hpp"

namespace eps_writer {

// To standard output.
void Write_Glyph(glyphs::Glyph g, bool debug);
// Creates or replaces the named file; raises errors::Name_Error when it
// cannot be created and errors::Device_Error when it cannot be written.
void Write_Glyph(glyphs::Glyph g, const std::string& name, bool debug);
void Write_Glyph(glyphs::Glyph g, std::ostream& file, bool debug);
// The pieces of Write_Glyph, for a writer that sends each path as soon as it
// is finished: the comment lines (and with Debug the red colour), the block
// of one path, and the closing colour and paint lines.
void Write_Header(const vectors::Box& frame, std::ostream& file, bool debug);
void Append_Path_Text(glyphs::Path p, std::string& text, bool debug);
void Write_Path(glyphs::Path p, std::ostream& file, bool debug);
void Write_Trailer(std::ostream& file, bool debug);

}  // namespace eps_writer
