// real_numbers: the number type of all geometry, and its checked conversions.
//
// Real is IEEE 754 binary64 over its whole range; arithmetic does not trap.
// A Real becomes a 32-bit integer only through To_Integer (and the rounding
// helpers built on it): a value that is NaN or outside -2^31 .. 2^31-1 raises
// errors::Range_Error instead of the undefined behaviour of a plain cast.
#pragma once

#include <cstdint>

namespace real_numbers {

using Real = double;

// The whole part of X (truncated towards zero) as a 32-bit integer.
std::int32_t To_Integer(Real x);

// floor, ceiling and nearest (halves away from zero) as 32-bit integers.
std::int32_t Floor(Real x);
std::int32_t Ceiling(Real x);
std::int32_t Nearest(Real x);

// The integer nearest to the square root of N (N >= 0).
std::int32_t Rounded_Sqrt(std::int32_t n);

}  // namespace real_numbers
