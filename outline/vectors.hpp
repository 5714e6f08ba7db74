// vectors: points, displacements and axis-parallel boxes of the plane.
//
// x runs to the right and y upwards. Every operation is one floating-point
// expression per component in the written order, with no rounding or
// tolerance; division by zero is not guarded.
#pragma once

#include <cmath>

#include "text/real_numbers.hpp"

namespace vectors {

template <typename T>
struct Basic_Vector {
  T X{};
  T Y{};
};

template <typename T>
Basic_Vector<T> operator+(Basic_Vector<T> a, Basic_Vector<T> b) { return {a.X + b.X, a.Y + b.Y}; }
template <typename T>
Basic_Vector<T> operator-(Basic_Vector<T> a, Basic_Vector<T> b) { return {a.X - b.X, a.Y - b.Y}; }
// Componentwise product.
template <typename T>
Basic_Vector<T> operator*(Basic_Vector<T> a, Basic_Vector<T> b) { return {a.X * b.X, a.Y * b.Y}; }
template <typename T>
Basic_Vector<T> operator*(Basic_Vector<T> a, T r) { return {a.X * r, a.Y * r}; }
template <typename T>
Basic_Vector<T> operator*(T r, Basic_Vector<T> a) { return {r * a.X, r * a.Y}; }
template <typename T>
Basic_Vector<T> operator/(Basic_Vector<T> a, T r) { return {a.X / r, a.Y / r}; }
template <typename T>
bool operator==(Basic_Vector<T> a, Basic_Vector<T> b) { return a.X == b.X && a.Y == b.Y; }

// The Euclidean norm; exactly 0 unless the sum of squares is positive.
template <typename T>
T Length(Basic_Vector<T> a) {
  T s = a.X * a.X + a.Y * a.Y;
  if (s > 0) return std::sqrt(s);
  return T(0);
}

template <typename T>
struct Basic_Box {
  Basic_Vector<T> Low;
  Basic_Vector<T> High;
};

template <typename T>
T Height(const Basic_Box<T>& b) { return b.High.Y - b.Low.Y; }
template <typename T>
Basic_Vector<T> Low(const Basic_Box<T>& b) { return b.Low; }
template <typename T>
Basic_Vector<T> High(const Basic_Box<T>& b) { return b.High; }

using Vector = Basic_Vector<real_numbers::Real>;
using Box = Basic_Box<real_numbers::Real>;

}  // namespace vectors
