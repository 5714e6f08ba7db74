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
//
// Plain_Decimal tells a word in the form Real_Image writes (an optional "-",
// digits, an optional "." and digits, at least one digit) and gives its
// Real_Value, bit for bit, faster: inline, so that a reader of many numbers
// compiled for fused multiply-add (Fused_Multiply_Add_Clones) does each
// fraction digit in one instruction.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// A function with this attribute is also compiled for processors with fused
// multiply-add, chosen when the program starts: std::fma is then one
// instruction instead of a call. The results are the same either way. The
// compilers take such a function for one that never throws and drop the
// handling of exceptions around its calls, so it must be one that never
// throws (noexcept). Not under the sanitizers, whose run-time libraries are
// not ready when the choice is made.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define INK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define INK_SANITIZED 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(INK_SANITIZED)
#define Fused_Multiply_Add_Clones __attribute__((target_clones("fma", "default")))
#else
#define Fused_Multiply_Add_Clones
#endif

// The scale of Real_Value's k-th fraction digit, (((1 / 10) / 10) ...) / 10,
// each division rounded, for k = 1 .. 24.
inline constexpr std::array<Real, 24> Fraction_Scales = [] {
  std::array<Real, 24> scales{};
  Real scale = 1.0;
  for (Real& s : scales) s = scale = scale / 10.0;
  return scales;
}();

// Scans the longest prefix of FIRST .. LAST that has the plain form (an
// optional "-", digits, an optional "." and digits) into VALUE, as
// Real_Value reads it; returns the end of the prefix, and in DIGITS whether
// it holds a digit.
inline const char* Scan_Plain_Decimal(const char* first, const char* last, Real& value,
                                      bool& digits) noexcept {
  const char* i = first;
  const bool negative = i != last && *i == '-';
  if (negative) ++i;
  // Below 10^15 the whole part is exact in 64-bit integers as in Reals.
  const char* const whole_start = i;
  std::uint64_t whole = 0;
  while (i != last && i - whole_start < 15 && *i >= '0' && *i <= '9') {
    whole = whole * 10 + static_cast<std::uint64_t>(*i - '0');
    ++i;
  }
  Real result = static_cast<Real>(whole);
  while (i != last && *i >= '0' && *i <= '9') {
    result = result * 10.0;
    result = result + static_cast<Real>(*i - '0');
    ++i;
  }
  digits = i != whole_start;
  if (i != last && *i == '.') {
    ++i;
    Real scale = 1.0;
    std::size_t k = 0;
    while (i != last && *i >= '0' && *i <= '9') {
      scale = k < Fraction_Scales.size() ? Fraction_Scales[k] : scale / 10.0;
      result = std::fma(static_cast<Real>(*i - '0'), scale, result);
      ++k;
      ++i;
    }
    digits = digits || k != 0;
  }
  value = negative ? -result : result;
  return i;
}

inline bool Plain_Decimal(std::string_view word, Real& value) {
  bool digits = false;
  Real v = 0;
  const char* const last = word.data() + word.size();
  if (Scan_Plain_Decimal(word.data(), last, v, digits) != last || !digits) return false;
  value = v;
  return true;
}

}  // namespace digits_strings
