#include "text/digits_strings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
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
      // Eleven nines, then a ten that carries through all of them and past
      // the first digit: the double just below 1e22.
      {9999999999999997902848.0, "10000000000000000000000"},
      {-9999999999999997902848.0, "-10000000000000000000000"},
      {9999999999999998951424.0, "10000000000000000000000"},  // 1e22 itself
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

std::string Bits_Image(Real x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Words and their values bit for bit. Most are the nearest double, as
// strtod reads them; a few fractions are one ulp above it, because each
// digit's D * Scale + Result is rounded once and the scale 0.1 lies above a
// tenth.
TEST(Real_Value, ReadsWordsBitForBit) {
  const Value_Case nearest[] = {
      {"1.7", 0x1.b333333333333p+0},  {"-1.7", -0x1.b333333333333p+0},
      {"0.1", 0x1.999999999999ap-4},  {"1.1", 0x1.199999999999ap+0},
      {"12.34", 0x1.8ae147ae147aep+3}, {"3.14159265", 0x1.921fb53c8d4f1p+1},
      {"123.456", 0x1.edd2f1a9fbe77p+6}, {"0.001", 0x1.0624dd2f1a9fcp-10},
      {"12.5", 12.5}, {"-.5", -0.5}, {"2.25", 2.25}, {"400", 400.0},
      {"40000", 40000.0}, {"007", 7.0}, {"-20.5", -20.5},
      {"123456789012345", 123456789012345.0},
  };
  for (const Value_Case& c : nearest) {
    EXPECT_EQ(Bits_Image(Real_Value(c.text)), Bits_Image(c.value)) << c.text;
    EXPECT_EQ(Bits_Image(Real_Value(c.text)), Bits_Image(std::strtod(c.text, nullptr))) << c.text;
  }
  const Value_Case above[] = {
      {".3", 0x1.3333333333334p-2},  // nearest 0x1.3333333333333p-2
      {"0.3", 0x1.3333333333334p-2},
      {"0.6", 0x1.3333333333334p-1},  // nearest 0x1.3333333333333p-1
      {"0.7", 0x1.6666666666667p-1},  // nearest 0x1.6666666666666p-1
  };
  for (const Value_Case& c : above) {
    EXPECT_EQ(Bits_Image(Real_Value(c.text)), Bits_Image(c.value)) << c.text;
    EXPECT_EQ(Real_Value(c.text), std::nextafter(std::strtod(c.text, nullptr), 1.0)) << c.text;
  }
}

// Every whole number below 2^53 is built exactly, digit by digit.
TEST(Real_Value, ReadsWholeNumbersExactly) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> length(1, 15);
  for (int i = 0; i < 100000; ++i) {
    std::string word = random() % 2 != 0 ? "-" : "";
    for (int k = length(random); k > 0; --k) word += static_cast<char>('0' + random() % 10);
    ASSERT_EQ(Bits_Image(Real_Value(word)), Bits_Image(std::strtod(word.c_str(), nullptr)))
        << word;
  }
}

// A non-negative decimal number held exactly, for the rounding of each
// step of Real_Value to be checked against the correctly rounded result.
class Exact_Decimal {
 public:
  // X >= 0 and below 10^40, with at most Places digits after the point.
  explicit Exact_Decimal(Real x) {
    EXPECT_TRUE(x == 0.0 || (std::ilogb(x) - 52 >= -Places && x < 1e39)) << x;
    char text[Whole + Places + 8];
    std::snprintf(text, sizeof text, "%0*.*f", Whole + Places + 1, Places, x);
    int k = 0;
    for (const char* c = text; *c != '\0'; ++c) {
      if (*c != '.') digits_[k++] = static_cast<std::uint8_t>(*c - '0');
    }
  }

  Exact_Decimal Plus(const Exact_Decimal& other) const {
    Exact_Decimal sum = *this;
    int carry = 0;
    for (int i = Whole + Places - 1; i >= 0; --i) {
      const int digit = sum.digits_[i] + other.digits_[i] + carry;
      sum.digits_[i] = static_cast<std::uint8_t>(digit % 10);
      carry = digit / 10;
    }
    return sum;
  }

  Exact_Decimal Times(int factor) const {
    Exact_Decimal product = *this;
    int carry = 0;
    for (int i = Whole + Places - 1; i >= 0; --i) {
      const int digit = product.digits_[i] * factor + carry;
      product.digits_[i] = static_cast<std::uint8_t>(digit % 10);
      carry = digit / 10;
    }
    return product;
  }

