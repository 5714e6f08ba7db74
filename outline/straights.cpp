#include "outline/straights.hpp"

#include "front/storage.hpp"

namespace straights {

void Straight_Record::Scale(Real factor) {
  End_Point = End_Point * factor;
  Chord_Length = Chord_Length * factor;
}

void Straight_Record::Translate(Vector offset) { End_Point = End_Point + offset; }

Vector Straight_Record::Point(Vector from, Real t) const { return from + t * (End_Point - from); }

std::string Straight_Record::EPS_Text() const {
  std::string text = lines::Point_Text(End_Point);
  text += " lineto";
  return text;
}

lines::Segment New_Straight(Vector end_point) {
  return storage::New<Straight_Record>(end_point);
}

}  // namespace straights
