/*
 * Rounds in floating point first, so that one range check guards every cast to a 32-bit integer.
 */
#include "text/real_numbers.hpp"

#include <cmath>

#include "front/errors.hpp"

namespace real_numbers {

std::int32_t To_Integer(Real x) {
  // The comparisons are false for NaN, so NaN fails too.
  if (!(x > -2147483649.0 && x < 2147483648.0)) {
    throw errors::Range_Error("value out of the 32-bit integer range");
  }
  // Truncation brings even -2147483648.5, which passes the check, to -2147483648.
  return static_cast<std::int32_t>(x);
}

std::int32_t Floor(Real x) { return To_Integer(std::floor(x)); }
std::int32_t Ceiling(Real x) { return To_Integer(std::ceil(x)); }
std::int32_t Nearest(Real x) { return To_Integer(std::round(x)); }

std::int32_t Rounded_Sqrt(std::int32_t n) {
  if (n < 0) throw errors::Range_Error("square root of a negative number");
  // The largest N, 2147483647, has root 46340.95 and gives 46341, so the range check cannot fail
  // here.
  return Nearest(std::sqrt(static_cast<Real>(n)));
}

}  // namespace real_numbers
