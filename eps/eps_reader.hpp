// eps_reader: the path subset of an Encapsulated PostScript file read into
// a packed outline.
//
// The reader echoes the leading "%" lines to standard error (without prefix,
// also when quiet), then reads the path operators: "moveto", "lineto",
// "curveto" and their relative forms "rmoveto", "rlineto", "rcurveto";
// "closepath" (a segment after it starts a new path at the closed one's start);
// "newpath", and "grestore" after a "gsave" given before any path began, drop
// the paths not yet painted; "fill" and "stroke" paint the paths since the last
// paint as a fill block by the nonzero winding rule, as PostScript's fill does,
// "eofill" by the even-odd rule; "rectfill" and "setrgbcolor" are passed over.
// Numbers, which may come on the lines before their operator, are the writer's
// plain decimals, optionally with an exponent. Blank lines and later comments
// are passed over. A path that does not end where it starts is closed with a
// straight segment; a path without segments is dropped. After a paint, a word
// outside the subset (an operator it does not know, a number in a form it does
// not read) ends the glyph there, quietly, as the page's end ("showpage",
// "end", "restore") ends the files of other tools: the paths not yet painted
// are dropped and nothing after it is read. The frame is the first bounding box
// (its corners in either order, plain decimals only) grown to hold every point
// painted.
//
// Errors: an input without a single line raises errors::End_Error; so does
// one that ends after a path began and before it was painted, or in the
// middle of a word or of an operation's numbers once a path has begun (a
// cut file; a word at such an end after a paint is cut when it begins an
// operator of the subset); the end of an input without paths is a blank
// glyph. Anything else is reported through parsers::Error (one diagnostic
// line, then parsers::Parse_Error): a word outside the subset before the
// first paint, a wrong count of numbers (after a paint too), a number out
// of range, a segment before any moveto, a gsave after a path began.
#pragma once

#include <string>

#include "outline/glyphs.hpp"
#include "outline/packed_outlines.hpp"
#include "text/parsers.hpp"

namespace eps_reader {

packed_outlines::Packed_Outline Read_Outline(parsers::Parser p);
// The paths read, as a glyph (which keeps no fill blocks). From standard
// input; the parser lives until the process ends.
glyphs::Glyph Read_Glyph();
// From the named file (errors::Name_Error when it cannot be opened).
glyphs::Glyph Read_Glyph(const std::string& name);
glyphs::Glyph Read_Glyph(parsers::Parser p);

}  // namespace eps_reader
