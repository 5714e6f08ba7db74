#include "text/digits_strings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "front/errors.hpp"

namespace {

using digits_strings::Real;
using digits_strings::Real_Image;
using digits_strings::Real_Value;

struct Image_Case {
  Real x;
  const char* text;
};

TEST(Real_Image, WritesTruncatedDigitsWithoutLeadingZero) {
  const Image_Case cases[] = {
      {0.0, "0"},          {-0.0, "0"},          {0.000009, "0"},      {2.0, "2"},
      {400.0, "400"},      {1.5, "1.5"},         {0.5, ".5"},          {0.05, ".05"},
      {0.25, ".24999"},    {12.34, "12.33999"},  {-7.25, "-7.24999"},  {1.0 / 3.0, ".33333"},
      {3.14159265, "3.14159"}, {123.456, "123.456"}, {1.000001, "1"},  {0.00001, ".00001"},
      {-0.000001, "-0"},   {10.0, "10"},         {1e15, "1000000000000000"},
  };
  for (const Image_Case& c : cases) EXPECT_EQ(Real_Image(c.x), c.text) << c.x;
}

TEST(Real_Image, CarriesADigitOfTenIntoTheDigitsBefore) {
  const Image_Case cases[] = {
      {128.875, "128.8750"},  // "128.874", then a step finds ten
      {0.6, ".600"},          // ".59", then ten: the 9 becomes 0 and 5 becomes 6
      {-0.6, "-.600"},
  };
  for (const Image_Case& c : cases) EXPECT_EQ(Real_Image(c.x), c.text) << c.x;
}

// Every image is a plain decimal number that truncates X to the precision.
TEST(Real_Image, EveryImageIsADecimalNumberJustBelowTheValue) {
  for (int k = 0; k <= 300000; ++k) {
    const Real x = k / 1000.0;
    const std::string text = Real_Image(x);
    int points = 0;
    for (char c : text) {
      if (c == '.') {
        ++points;
      } else {
        ASSERT_TRUE(c >= '0' && c <= '9') << x << " -> " << text;
      }
    }
    ASSERT_LE(points, 1) << x << " -> " << text;
    const Real read = std::strtod(text.c_str(), nullptr);
    ASSERT_LE(read, x + 1e-9) << x << " -> " << text;
    ASSERT_LT(x - read, digits_strings::Image_Precision + 1e-9) << x << " -> " << text;
  }
}

TEST(Real_Image, RefusesValuesItCannotWrite) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real values[] = {inf, -inf, std::numeric_limits<Real>::quiet_NaN(), 1e308,
                         std::numeric_limits<Real>::max()};
  for (Real x : values) EXPECT_THROW(Real_Image(x), errors::Range_Error) << x;
}

TEST(Real_Image, AppendsToExistingText) {
  std::string text = "x ";
  digits_strings::Append_Real_Image(text, 128.875);
  EXPECT_EQ(text, "x 128.8750");
}

struct Value_Case {
  const char* text;
  Real value;
};

TEST(Real_Value, ReadsLeniently) {
  const Value_Case cases[] = {
      {"12.5", 12.5}, {"-.5", -0.5}, {"007", 7.0}, {"12abc", 12.0}, {"1.2.3", 1.23},
      {"1..5", 1.0},  {"12.", 12.0}, {"abc", 0.0}, {"+5", 0.0},     {"", 0.0},
      {" 5", 0.0},    {"1e3", 1.0},
  };
  for (const Value_Case& c : cases) EXPECT_DOUBLE_EQ(Real_Value(c.text), c.value) << c.text;
}

TEST(Real_Value, MinusAloneIsMinusZero) {
  const Real zero = Real_Value("-");
  EXPECT_EQ(zero, 0.0);
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_FALSE(std::signbit(Real_Value("")));
}

}  // namespace
