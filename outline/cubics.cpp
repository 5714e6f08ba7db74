/*
 * Implements the cubic segment and builds one from four points the curve must pass through.
 * Cubic_Through_Points does the arithmetic on plain vectors, and Cubic_Through hands its result to
 * New_Cubic, which takes the record from the pool that Release returns it to.
 */
#include "outline/cubics.hpp"

#include <cmath>

#include "front/storage.hpp"

namespace cubics {

void Cubic_Record::Scale(Real factor) {
  End_Point = End_Point * factor;
  Control_1 = Control_1 * factor;
  Control_2 = Control_2 * factor;
  // An unmeasured 0 stays 0 under a finite factor, so Length still measures it later.
  Chord_Length = Chord_Length * std::fabs(factor);
}

void Cubic_Record::Translate(Vector offset) {
  End_Point = End_Point + offset;
  Control_1 = Control_1 + offset;
  Control_2 = Control_2 + offset;
}

Vector Cubic_Record::Point(Vector from, Real t) const {
  return Bezier_Point(from, Control_1, Control_2, End_Point, t);
}

void Cubic_Record::Append_EPS_Text(std::string& text) const {
  lines::Append_Point_Text(text, Control_1);
  text += ' ';
  lines::Append_Point_Text(text, Control_2);
  text += ' ';
  lines::Append_Point_Text(text, End_Point);
  text += " curveto";
}

void Cubic_Record::Release() { storage::Delete(this); }

Cubic_Points Cubic_Through_Points(Vector p0, Vector q1, Vector q2, Vector p3) {
  const Real third = 0.3333333333333333;
  const Real two_thirds = 0.6666666666666666;
  // Divided differences over t = 0, 1/3, 2/3, 1: a step of 1/3 gives the factor 3, a step of 2/3
  // gives 1.5.
  const Vector a = 3.0 * (q1 - p0);
  const Vector b = 3.0 * (q2 - q1);
  const Vector c = 3.0 * (p3 - q2);
  const Vector d = 1.5 * (b - a);
  const Vector e = 1.5 * (c - b);
  const Vector f = e - d;
  // Powers of t from p0 + a t + d t(t - 1/3) + f t(t - 1/3)(t - 2/3). Per coordinate, 0, 0, 0, 2
  // gives f = 9, c1 = 2, c2 = -9 and controls 2/3 and -5/3.
  const Vector c0 = p0;
  const Vector c1 = (a - third * d) + (third * two_thirds) * f;
  const Vector c2 = (d - third * f) - two_thirds * f;
  const Vector c3 = f;
  Cubic_Points points;
  points.Control_1 = c0 + c1 / 3.0;
  points.Control_2 = points.Control_1 + (c1 + c2) / 3.0;
  points.End_Point = ((c0 + c1) + c2) + c3;
  return points;
}

lines::Segment New_Cubic(Vector end_point, Vector control_1, Vector control_2) {
  return storage::New<Cubic_Record>(end_point, control_1, control_2);
}

lines::Segment Cubic_Through(Vector p0, Vector q1, Vector q2, Vector p3) {
  const Cubic_Points points = Cubic_Through_Points(p0, q1, q2, p3);
  return New_Cubic(points.End_Point, points.Control_1, points.Control_2);
}

}  // namespace cubics
