/*
 * Measures chords on demand and builds segment and point text through appending functions.
 */
#include "outline/lines.hpp"

#include "text/digits_strings.hpp"

namespace lines {

Real Line_Record::Length(Vector from) {
  // From matters only while the cache is 0, so code that changes End_Point alone must reset it.
  if (Chord_Length == 0.0) Chord_Length = vectors::Length(End_Point - from);
  return Chord_Length;
}

std::string Line_Record::EPS_Text() const {
  std::string text;
  Append_EPS_Text(text);
  return text;
}

void Append_Point_Text(std::string& text, Vector p) {
  digits_strings::Append_Real_Image(text, p.X);
  text += ' ';
  digits_strings::Append_Real_Image(text, p.Y);
}

std::string Point_Text(Vector p) {
  std::string text;
  Append_Point_Text(text, p);
  return text;
}

}  // namespace lines
