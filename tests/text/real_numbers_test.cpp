/*
 * Pins down how reals become 32-bit integers by truncation, floor, ceiling and rounding to
 * nearest, and how an integer square root is rounded. The tables hold exact results at halves and
 * at both ends of the range; a value whose result does not fit must raise Range_Error.
 */
#include "text/real_numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "front/errors.hpp"

namespace {

using real_numbers::Real;

struct Rounding_Case {
  Real x;
  std::int32_t to_integer, floor, ceiling, nearest;
};

TEST(Real_Numbers, RoundsEachWay) {
  // Halves go away from zero in the last column: 2.5 gives 3 and -2.5 gives -3, where truncation
  // gives -2.
  const Rounding_Case cases[] = {
      {2.5, 2, 2, 3, 3},
      {-2.5, -2, -3, -2, -3},
      {127.5, 127, 127, 128, 128},
      {-0.4, 0, -1, 0, 0},
      {0.0, 0, 0, 0, 0},
      {2147483647.0, 2147483647, 2147483647, 2147483647, 2147483647},
      {-2147483648.0, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
  };
  for (const Rounding_Case& c : cases) {
    EXPECT_EQ(real_numbers::To_Integer(c.x), c.to_integer) << c.x;
    EXPECT_EQ(real_numbers::Floor(c.x), c.floor) << c.x;
    EXPECT_EQ(real_numbers::Ceiling(c.x), c.ceiling) << c.x;
    EXPECT_EQ(real_numbers::Nearest(c.x), c.nearest) << c.x;
  }
}

TEST(Real_Numbers, RefusesWhatNoIntegerHolds) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const Real inf = std::numeric_limits<Real>::infinity();
  for (Real x : {nan, inf, -inf, 2147483648.0, -2147483649.0, 1e300}) {
    EXPECT_THROW(real_numbers::To_Integer(x), errors::Range_Error) << x;
    EXPECT_THROW(real_numbers::Floor(x), errors::Range_Error) << x;
    EXPECT_THROW(real_numbers::Ceiling(x), errors::Range_Error) << x;
    EXPECT_THROW(real_numbers::Nearest(x), errors::Range_Error) << x;
  }
  // Inside the range before rounding, outside after it.
  EXPECT_THROW(real_numbers::Ceiling(2147483647.4), errors::Range_Error);
  EXPECT_THROW(real_numbers::Nearest(2147483647.5), errors::Range_Error);
  EXPECT_THROW(real_numbers::Floor(-2147483648.5), errors::Range_Error);
  // The limit applies to the result, not the argument: dropping the .9 leaves the lowest integer,
  // which fits.
  EXPECT_EQ(real_numbers::To_Integer(-2147483648.9), -2147483647 - 1);
  EXPECT_EQ(real_numbers::Floor(2147483647.4), 2147483647);
}

TEST(Real_Numbers, RoundedSqrt) {
  // The root steps up just past k * k + k: 6 still gives 2, as 2.449 rounds down, and 7 gives 3.
  // The largest n gives 46341, whose own square exceeds the 32-bit range.
  const struct {
    std::int32_t n, root;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {16, 4}, {20, 4}, {21, 5},
               {2147483647, 46341}};
  for (const auto& c : cases) EXPECT_EQ(real_numbers::Rounded_Sqrt(c.n), c.root) << c.n;
  EXPECT_THROW(real_numbers::Rounded_Sqrt(-1), errors::Range_Error);
}

}  // namespace