  Exact_Decimal Tenth() const {
    Exact_Decimal tenth = *this;
    EXPECT_EQ(tenth.digits_[Whole + Places - 1], 0);
    for (int i = Whole + Places - 1; i > 0; --i) tenth.digits_[i] = tenth.digits_[i - 1];
    tenth.digits_[0] = 0;
    return tenth;
  }

  // The nearest double.
  Real Rounded() const {
    std::string text;
    for (int i = 0; i < Whole + Places; ++i) {
      if (i == Whole) text += '.';
      text += static_cast<char>('0' + digits_[i]);
    }
    return std::strtod(text.c_str(), nullptr);
  }

 private:
  static constexpr int Whole = 40;
  static constexpr int Places = 200;
  std::uint8_t digits_[Whole + Places] = {};
};

// Real_Value's steps with each result rounded once from its exact value.
Real Rounded_Steps_Value(const std::string& s) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  Real result = 0.0;
  Real scale = 1.0;
  bool fraction = false;
  while (i < s.size()) {
    if (s[i] == '.') {
      fraction = true;
      if (++i >= s.size()) break;
    }
    if (s[i] < '0' || s[i] > '9') break;
    const int d = s[i] - '0';
    if (!fraction) {
      result = Exact_Decimal(result).Times(10).Rounded();
      result = Exact_Decimal(result).Plus(Exact_Decimal(d)).Rounded();
    } else {
      scale = Exact_Decimal(scale).Tenth().Rounded();
      result = Exact_Decimal(result).Plus(Exact_Decimal(scale).Times(d)).Rounded();
    }
    ++i;
  }
  return negative ? -result : result;
}

// Words of the accepted form (sign, up to 25 whole digits, point, up to 20
// fraction digits, now and then a second point), against each step rounded
// once from its exact value: a step rounded twice or a scale off by one ulp
// moves the result by an ulp.
TEST(Real_Value, RoundsEachStepOnce) {
  std::mt19937_64 random(12);
  std::uniform_int_distribution<int> whole_length(0, 25);
  std::uniform_int_distribution<int> fraction_length(0, 20);
#if defined(__SANITIZE_ADDRESS__)
  const int words = 500;
#else
  const int words = 4000;
#endif
  for (int i = 0; i < words; ++i) {
    std::string word = random() % 2 != 0 ? "-" : "";
    for (int k = whole_length(random) / (1 + random() % 3); k > 0; --k) {
      word += static_cast<char>('0' + random() % 10);
    }
    word += '.';
    for (int k = fraction_length(random); k > 0; --k) {
      word += static_cast<char>('0' + random() % 10);
      if (random() % 40 == 0) word += '.';
    }
    ASSERT_EQ(Bits_Image(Real_Value(word)), Bits_Image(Rounded_Steps_Value(word))) << word;
  }
}

TEST(Real_Value, MinusAloneIsMinusZero) {
  const Real zero = Real_Value("-");
  EXPECT_EQ(zero, 0.0);
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_FALSE(std::signbit(Real_Value("")));
}

// The reader's fast form of Real_Value: the same bits for every word of the
// writer's form (long whole parts and more fraction digits than its table
// included), and no other word.
TEST(Plain_Decimal, ReadsTheWritersFormAsRealValueDoes) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 4000; ++i) {
    std::string word = random() % 2 != 0 ? "-" : "";
    for (int k = static_cast<int>(random() % 22); k > 0; --k) {
      word += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 != 0) {
      word += '.';
      for (int k = static_cast<int>(random() % 30); k > 0; --k) {
        word += static_cast<char>('0' + random() % 10);
      }
    }
    Real value = 0;
    const bool digits = word.find_first_of("0123456789") != std::string::npos;
    ASSERT_EQ(digits_strings::Plain_Decimal(word, value), digits) << word;
    if (digits) {
      ASSERT_EQ(Bits_Image(value), Bits_Image(Real_Value(word))) << word;
    }
  }
  for (const char* word : {"", "-", ".", "-.", "1.2.3", "1..", "1e5", "+5", "5-", "1 ", " 1", "0x1"}) {
    Real value = 0;
    EXPECT_FALSE(digits_strings::Plain_Decimal(word, value)) << word;
  }
}

}  // namespace
