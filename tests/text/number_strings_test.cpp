/*
 * Tables of inputs and expected results pin down how integers become padded text and how text
 * becomes a 32-bit integer, including wrapping and malformed input.
 */
#include "text/number_strings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using number_strings::Integer_Image;
using number_strings::Integer_Value;
using number_strings::Pad_Left;

TEST(Integer_Image, WritesPlainDecimal) {
  // The 64-bit minimum is included because it has no positive counterpart, so negating it before
  // writing digits would overflow.
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {-45, "-45"},
      {2147483647, "2147483647"},
      {-2147483647 - 1LL, "-2147483648"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Integer_Image(c.n), c.text) << c.text;
}

TEST(Integer_Image, PadsToAWidth) {
  // The width counts the minus sign, so -7 at width 3 gets one blank.
  const struct {
    std::int64_t n;
    int width;
    char fill;
    const char* text;
  } cases[] = {
      {7, 3, '0', "007"}, {7, 0, '0', "7"},     {-7, 3, ' ', " -7"},
      {1234, 2, '0', "1234"}, {12, 2, '*', "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(Integer_Image(c.n, c.width, c.fill), c.text) << c.text;
}

TEST(Pad_Left, NeverShortens) {
  EXPECT_EQ(Pad_Left("1234", 2, ' '), "1234");
  EXPECT_EQ(Pad_Left("ab", 5, '.'), "...ab");
  EXPECT_EQ(Pad_Left("", 2, 'x'), "xx");
  // A negative width means no padding.
  EXPECT_EQ(Pad_Left("ab", -3, 'x'), "ab");
}

TEST(Integer_Value, ReadsLeadingDigitsModulo2To32) {
  // Wrapping also covers the sign: 4294967295 is -1 modulo 2^32, so its negation reads as 1.
  // Reading stops at the first non-digit, and no digits give 0.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},
      {"42", 42},
      {"-45", -45},
      {"007x9", 7},
      {"x7", 0},
      {"-", 0},
      {"+5", 0},
      {" 5", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},  // wraps
      {"-2147483648", -2147483647 - 1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32
  };
  for (const auto& c : cases) EXPECT_EQ(Integer_Value(c.text), c.value) << c.text;
}

}  // namespace
