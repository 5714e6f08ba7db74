// lines: the abstract path segment.
//
// A segment stores only where it ends; it starts where the segment before it
// in its path ends, so every operation that needs the start takes it as From.
// Chord_Length caches the distance from the start to End_Point: 0 means not
// measured yet (a segment of zero length is measured again on every call).
// Scale scales the cache by the factor's magnitude (a length is never
// negative) and Translate keeps it, so the cache stays right while a whole
// path is transformed together. Segments come from storage pools; Release
// gives one back once nothing refers to it any more.
#pragma once

#include <string>

#include "outline/vectors.hpp"
#include "text/real_numbers.hpp"

namespace lines {

using real_numbers::Real;
using vectors::Vector;

class Line_Record {
public:
  Vector End_Point;
  Real Chord_Length = 0.0;

  // The chord from From to End_Point, measured once and then cached.
  virtual Real Length(Vector from);
  virtual void Scale(Real factor) = 0;
  virtual void Translate(Vector offset) = 0;
  // The point at parameter T (0 at From, 1 at End_Point); T is not limited.
  virtual Vector Point(Vector from, Real t) const = 0;
  // The path operator line of the segment, without the line end.
  std::string EPS_Text() const;
  // The same, appended to Text.
  virtual void Append_EPS_Text(std::string& text) const = 0;

  // True for a Cubic_Record.
  virtual bool Is_Cubic() const = 0;

  // Returns the segment to its pool; every handle to it is then invalid.
  virtual void Release() = 0;

protected:
  explicit Line_Record(Vector end_point) : End_Point(end_point) {}
  ~Line_Record() = default;
  Line_Record(const Line_Record&) = default;
  Line_Record& operator=(const Line_Record&) = default;
};

using Segment = Line_Record*;

// Real_Image of X, a blank, Real_Image of Y.
std::string Point_Text(Vector p);
// The same, appended to Text.
void Append_Point_Text(std::string& text, Vector p);

}  // namespace lines
