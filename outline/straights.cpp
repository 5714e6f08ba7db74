/*
 * Implements a path segment that stores just its end point, so whoever asks for a point on it must
 * supply the start.
 */
#include "outline/straights.hpp"

#include <cmath>

#include "front/storage.hpp"

namespace straights {

void Straight_Record::Scale(Real factor) {
  End_Point = End_Point * factor;
  // The absolute value keeps the length from turning negative: a factor of -2 doubles it.
  Chord_Length = Chord_Length * std::fabs(factor);
}

void Straight_Record::Translate(Vector offset) { End_Point = End_Point + offset; }

Vector Straight_Record::Point(Vector from, Real t) const { return from + t * (End_Point - from); }

void Straight_Record::Append_EPS_Text(std::string& text) const {
  lines::Append_Point_Text(text, End_Point);
  text += " lineto";
}

void Straight_Record::Release() { storage::Delete(this); }

lines::Segment New_Straight(Vector end_point) {
  return storage::New<Straight_Record>(end_point);
}

}  // namespace straights
