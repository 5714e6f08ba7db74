// digits_strings: Real to and from the system's own decimal text.
//
// Real_Image writes the form every EPS coordinate is written in: digits
// truncated, never rounded, taken from the binary value; no "0" before the
// point; at most five fraction digits while the remainder is at least
// Image_Precision ("400", ".5", ".24999", "12.33999", "-0"). When the running
// sum of the written digits falls short by rounding, a step finds a digit of
// ten (or more); it is carried into the digits already written, so that every
// position holds a decimal digit at its own place value (128.875 gives
// "128.8750"). A value that is not finite, too large for its first place
// value to be a finite power of ten (1e308 and up), or so large that a carry
// would exceed nine decimal digits, raises errors::Range_Error.
//
// Real_Value reads leniently and never fails: an optional "-", digits, "."
// and digits; the first other character ends the number, a second point
// continues the fraction, a point after a point ends it; no exponent. Each
// digit's step is rounded once, so a fraction can read a few ulp away from
// the nearest double (".3" reads one ulp above it); whole numbers below 2^53
// read exactly.
#pragma once

#include <string>
#include <string_view>

#include "text/real_numbers.hpp"

namespace digits_strings {

using real_numbers::Real;

inline constexpr Real Image_Precision = 0.00001;

std::string Real_Image(Real x);
// Real_Image of X appended to Text.
void Append_Real_Image(std::string& text, Real x);

Real Real_Value(std::string_view s);

}  // namespace digits_strings
