// straights: the straight path segment.
#pragma once

#include "outline/lines.hpp"

namespace straights {

using lines::Real;
using lines::Vector;

class Straight_Record final : public lines::Line_Record {
public:
  explicit Straight_Record(Vector end_point) : Line_Record(end_point) {}

  void Scale(Real factor) override;
  void Translate(Vector offset) override;
  // From + T x (End_Point - From).
  Vector Point(Vector from, Real t) const override;
  // "X Y lineto".
  void Append_EPS_Text(std::string& text) const override;
  bool Is_Cubic() const override { return false; }
  void Release() override;
};

// A new straight segment ending at End_Point, Chord_Length 0.
lines::Segment New_Straight(Vector end_point);

}  // namespace straights
