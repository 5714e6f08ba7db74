// cubics: the cubic Bezier path segment, and the fitting arithmetic.
//
// The Bezier point and Cubic_Through fix the order of every floating-point
// operation, so that the traced outlines come out bit for bit the same on
// every machine.
#pragma once

#include "outline/lines.hpp"

namespace cubics {

using lines::Real;
using lines::Vector;

class Cubic_Record final : public lines::Line_Record {
public:
  Vector Control_1;  // next to the start
  Vector Control_2;  // next to End_Point

  Cubic_Record(Vector end_point, Vector control_1, Vector control_2)
      : Line_Record(end_point), Control_1(control_1), Control_2(control_2) {}

  void Scale(Real factor) override;
  void Translate(Vector offset) override;
  Vector Point(Vector from, Real t) const override;
  // "C1 C2 End curveto".
  void Append_EPS_Text(std::string& text) const override;
  bool Is_Cubic() const override { return true; }
  void Release() override;
};

// The Bezier point at T of (P0, P1, P2, P3), given the inner control points
// already tripled (P1 x 3, P2 x 3): callers that evaluate one curve many
// times triple them once, with the same result.
[[gnu::always_inline]] inline Vector Bezier_Point_Tripled(Vector p0, Vector p1x3, Vector p2x3,
                                                          Vector p3, Real t) {
  const Real u = 1.0 - t;
  const Real t2 = t * t;
  const Real t3 = t * t * t;
  const Real u2 = u * u;
  const Real u3 = u * u * u;
  const Vector a = p3 * t3;
  const Vector b = (p2x3 * u) * t2;
  const Vector d = (p1x3 * u2) * t;
  const Vector e = p0 * u3;
  return ((e + d) + b) + a;
}

// The Bezier point of (From, Control_1, Control_2, End_Point) at T.
inline Vector Bezier_Point(Vector p0, Vector p1, Vector p2, Vector p3, Real t) {
  return Bezier_Point_Tripled(p0, p1 * 3.0, p2 * 3.0, p3, t);
}

// The control points and end point of a cubic, before it is made a segment.
struct Cubic_Points {
  Vector End_Point;
  Vector Control_1;
  Vector Control_2;
};

// The cubic B with B(0) = P0, B(1/3) = Q1, B(2/3) = Q2, B(1) = P3: Newton
// interpolation, then Bezier control points. End_Point is the computed sum,
// which agrees with P3 only up to rounding.
Cubic_Points Cubic_Through_Points(Vector p0, Vector q1, Vector q2, Vector p3);

// Note the argument order: end point first.
lines::Segment New_Cubic(Vector end_point, Vector control_1, Vector control_2);

// New_Cubic of Cubic_Through_Points.
lines::Segment Cubic_Through(Vector p0, Vector q1, Vector q2, Vector p3);

}  // namespace cubics
