// eps: a glyph as an Encapsulated PostScript file, written and read.
//
// The writer prints the header "%!PS-Adobe-2.0 EPSF-2.0", the frame as
// "%%BoundingBox: llx lly urx ury" (the smaller numbers first, also for a
// frame that a negative scale turned), "%%EndComments", then one block per
// path: "x y moveto" at the end point of the path's last segment and one
// "lineto" or "curveto" line per segment, and finally "0 0 0 setrgbcolor" and
// "fill". With Debug the paths are drawn in red ("1 0 0 setrgbcolor" first),
// every end point gets a 4 x 4 "rectfill" marker, and the outline is
// stroked. Every number is written by digits_strings::Real_Image. Each line
// ends with a line feed.
//
// The reader echoes the leading "%" lines to standard error (without prefix,
// also when quiet), then reads the path operators into a packed outline:
// "moveto", "lineto", "curveto" and their relative forms "rmoveto",
// "rlineto", "rcurveto"; "closepath" (a segment after it starts a new path
// at the closed one's start); "newpath", and "grestore" after a "gsave"
// given before any path began, drop the paths not yet painted; "fill" and
// "stroke" paint the paths since the last paint as a fill block by the
// winding rule (with the opposite sign where their area is negative on the
// whole), "eofill" by the even-odd rule; "rectfill" and "setrgbcolor" are
// passed over. Numbers, which may come on the lines before their operator,
// are the writer's plain decimals, optionally with an exponent. Blank lines
// and later comments are passed over. A path that does not end where it
// starts is closed with a straight segment; a path without segments is
// dropped. The frame is the first bounding box (its corners in either
// order, plain decimals only) grown to hold every point painted. An input
// without a single line raises errors::End_Error; so does one that ends
// after a path began and before it was painted, or in the middle of a word
// or of an operation's numbers once a path has begun (a cut file); the end
// of an input without paths is a blank glyph. Anything else is reported
// through parsers::Error (one diagnostic line, then parsers::Parse_Error).
#pragma once

#include <ostream>
#include <string>

#include "outline/glyphs.hpp"
#include "outline/packed_outlines.hpp"
#include "text/parsers.hpp"

namespace eps {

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

packed_outlines::Packed_Outline Read_Outline(parsers::Parser p);
// The paths read, as a glyph (which keeps no fill blocks). From standard
// input; the parser lives until the process ends.
glyphs::Glyph Read_Glyph();
// From the named file (errors::Name_Error when it cannot be opened).
glyphs::Glyph Read_Glyph(const std::string& name);
glyphs::Glyph Read_Glyph(parsers::Parser p);

}  // namespace eps
